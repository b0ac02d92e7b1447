/*
 * Scans the arguments once from left to right and turns them into an exit status, or into nothing
 * when the dialogue should start. Help and version text goes to `out` and passes through one
 * shared check that the write succeeded; complaints go to `err` with the usage status. The first
 * argument that settles the outcome ends the scan, so later ones are not looked at.
 */
#include "command_line.h"

#include <algorithm>

#include "common/fatal_error.h"
#include "korvale/version.h"

namespace korvale {
namespace {

// The exit statuses are spelled out as plain text, so a change to usage_error_status,
// invalid_character_status or console_failure_status must be made here too.
constexpr std::string_view usage_text = R"(Usage: korvale [--help | --version]
Show the distance and the bearing between two GPS positions on a fixed
80x25 text screen.

korvale is interactive and takes no arguments. At its menu you choose a FROM
or a TO latitude or longitude and type it in degrees, minutes and seconds
with tenths, in one of two forms (blanks are squeezed out):
  DDMMSS.S    8 characters: 402646.3 or 40 26 46.3 is 40 deg 26 min 46.3 s
  DDDMMSS.S   9 characters: 0740012.5 is 74 deg 0 min 12.5 s,
              1214010.2 is 121 deg 40 min 10.2 s
Latitudes are north and longitudes west; Q at the menu quits.

Options:
  --help      show this help and exit
  --version   show the version and the licence and exit

Exit status:
  0   you quit with Q or q
  2   an unknown option or any other argument on the command line
  4   a character that no number can hold in a coordinate's number columns
  12  the input ended or could not be read, the screen could not be
      written, or the system could not run a screen command at all

Environment:
  COMSPEC  if set, the interpreter that runs each screen command
           as "$COMSPEC /c COMMAND"
  TERM     the terminal whose control strings the screen commands write
  PATH     searched for the commands; the program's own command
           directory is put first

The full manual: man korvale
)";

constexpr std::string_view licence_text = R"(Copyright (c) 2026 The KORVALE authors. MIT License.
This is free software: you may use, copy, change and pass it on.
There is NO WARRANTY, to the extent permitted by law.
)";

constexpr std::string_view version_option = "--version";
constexpr std::string_view end_of_options = "--";

// Ends a run that wrote on `out`; a failed write is the usual console failure.
int finish_output(std::ostream& out, std::ostream& err) {
    // Buffered text may fail only when it is pushed out, so the flush has to come before the
    // stream's state is tested; a failure in an earlier `<<` still shows there as well.
    out.flush();
    if (out) return 0;
    err << "korvale: write error on standard output\n";
    return console_failure_status;
}

int complain(std::ostream& err, std::string_view what, std::string_view argument) {
    err << "korvale: " << what << " '" << argument << "'; try 'korvale --help'\n";
    return usage_error_status;
}

bool is_option(std::string_view argument) {
    // The size test also keeps front() off an empty argument. A lone "-" counts as an operand.
    return argument.size() > 1 && argument.front() == '-';
}

}  // namespace

std::optional<int> handle_command_line(std::span<const std::string_view> arguments,
                                       std::span<const std::string_view> help_spellings,
                                       std::ostream& out, std::ostream& err) {
    // Options act in the order given, as with getopt; an operand is only
    // complained about once no option has ended the run.
    std::optional<std::string_view> operand;
    bool options_ended = false;
    for (const std::string_view argument : arguments) {
        if (!options_ended) {
            // Whole arguments are compared, so "--help=x" matches no "--help" spelling and ends as
            // an unrecognized option.
            if (std::ranges::find(help_spellings, argument) != help_spellings.end()) {
                out << usage_text;
                return finish_output(out, err);
            }
            if (argument == version_option) {
                out << "korvale " << program_version << '\n' << licence_text;
                return finish_output(out, err);
            }
            // Must precede the is_option test, which "--" would also pass. After it everything is
            // an operand: "-- --version" complains about '--version' and returns 2.
            if (argument == end_of_options) {
                options_ended = true;
                continue;
            }
            if (is_option(argument)) return complain(err, "unrecognized option", argument);
        }
        // Only the first operand is kept: "a b" complains about 'a', while "a --version" still
        // prints the version and returns 0.
        if (!operand) operand = argument;
    }
    if (operand) return complain(err, "unexpected argument", *operand);
    // Reached with no arguments or with a single "--".
    return std::nullopt;
}

}  // namespace korvale
