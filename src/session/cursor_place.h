// Where a terminal's cursor stands as it shows the echo of an answer, so
// that the echo can be kept off the rows below the answer's.
#pragma once

#include <string_view>

namespace korvale {

// Counted from the row on which the program last began a line of its own:
// the prompt's row while an answer is typed.
struct CursorPlace {
    unsigned row = 0;           // rows below that row
    unsigned column = 0;        // from 0 for the first
    bool wrap_pending = false;  // the last column was written: the next
                                // character goes to the start of the next row
};

// The place after a terminal `width` columns wide (1 or more) shows `shown`
// from `place`: a character writes at the cursor and moves it on, wrapping
// at the end of a row; a line feed goes to the start of the next row (the
// screen itself is drawn on that rule), a carriage return to the row's
// start, a backspace one column back within the row, a tab to the next
// multiple of eight or the last column; other control characters move
// nothing, and with `utf8` neither does a continuation byte.
CursorPlace place_after(CursorPlace place, std::string_view shown, unsigned width, bool utf8);
// The same for what the program itself writes, where a line feed or a
// carriage return begins a line of its own: the count starts again there,
// from row 0.
CursorPlace place_after_own_output(CursorPlace place, std::string_view written, unsigned width,
                                   bool utf8);

}  // namespace korvale
