// clrcmd: blanks the rows from the one below the cursor down to row 24 and
// leaves the cursor where it was.
#include "console_screen.h"

int main() {
    korvale::screen_commands::ConsoleScreen().clear_below_cursor();
    return 0;
}
