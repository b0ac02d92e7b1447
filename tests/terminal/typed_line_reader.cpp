// Reads its terminal as the program reads its answers, and tells on
// descriptor 3 every byte that the reads deliver, so that a test can set
// them, and the echo, beside what the terminal's own line mode makes of the
// same keys.
//
// Usage: typed_line_reader ENDS PROMPT
//
// PROMPT (in hexadecimal) is written to standard output as the program
// writes a prompt, after the terminal has been taken; "ready" and a line
// end on descriptor 3 then say that keys may come. Each byte delivered goes
// there as two hexadecimal digits and each end of input as a full stop,
// until the ENDS-th end of input. Exit status 0, or 2 for bad arguments
// or a failed read or write.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "platform/standard_console.h"
#include "session/terminal_session.h"

namespace {

constexpr int report = 3;

bool tell(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = write(report, text.data(), text.size());
        if (written <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool from_hex(std::string_view hex, std::string& bytes) {
    if (hex.size() % 2 != 0) return false;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const std::string pair(hex.substr(i, 2));
        char* end = nullptr;
        const unsigned long value = std::strtoul(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        bytes.push_back(static_cast<char>(value));
    }
    return true;
}

// The program keeps an answer to three rows of the window and rings the
// bell past them, where the terminal's line mode takes the key: a departure
// left out here by a budget of rows no case reaches.
constexpr unsigned rows_for_any_case = 1000;

struct NoCommands : korvale::ScreenCommandRunner {
    void run_screen_command(korvale::ScreenCommand) override {}
};

int read_until(unsigned long ends, const std::string& prompt) {
    korvale::StandardConsole console;
    NoCommands no_commands;
    korvale::TerminalSession input(console, console, no_commands, rows_for_any_case);
    input.write(prompt);
    if (!tell("ready\n")) return 2;
    unsigned long ended = 0;
    while (ended < ends) {
        char text[3];
        if (const auto byte = input.read_byte()) {
            std::snprintf(text, sizeof text, "%02x", static_cast<unsigned>(*byte));
        } else {
            ++ended;
            text[0] = '.';
            text[1] = '\0';
        }
        if (!tell(text)) return 2;
    }
    return tell("\n") ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string prompt;
    char* end = nullptr;
    const unsigned long ends = argc == 3 ? std::strtoul(argv[1], &end, 10) : 0;
    if (argc != 3 || end == argv[1] || *end != '\0' || !from_hex(argv[2], prompt)) {
        std::fputs("usage: typed_line_reader ENDS PROMPT_IN_HEX\n", stderr);
        return 2;
    }
    try {
        return read_until(ends, prompt);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "typed_line_reader: %s\n", failure.what());
        return 2;
    }
}
