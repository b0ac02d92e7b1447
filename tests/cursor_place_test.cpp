/*
 * Checks how a cursor place, made of a row, a column and a pending wrap, changes as text reaches
 * the terminal. One table of cases feeds echoed input through place_after in a window 10 columns
 * wide, each case starting from its own place. A second test feeds the program's own output
 * through place_after_own_output at width 80, where a line break restarts the row count. Rows and
 * columns count from 0.
 */
#include "session/cursor_place.h"

#include <gtest/gtest.h>

#include <string>

namespace korvale {
namespace {

// The pending wrap must be compared too: at width 10, {0, 9, true} and {0, 9, false} are the same
// cell, but only from the first does the next character land on row 1.
bool operator==(const CursorPlace& a, const CursorPlace& b) {
    return a.row == b.row && a.column == b.column && a.wrap_pending == b.wrap_pending;
}

std::string describe(const CursorPlace& place) {
    return "row " + std::to_string(place.row) + ", column " + std::to_string(place.column) +
           (place.wrap_pending ? ", wrap pending" : "");
}

// In a window 10 columns wide, from the given place.
TEST(CursorPlace, FollowsTheTerminalsCursorThroughAnEcho) {
    struct Case {
        const char* name;
        CursorPlace from;
        std::string shown;
        // Decides how the two bytes c3 a9 count: from column 4 they end at 5 when true, at 6 when
        // false.
        bool utf8;
        CursorPlace expected;
    };
    const Case cases[] = {
        {"characters move on", {0, 3, false}, "abc", false, {0, 6, false}},
        {"the last column leaves a wrap pending", {0, 7, false}, "abc", false, {0, 9, true}},
        {"the next character wraps", {0, 9, true}, "d", false, {1, 1, false}},
        {"a row filled from its start", {1, 0, false}, "0123456789", false, {1, 9, true}},
        {"a line feed goes to the next row's start", {0, 5, false}, "\n", false, {1, 0, false}},
        {"a line feed after a wrap pending goes one row down",
         {0, 9, true},
         "\n",
         false,
         {1, 0, false}},
        {"a carriage return stays on the row", {2, 5, false}, "\r", false, {2, 0, false}},
        {"a backspace goes back within the row", {1, 4, false}, "\b\b", false, {1, 2, false}},
        {"a backspace at the row's start stays", {1, 0, false}, "\b", false, {1, 0, false}},
        {"a backspace ends a wrap pending", {0, 9, true}, "\b", false, {0, 9, false}},
        {"a tab goes to the next multiple of eight", {0, 3, false}, "\t", false, {0, 8, false}},
        {"a tab past the last stop goes to the last column",
         {0, 8, false},
         "\t",
         false,
         {0, 9, false}},
        {"the bell and other control characters move nothing",
         {0, 4, false},
         "\a\x01\x7f",
         false,
         {0, 4, false}},
        {"a continuation byte moves nothing in UTF-8",
         {0, 4, false},
         "\xc3\xa9",
         true,
         {0, 5, false}},
        {"every byte takes a column outside UTF-8",
         {0, 4, false},
         "\xc3\xa9",
         false,
         {0, 6, false}},
    };
    for (const Case& c : cases) {
        const CursorPlace place = place_after(c.from, c.shown, 10, c.utf8);
        // Prints the place computed, not the one expected; a failed case does not stop the ones
        // after it.
        EXPECT_TRUE(place == c.expected) << c.name << ": " << describe(place);
    }
}

// What the program writes begins a line of its own at each line feed or
// carriage return: the prompt after one is on row 0.
TEST(CursorPlace, TheProgramsOwnLinesStartTheCountAgain) {
    // Row, column and pending wrap are all set, so any of them carried past a line break would
    // show.
    const CursorPlace far{2, 7, true};
    EXPECT_TRUE(place_after_own_output(far, "\nPrompt: ", 80, false) == (CursorPlace{0, 8, false}));
    EXPECT_TRUE(place_after_own_output(far, "x\r\nab", 80, false) == (CursorPlace{0, 2, false}));
    EXPECT_TRUE(place_after_own_output(far, "\rab", 80, false) == (CursorPlace{0, 2, false}));
    // With no line break the count goes on from the given place: 3 + 2 = 5.
    EXPECT_TRUE(place_after_own_output(CursorPlace{0, 3, false}, "ab", 80, false) ==
                (CursorPlace{0, 5, false}));
}

}  // namespace
}  // namespace korvale
