// clrcmd: blanks the rows from the one below the cursor down to row 24 (the
// prompt row and the two under it, where a long answer wraps) and leaves the
// cursor where it was. Row 25, the instruction line, stays as it is and the
// screen never scrolls.
#include "terminal_capabilities.h"

namespace {

using namespace korvale::screen_commands;

constexpr int rows_to_blank = 3;

// The command runs with the cursor right after the bearing line: row 21,
// column 25 (counted from 0 here, as terminfo counts them).
constexpr int bearing_row = 20;
constexpr int after_bearing_column = 24;

// Where the terminal can save and restore the cursor, the rows are blanked
// by moves relative to it.
Control blank_from_saved_cursor() {
    // The escape forms come first: cursor_down and carriage_return are often
    // "\n" and "\r", which the tty's output processing may rewrite, and "\n"
    // scrolls the screen when the cursor is on the bottom row.
    const Control down = either(capability_with("cud", 1), capability("cud1"));
    const Control first_column = either(capability_with("hpa", 0), capability("cr"));
    const Control blank_next_row = joined({down, first_column, capability("el")});
    Control control = capability("sc");
    for (int row = 0; row < rows_to_blank; ++row) control.append(blank_next_row);
    control.append(capability("rc"));
    return control;
}

// Otherwise by absolute addresses, coming back to where the command is run.
Control blank_by_address() {
    Control control("");
    for (int row = bearing_row + 1; row <= bearing_row + rows_to_blank; ++row)
        control.append(joined({capability_with("cup", row, 0), capability("el")}));
    control.append(capability_with("cup", bearing_row, after_bearing_column));
    return control;
}

}  // namespace

int main() {
    if (load_terminal()) write_control(either(blank_from_saved_cursor(), blank_by_address()));
    return 0;
}
