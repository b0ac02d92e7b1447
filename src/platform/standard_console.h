// The process's standard input and output, as the terminal session reads
// and writes them.
#pragma once

#include <memory>
#include <string_view>

#include "session/console_ports.h"

namespace korvale {

// Standard input and output. Input from a pipe or a file is read in blocks
// and handed on as it comes. Where standard input is a terminal in line
// mode, the constructor sets the program's raw mode and installs the
// signal handlers that put the terminal's own settings back, keeping the
// ones it finds; the destructor puts both back. Keys are then read one at
// a time, so that what the program does not take stays in the terminal's
// queue for whoever reads next (the shell after q). Where the system can
// stop and continue the program, a SIGCONT wakes a wait for input and is
// reported as an event of its own. A failed read throws ReadFailed, a
// failed write WriteFailed.
class StandardConsole : public InputSource, public ConsoleOutput {
public:
    StandardConsole();
    ~StandardConsole() override;
    StandardConsole(const StandardConsole&) = delete;
    StandardConsole& operator=(const StandardConsole&) = delete;

    InputEvent next() override;
    unsigned sigcont_count() override;
    bool in_raw_mode() override;
    EditingKeys editing_keys() override;
    void echo(std::string_view shown) override;
    unsigned window_width() override;

    // Every byte goes to standard output, unchanged, before it returns.
    void write(std::string_view bytes) override;
    void stop_while_in_background() override;

private:
    class System;  // each system's own
    std::unique_ptr<System> system_;
};

}  // namespace korvale
