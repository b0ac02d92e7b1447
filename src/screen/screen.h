// The one fixed screen: its texts, the rows they land on and the order in
// which they are written. Rows are reached by running "home" and counting
// empty lines down; nothing is ever erased by the program itself.
#pragma once

#include <string_view>

#include "common/types.h"
#include "screen/console.h"

namespace korvale {

// The command text run for each screen command: "kor_scrn", "home",
// "clrcmd", "cls".
std::string_view command_text(ScreenCommand command);

// The three things the program talks to.
struct Console {
    ConsoleInput& input;
    ConsoleWriter& writer;
    ScreenCommandRunner& commands;
};

// The smallest window the screen fits in: its widest line has 79 columns,
// and a 25th row is written.
inline constexpr int screen_columns = 79;
inline constexpr int screen_rows = 25;
// An answer is typed on the prompt's row, 22, and may run on over the two
// rows below it; row 25 holds the instruction line.
inline constexpr unsigned answer_rows = 3;

// Instead of the screen, in a window of `columns` by `rows` that is too
// small for it: the size needed, the size now and how to go on, leaving the
// cursor after it for the answer.
void show_window_too_small(ConsoleWriter& writer, int columns, int rows);

// Help box, title and coordinate lines, then the instruction line on row 25;
// runs "home" twice.
void draw_start_screen(Console& console, const Fixes& fixes);
// Runs "home", then the result block on rows 16 to 21, leaving the cursor
// after the bearing so that the next prompt lands on row 22.
void draw_results(Console& console, const RouteResult& route);
void show_menu_prompt(ConsoleWriter& writer);
void show_field_prompt(ConsoleWriter& writer, FieldId field);
void write_field_line(ConsoleWriter& writer, FieldId field, const GeoFix& fix);
// Runs "home", moves down to the field's own row and writes its line again.
void redraw_field_line(Console& console, FieldId field, const GeoFix& fix);

}  // namespace korvale
