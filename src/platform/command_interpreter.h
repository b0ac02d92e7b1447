// Starting a screen command through the command interpreter that the
// environment names, or else through the system's own command service.
#pragma once

#include <string_view>

namespace korvale {

// When COMSPEC is set, runs "<COMSPEC> /c <command>" as a new process on the
// same console and waits for it to end; an interpreter that cannot be
// started runs nothing. Returns false, having run nothing, when COMSPEC is
// not set.
bool run_through_named_interpreter(std::string_view command);

// Runs the command text through the system's standard command service, as
// the C library's system() does, and waits for it to end. False when the
// service could not run it at all (errno tells why); a command that ran and
// failed is no failure of the service.
bool run_through_command_service(std::string_view command);

}  // namespace korvale
