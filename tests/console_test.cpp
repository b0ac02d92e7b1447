/*
 * Checks console output, fixed-point number formatting and text input without a real terminal. The
 * writer tests send records through a ConsoleWriter into a FakeConsole, then compare its
 * transcript character for character, or the rows of its screen. The formatting tests need no
 * console: they call format_fixed and compare the returned string with a table, or only its
 * length. The reading tests load a FakeConsole with input text and take fields from it, where
 * successive reads on one console continue through the same input.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "screen/format_fixed.h"
#include "support/fake_console.h"

namespace korvale {
namespace {

using testing::FakeConsole;

// A line end goes out just before the next record, not after its own, so a prompt such as "Quit: "
// leaves the cursor on its line. The empty record adds no text but still owes a line end, hence
// the two line feeds in a row; finish_output pays the last one.
TEST(ConsoleWriter, OwesEachLineEndUntilTheNextRecord) {
    FakeConsole console;
    ConsoleWriter writer(console);
    writer.write_text_line("first");
    writer.write_text_line("");
    writer.write_record(" Quit: ");
    EXPECT_EQ(console.transcript(), "\rfirst\n\nQuit: ");
    writer.finish_output();
    EXPECT_EQ(console.transcript(), "\rfirst\n\nQuit: \n");
}

TEST(ConsoleWriter, AnEmptyFirstRecordWritesOneBlank) {
    FakeConsole console;
    ConsoleWriter writer(console);
    // As the first record, an empty one puts out a blank where "first" above began with a carriage
    // return. The record after it gets only the owed line feed.
    writer.write_text_line("");
    writer.write_text_line("x");
    EXPECT_EQ(console.transcript(), " \nx");
}

TEST(ConsoleWriter, TheControlCharacterIsNeverWritten) {
    FakeConsole console;
    ConsoleWriter writer(console);
    // write_record takes the first character as control and drops it, so two leading blanks leave
    // one and three leave two. Trailing blanks are kept. write_text_line takes no such character:
    // its text comes out whole.
    writer.write_record("  Distance km =  ");
    writer.write_record("   skip of three");
    EXPECT_EQ(console.transcript(), "\r Distance km =  \n  skip of three");
}

TEST(ConsoleWriter, NoRecordNoLineEndAtTheEnd) {
    FakeConsole console;
    ConsoleWriter writer(console);
    writer.finish_output();
    EXPECT_EQ(console.transcript(), "");
    EXPECT_FALSE(writer.line_open());
}

// "home", an empty record and a text record put the text on row 3.
TEST(ConsoleWriter, RowsAreCountedByLineFeedsAfterHome) {
    FakeConsole console;
    ConsoleWriter writer(console);
    writer.write_text_line("row one");
    // The line end of "row one" is still owed after the cursor goes home. The empty record pays
    // it, moving from row 1 to row 2, and the next record's line feed reaches row 3. Row 1 keeps
    // its text because a line feed erases nothing.
    console.run_screen_command(ScreenCommand::Home);
    writer.write_text_line("");
    writer.write_text_line("row three");
    EXPECT_EQ(console.screen().row(3), "row three");
    EXPECT_EQ(console.screen().row(1), "row one");
}

struct FixedCase {
    double value;
    int width, decimals;
    const char* text;
};

const double inf = std::numeric_limits<double>::infinity();

// The point is written even with no decimals, and text is right-aligned. A zero before the point
// is given up when space is short: 0.5 with two decimals fits width 3 as ".50". If the rest still
// does not fit, asterisks fill the field: -10000.00 needs nine characters, one more than its width
// of 8.
const FixedCase fixed_cases[] = {
    {40, 4, 0, " 40."},
    {7, 3, 0, " 7."},
    {12.3, 4, 1, "12.3"},
    {59.9, 4, 1, "59.9"},
    {180, 4, 0, "180."},
    {0.5, 4, 1, " 0.5"},
    {0.5, 3, 2, ".50"},
    {1.25, 4, 1, " 1.3"},  // exactly halfway: away from zero
    {-1.25, 5, 1, " -1.3"},
    {2.675, 8, 2, "    2.67"},  // the double is just below 2.675
    {-2.5, 8, 2, "   -2.50"},
    {0.0, 4, 0, "  0."},
    {0.0, 3, 0, " 0."},
    {0.0, 4, 1, " 0.0"},
    {0.0, 8, 2, "    0.00"},
    {0.0, 15, 2, "           0.00"},
    {0.0, 3, 2, ".00"},
    {0.0, 2, 2, "**"},
    {-0.0, 8, 2, "    0.00"},
    {-0.004, 8, 2, "    0.00"},  // rounds to zero: no sign
    {-0.006, 8, 2, "   -0.01"},
    {-0.5, 3, 1, "-.5"},  // no room for the 0 before the point
    {-0.5, 2, 1, "**"},
    {0.996, 4, 2, "1.00"},          // rounding carries into a new integer digit
    {0.995, 4, 2, "0.99"},          // the double is just below 0.995
    {99999.995, 8, 2, "99999.99"},  // likewise just below
    {99999.996, 8, 2, "********"},  // rounds to 100000.00
    {-9999.99, 8, 2, "-9999.99"},
    {-10000.0, 8, 2, "********"},
    {4074222.9428, 15, 2, "     4074222.94"},
    {1e300, 15, 2, "***************"},
    {inf, 8, 2, "********"},
    {-inf, 4, 0, "****"},
    {std::nan(""), 8, 2, "********"},
    // Past the sixteenth significant digit positions are written as 0.
    {12345678901234567.0, 25, 2, "     12345678901234570.00"},
    {0.1, 22, 20, "0.10000000000000000000"},
    // A tiny magnitude with many decimals rounds once, on the exact value
    // 4.9999999999999995377...e-22: rounded first to 16 significant digits,
    // 5.000000000000000e-22, it would then round up to the last decimal.
    {5e-22, 23, 21, "0.000000000000000000000"},
    {-5e-22, 24, 21, " 0.000000000000000000000"},
    {0x1.2e3b40a0e9b50p-71, 23, 21, "0.000000000000000000001"},  // just above 5e-22
    {1.5e-7, 9, 7, "0.0000001"},                                 // the double is just below 1.5e-7
};

TEST(FormatFixed, ExamplesOfEveryRule) {
    for (const FixedCase& c : fixed_cases)
        EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.text)
            << c.value << " in (" << c.width << "," << c.decimals << ")";
}

// Includes width 0, which must give an empty string, and fields too narrow for their decimals.
// 6.02e23 has 24 integer digits, so it overflows at every width tried and must still not lengthen
// the field.
TEST(FormatFixed, TheFieldIsAlwaysExactlyItsWidth) {
    for (double value : {0.0, -0.0, 1e-300, 0.05, 3.14159, -271.828, 1e15, 6.02e23})
        for (int width = 0; width <= 20; ++width)
            for (int decimals = 0; decimals <= 6; ++decimals)
                EXPECT_EQ(format_fixed(value, width, decimals).size(),
                          static_cast<std::size_t>(width));
}

std::string read_field(FakeConsole& console, std::size_t width, std::size_t length) {
    return read_text_field(console, width, length);
}

TEST(ReadTextField, TakesTheFirstWidthCharactersIntoTheLength) {
    struct Case {
        const char* line;
        // width is how many characters are taken from the line, length the size of the result.
        // Width 9 and length 12 take "40 07 12." and add three blanks.
        std::size_t width, length;
        const char* text;
    } const cases[] = {
        {"40 07 12.3\n", 12, 12, "40 07 12.3  "},
        {"40 07 12.3\n", 9, 12, "40 07 12.   "},
        {"q\n", 1, 1, "q"},
        {"12\n", 1, 1, "1"},
        {"\n", 1, 1, " "},
        {"\n", 12, 12, "            "},
        {"abcdef\n", 6, 3, "def"},  // a width above the length keeps the last characters
        {"no line end", 2, 4, "no  "},
    };
    for (const Case& c : cases) {
        FakeConsole console(c.line);
        EXPECT_EQ(read_field(console, c.width, c.length), c.text) << c.line;
    }
}

TEST(ReadTextField, EveryByteIsAnOrdinaryCharacter) {
    // The explicit count of 5 is needed: the literal starts with a null byte, and without the
    // count the string would be empty.
    const std::string line{"\0\x80\xff\t\r", 5};
    FakeConsole console(line + "\n");
    EXPECT_EQ(read_field(console, 5, 5), line);
}

TEST(ReadTextField, TheRestOfTheLineIsDroppedAndTheNextLineReadNext) {
    // The first read keeps one x and must discard the other 99,999 with their line feed, or the
    // second read would return more of them.
    FakeConsole console(std::string(100000, 'x') + "\nsecond\n");
    EXPECT_EQ(read_field(console, 1, 1), "x");
    EXPECT_EQ(read_field(console, 12, 12), "second      ");
}

TEST(ReadTextField, EndOfInputBeforeAnyCharacterEndsTheRun) {
    FakeConsole console("last");
    EXPECT_EQ(read_field(console, 4, 4), "last");
    // Input that stops without a line feed still yields its characters; only a read that finds
    // none at all throws. An empty line is different: it gives blanks. The exception is caught by
    // hand so that its exit status and message can be checked.
    try {
        read_field(console, 4, 4);
        FAIL() << "no end of input";
    } catch (const InputEnded& ended) {
        EXPECT_EQ(ended.exit_status(), 12);
        EXPECT_NE(std::string(ended.what()).find("standard input"), std::string::npos);
        EXPECT_NE(std::string(ended.what()).find("end of file"), std::string::npos);
    }
}

}  // namespace
}  // namespace korvale
