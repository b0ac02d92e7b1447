/*
 * Settles the command line first, and runs the dialogue only if that gives no exit status; a
 * FatalError there sets the exit status.
 */
#include <cstdio>
#include <iostream>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "dialogue/dialogue.h"
#include "platform/help_spellings.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    // The test is for a status being present, so a status of 0 also ends the program here.
    if (const auto status = korvale::handle_command_line(arguments, korvale::help_spellings(),
                                                         std::cout, std::cerr))
        return *status;
    try {
        korvale::run_dialogue();
        return 0;
    } catch (const korvale::FatalError& fault) {
        std::fprintf(stderr, "korvale: %s\n", fault.what());
        return fault.exit_status();
    }
}
