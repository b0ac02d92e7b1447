// What the four screen commands share on Windows: the console's screen
// buffer, reached through the Console API. The buffer is opened as CONOUT$,
// so a command works on the console even when its standard output goes
// elsewhere; without a console every operation does nothing.
#pragma once

#include <windows.h>

namespace korvale::screen_commands {

class ConsoleScreen {
public:
    ConsoleScreen();
    ~ConsoleScreen();
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;

    // Blanks every row of the buffer, not only the rows in the window, and
    // puts the cursor in its top-left corner.
    void clear_buffer();
    // Puts the cursor in the top-left corner of the buffer.
    void home();
    // Blanks from the row below the cursor down to row 24 of the window
    // (the rows between the result block and the instruction line); the
    // cursor stays where it is.
    void clear_below_cursor();

private:
    // Blanks rows first to last of the buffer, from 0, with the colours now
    // in use.
    void blank_rows(SHORT first, SHORT last);

    HANDLE buffer_;
    CONSOLE_SCREEN_BUFFER_INFO info_{};
    bool ready_ = false;
};

}  // namespace korvale::screen_commands
