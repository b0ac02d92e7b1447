// The size of the window that shows the console.
#pragma once

#include <memory>
#include <optional>

#include "session/console_ports.h"

namespace korvale {

// The size of the console window that standard output shows, or nothing
// when standard output is not a console or the size is unknown.
std::optional<WindowSize> console_window_size();

// The process's own console window. Where the system tells of a change of
// size by a signal (SIGWINCH), the constructor installs the handler that
// counts them, and the destructor puts back the one it found.
class SystemConsoleWindow : public ConsoleWindow {
public:
    SystemConsoleWindow();
    ~SystemConsoleWindow() override;
    SystemConsoleWindow(const SystemConsoleWindow&) = delete;
    SystemConsoleWindow& operator=(const SystemConsoleWindow&) = delete;

    std::optional<WindowSize> size() override { return console_window_size(); }
    // How many times the system has told the program that the window
    // changed size (wrapping round), counted from the constructor. A window
    // can shrink and grow back between two looks at its size; this tells
    // it. Where the system tells nothing while a line is read, it stays 0.
    unsigned resizes() override;

private:
    struct Handler;  // each system's own
    std::unique_ptr<Handler> handler_;
};

}  // namespace korvale
