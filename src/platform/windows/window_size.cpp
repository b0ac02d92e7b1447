#include "platform/window_size.h"

#include <windows.h>

namespace korvale {

// The window is the part of the console's screen buffer that shows; the
// buffer itself is often much taller.
std::optional<WindowSize> console_window_size() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
    return WindowSize{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1};
}

// A console reports a change of size only as an input event, which a line
// read passes over, and for the buffer, not the window; so the program
// knows of a change only by the size itself, and there is no handler.
struct SystemConsoleWindow::Handler {};

SystemConsoleWindow::SystemConsoleWindow() = default;
SystemConsoleWindow::~SystemConsoleWindow() = default;

unsigned SystemConsoleWindow::resizes() {
    return 0;
}

}  // namespace korvale
