/*
 * Opens the console's screen buffer and takes one snapshot of its size, colours, cursor and
 * window. The clearing operations work out their rows from it and pass them to blank_rows, which
 * clamps them to the buffer. The snapshot is not renewed, so a later cursor move does not show in
 * it.
 */
#include "console_screen.h"

#include <algorithm>

namespace korvale::screen_commands {
namespace {

// The last row that clear_below_cursor blanks, counted from 1 in the window:
// the instruction line on row 25 stays.
constexpr SHORT last_cleared_window_row = 24;

}  // namespace

ConsoleScreen::ConsoleScreen()
    : buffer_(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr)) {
    ready_ = buffer_ != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(buffer_, &info_);
}

ConsoleScreen::~ConsoleScreen() {
    if (buffer_ != INVALID_HANDLE_VALUE) CloseHandle(buffer_);
}

void ConsoleScreen::blank_rows(SHORT first, SHORT last) {
    first = std::max<SHORT>(first, 0);
    last = std::min<SHORT>(last, info_.dwSize.Y - 1);
    if (!ready_ || first > last) return;
    // Both end rows count, and a fill runs on across row ends: rows 21 to 23 at 80 columns make
    // 240 cells.
    const DWORD cells = static_cast<DWORD>(last - first + 1) * static_cast<DWORD>(info_.dwSize.X);
    const COORD start{0, first};
    DWORD written = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, start, &written);
    FillConsoleOutputAttribute(buffer_, info_.wAttributes, cells, start, &written);
}

void ConsoleScreen::clear_buffer() {
    blank_rows(0, info_.dwSize.Y - 1);
    home();
}

void ConsoleScreen::home() {
    if (ready_) SetConsoleCursorPosition(buffer_, COORD{0, 0});
}

void ConsoleScreen::clear_below_cursor() {
    blank_rows(info_.dwCursorPosition.Y + 1, info_.srWindow.Top + last_cleared_window_row - 1);
}

}  // namespace korvale::screen_commands
