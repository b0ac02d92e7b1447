/*
 * Follows a terminal's cursor by stepping a copied place through the shown bytes one at a time, so
 * the caller's place stays as it was until it takes the result.
 */
#include "session/cursor_place.h"

namespace korvale {
namespace {

bool moves_nothing(unsigned char c, bool utf8) {
    return c < 32 || c == 127 || (utf8 && (c & 0xC0) == 0x80);
}

void next_row(CursorPlace& place) {
    ++place.row;
    place.column = 0;
    place.wrap_pending = false;
}

void write_character(CursorPlace& place, unsigned width) {
    if (place.wrap_pending) next_row(place);
    // With width 80, writing at column 79 leaves the column at 79 and sets wrap_pending; the next
    // character first moves to column 0 of the next row.
    if (place.column + 1 >= width) {
        place.wrap_pending = true;
    } else {
        ++place.column;
    }
}

void move_to_tab_stop(CursorPlace& place, unsigned width) {
    // Setting the low three bits and adding one gives the next stop: 3 and 7 go to 8, 8 goes to
    // 16.
    const unsigned stop = (place.column | 7) + 1;
    place.column = stop < width ? stop : width - 1;
    place.wrap_pending = false;
}

}  // namespace

CursorPlace place_after(CursorPlace place, std::string_view shown, unsigned width, bool utf8) {
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n') {
            next_row(place);
        } else if (byte == '\r') {
            place.column = 0;
            place.wrap_pending = false;
        } else if (byte == '\b') {
            if (place.column > 0 && !place.wrap_pending) --place.column;
            place.wrap_pending = false;
        } else if (byte == '\t') {
            move_to_tab_stop(place, width);
        } else if (!moves_nothing(byte, utf8)) {
            write_character(place, width);
        }
    }
    return place;
}

CursorPlace place_after_own_output(CursorPlace place, std::string_view written, unsigned width,
                                   bool utf8) {
    const auto line_start = written.find_last_of("\r\n");
    if (line_start == std::string_view::npos) return place_after(place, written, width, utf8);
    // Of "ab", a line feed and "cd", only "cd" counts, giving row 0, column 2.
    return place_after(CursorPlace{}, written.substr(line_start + 1), width, utf8);
}

}  // namespace korvale
