// Starting a screen command through the command interpreter that the
// environment names.
#pragma once

#include <string_view>

namespace korvale {

// When COMSPEC is set, runs "<COMSPEC> /c <command>" as a new process on the
// same console and waits for it to end; an interpreter that cannot be
// started runs nothing. Returns false, having run nothing, when COMSPEC is
// not set.
bool run_through_named_interpreter(std::string_view command);

}  // namespace korvale
