// clrcmd: blanks the whole row below the cursor and leaves the cursor where
// it was.
#include "terminal_capabilities.h"

int main() {
    using namespace korvale::screen_commands;
    if (!load_terminal()) return 0;
    // The escape forms come first: cursor_down and carriage_return are often
    // "\n" and "\r", which the tty's output processing may rewrite, and "\n"
    // scrolls the screen when the cursor is on the bottom row.
    const Control down = either(capability_with("cud", 1), capability("cud1"));
    const Control first_column = either(capability_with("hpa", 0), capability("cr"));
    write_control(
        joined({capability("sc"), down, first_column, capability("el"), capability("rc")}));
    return 0;
}
