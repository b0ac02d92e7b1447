// The command line: the program takes no arguments, only the two usual
// options that describe it and end at once.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string_view>

namespace korvale {

// An argument that the program does not understand.
inline constexpr int usage_error_status = 2;

// Reads the arguments (without the program name); any of `help_spellings`
// asks for the usage text. Returns nothing when the
// dialogue is to run; otherwise it has written the usage, the version or a
// one-line complaint on `out` or `err`, and returns the exit status.
std::optional<int> handle_command_line(std::span<const std::string_view> arguments,
                                       std::span<const std::string_view> help_spellings,
                                       std::ostream& out, std::ostream& err);

}  // namespace korvale
