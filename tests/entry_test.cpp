#include "entry/entry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "support/fake_console.h"

namespace korvale {
namespace {

using testing::FakeConsole;

std::array<char, 12> twelve(std::string text) {
    text.resize(12, ' ');
    std::array<char, 12> buffer{};
    std::copy(text.begin(), text.end(), buffer.begin());
    return buffer;
}

std::string text_of(const std::array<char, 12>& buffer) {
    return {buffer.begin(), buffer.end()};
}

TEST(Strip, SqueezesBlanksAndControlsOutOfTheUsedPart) {
    struct Case {
        std::string before, after;
        std::size_t trimmed_after;
    } const cases[] = {
        {"40 26 46.3", "402646.3", 8},
        {"074 00 12.5", "0740012.5", 9},
        {"4026\t46.3", "402646.3", 8},
        {"", "", 0},
        {"\t", "\t", 1},  // one used character is left as it is
        {"\xff", "\xff", 1},
        {"\t\t", "", 0},
        {"40 2646.3 X", "402646.3X", 9},
        {"123456789012", "123456789012", 12},
        {"40\xb0"
         "26",
         "40\xb0"
         "26",
         5},  // a degree sign of an 8-bit code page stays
        {"40\xff"
         "26",
         "4026", 4},
        {std::string("4\0"
                     "0\r\x7f",
                     5),
         "40\x7f", 3},
        // The bounds of what is kept: 33 and 254 stay, 32 and 255 go.
        {"! \xfe\xff!", "!\xfe!", 3},
    };
    for (const Case& c : cases) {
        auto buffer = twelve(c.before);
        strip(buffer);
        EXPECT_EQ(text_of(buffer), text_of(twelve(c.after))) << c.before;
        EXPECT_EQ(trimmed_length(buffer), c.trimmed_after) << c.before;
    }
}

TEST(Strip, TouchesNothingPastTheUsedLengthOrTheWidth) {
    std::array<char, 16> buffer{};
    buffer.fill('#');
    std::string text = "1 2 3 4";
    std::copy(text.begin(), text.end(), buffer.begin());
    std::fill(buffer.begin() + 7, buffer.begin() + 10, ' ');
    strip(std::span<char>(buffer.data(), 10));
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "1234      ######");
}

TEST(TrimmedLength, OnlyTheBlankIsATrailingBlank) {
    EXPECT_EQ(trimmed_length(twelve("12.5\t")), 5u);
    EXPECT_EQ(trimmed_length(twelve(std::string("7\0", 2))), 2u);
    EXPECT_EQ(trimmed_length(std::span<const char>()), 0u);
}

TEST(ReadNumberField, ReadsEachFormOfANumber) {
    struct Case {
        const char* field;
        int implied_decimals;
        double value;
    } const cases[] = {
        {"40", 0, 40.0},
        {"0463", 1, 46.3},  // no point: the last digit is the tenth
        {"5.99", 1, 5.99},  // its own point places the fraction
        {"40.", 0, 40.0},
        {".5", 0, 0.5},
        {"1E1", 0, 10.0},
        {"1e1", 0, 10.0},
        {"1D1", 0, 10.0},
        {"1q1", 0, 10.0},
        {"1+2", 0, 100.0},  // a sign right after the digits starts an exponent
        {"25-1", 0, 2.5},
        {"5.-1", 0, 0.5},
        {"1E", 0, 1.0},  // an exponent letter or sign that
                         // ends the field is exponent 0
        {"1E+", 0, 1.0},
        {"-5", 0, -5.0},
        {"+40", 0, 40.0},
        {"--5", 0, -5.0},
        {"-", 0, 0.0},
        {".", 1, 0.0},
        {"000", 0, 0.0},
        {"E5", 0, 0.0},  // no mantissa digit
        {"12", 3, 0.012},
        {"5E-1", 1, 0.05},  // the implied tenth and the exponent together
        {"9E99", 0, 9e99},
        {"1E999", 0, std::numeric_limits<double>::infinity()},  // beyond the doubles
        {"1E-999", 0, 0.0},
    };
    for (const Case& c : cases) {
        const std::string field = c.field;
        EXPECT_EQ(read_number_field(field, 1, field.size(), c.implied_decimals), c.value)
            << c.field;
    }
}

// Out of range by the exponent's sign alone would read a long mantissa with a
// small negative exponent as 0 instead of infinity; the exponent counts with
// every digit in its place (1E-350 is 10^-350, not 10^-8). An exponent with
// more digits than any integer holds is still far beyond a double's range,
// infinity or 0 by its sign, not a count that wrapped round. A field of any
// length reads so: a mantissa of 1,200 or 200,000 zeros takes an exponent of
// as many digits to come back into range, and an exponent held at any fixed
// bound below that reads such a number on the wrong side.
TEST(ReadNumberField, OutOfRangeByTheWholeNumberNotTheExponentSign) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::string field;
        double value;
    } const cases[] = {
        {std::string(400, '9') + "E-5", inf},
        {"." + std::string(400, '0') + "1E5", 0.0},
        {"1" + std::string(24, '0') + "E-350", 0.0},
        {"." + std::string(30, '0') + "1E340", inf},
        {"1E9223372036854775808", inf},  // 2^63
        {"1E-9223372036854775817", 0.0},
        {"-1E" + std::string(40, '9'), -inf},
        {"." + std::string(400, '0') + "1E" + std::string(40, '9'), inf},
        {std::string(400, '9') + "E-" + std::string(40, '9'), 0.0},
        {"." + std::string(1200, '0') + "1E1600", inf},
        {"1" + std::string(1200, '0') + "E-1600", 0.0},
        {"-." + std::string(1200, '0') + "1E1600", -inf},
        {"." + std::string(200000, '0') + "1E250000", inf},
        {"1" + std::string(200000, '0') + "E-250000", 0.0},
        {"." + std::string(200000, '0') + "1E200300", 1e299},  // back in range
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_number_field(c.field, 1, c.field.size(), 0), c.value) << c.field;
}

TEST(ReadNumberField, ZeroWithoutANonzeroDigitIsPositive) {
    for (const std::string field : {"-0", "-.", "-0.0", "-E5"})
        EXPECT_FALSE(std::signbit(read_number_field(field, 1, field.size(), 0))) << field;
}

TEST(ReadNumberField, InfinityAndNanWordsFillTheField) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(read_number_field(std::string("INF"), 1, 3, 0), inf);
    EXPECT_EQ(read_number_field(std::string("-inf"), 1, 4, 0), -inf);
    EXPECT_TRUE(std::isnan(read_number_field(std::string("NaN"), 1, 3, 0)));
    EXPECT_TRUE(std::isnan(read_number_field(std::string("+nan"), 1, 4, 1)));
}

TEST(ReadNumberField, InvalidCharactersEndTheRun) {
    struct Case {
        const char* field;
        char invalid;
    } const cases[] = {
        {"6.3N", 'N'},                  // a hemisphere letter
        {"4O", 'O'},                    // the letter O for a zero
        {":2", ':'},    {"1.2.", '.'},  // a second point
        {"IN", 'I'},                    // too short for a word
        {"INFX", 'I'},                  // a word that does not end the field
        {"1NAN", 'N'},                  // a word after a digit
        {"1.INF", 'I'},                 // or after the point
        {"INX", 'I'},   {"NAB", 'N'},  {"1E+-", '-'},    {"1EE", 'E'},
        {"1 2", ' '},   {"X", 'X'},    {"\xc8", '\xc8'},
    };
    for (const Case& c : cases) {
        const std::string field = c.field;
        try {
            read_number_field(field, 1, field.size(), 0);
            ADD_FAILURE() << "accepted " << c.field;
        } catch (const InvalidCharacter& invalid) {
            EXPECT_EQ(invalid.character(), static_cast<unsigned char>(c.invalid)) << c.field;
            EXPECT_EQ(invalid.exit_status(), 4);
        }
    }
}

// A character that is not printable ASCII is named by its code, so that no
// byte of the answer reaches the terminal as a control sequence.
// The blank and the tilde are the ends of the printable range; DEL is past it.
TEST(ReadNumberField, TheReportShowsTheCharacterSafely) {
    struct Case {
        unsigned char character;
        const char* report;
    } const cases[] = {
        {'N', "invalid decimal character 'N' found in the answer"},
        {' ', "invalid decimal character ' ' found in the answer"},
        {'~', "invalid decimal character '~' found in the answer"},
        {0x1b, "invalid decimal character of code 27 found in the answer"},
        {31, "invalid decimal character of code 31 found in the answer"},
        {127, "invalid decimal character of code 127 found in the answer"},
        {200, "invalid decimal character of code 200 found in the answer"},
    };
    for (const Case& c : cases) EXPECT_STREQ(InvalidCharacter(c.character).what(), c.report);
}

TEST(ReadNumberField, ReadsOnlyItsOwnColumns) {
    const std::string text = "0740012.5";
    EXPECT_EQ(read_number_field(text, 1, 3, 0), 74.0);
    EXPECT_EQ(read_number_field(text, 4, 2, 0), 0.0);
    EXPECT_EQ(read_number_field(text, 6, 4, 1), 12.5);
}

struct EntryFixture : ::testing::Test {
    FakeConsole console;
    ConsoleWriter writer{console};
    Console screen{console, writer, console};
    DialogueState state;

    EntryOutcome enter(FieldId field, const std::string& line) {
        console.type(line + "\n");
        return enter_field(state, field, screen);
    }
};

constexpr FieldId from_lat = FieldId::from_lat;
constexpr FieldId from_lng = FieldId::from_lng;
constexpr FieldId to_lat = FieldId::to_lat;
constexpr FieldId to_lng = FieldId::to_lng;
const double inf = std::numeric_limits<double>::infinity();

struct TypedLine {
    FieldId field;
    const char* line;
    EntryOutcome outcome;
    GeoFix stored;  // degrees, minutes, seconds and decimal degrees after the entry
};

// The field starts as {1, 2, 3, 4}: what a rejected entry leaves shows.
const GeoFix before{1, 2, 3, 4};

const TypedLine typed_lines[] = {
    {from_lat, "40 26 46.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {from_lat, "402646.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {from_lng, "0740012.5", EntryOutcome::Accepted, {74, 0, 12.5, 74.00347222222223}},
    {from_lng, "074 00 12.5", EntryOutcome::Rejected, before},  // only "074 00 12" is taken
    {to_lat, "40 26 46.3", EntryOutcome::Rejected, before},     // only "40 26 46." is taken
    {to_lat, "40 2646.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {to_lng, "", EntryOutcome::Blank, before},
    {from_lat, "4026463", EntryOutcome::Rejected, before},
    {from_lat, "40264630", EntryOutcome::Rejected, {40, 26, 463, 4}},
    {from_lat, "40260463", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {to_lng, "40.2646.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {from_lat, "092646.3", EntryOutcome::Rejected, {9, 26, 46.3, 4}},
    {to_lat, "0952646.3", EntryOutcome::Rejected, {95, 26, 46.3, 4}},
    {from_lat, "0905959.9", EntryOutcome::Accepted, {90, 59, 59.9, 90.99997222222223}},
    {to_lng, "1800059.9", EntryOutcome::Accepted, {180, 0, 59.9, 180.0166388888889}},
    {from_lng, "1810000.0", EntryOutcome::Rejected, {181, 0, 0, 4}},
    {from_lat, "402660.0", EntryOutcome::Rejected, {40, 26, 60, 4}},
    // Minutes past 59.9 are refused as seconds are, whatever the seconds.
    {from_lat, "406000.0", EntryOutcome::Rejected, {40, 60, 0, 4}},
    {to_lat, "409946.3", EntryOutcome::Rejected, {40, 99, 46.3, 4}},
    {from_lng, "0746012.5", EntryOutcome::Rejected, {74, 60, 12.5, 4}},
    {to_lng, "1806559.9", EntryOutcome::Rejected, {180, 65, 59.9, 4}},
    {from_lat, "405959.9", EntryOutcome::Accepted, {40, 59, 59.9, 40.99997222222222}},
    // Dividing by 3600 instead of multiplying would give 10.01613888888889.
    {from_lat, "100058.1", EntryOutcome::Accepted, {10, 0, 58.1, 10.016138888888888}},
    // Minutes and seconds summed first would round twice and give ...9e6f.
    {from_lat, "1018.054", EntryOutcome::Accepted, {10, 18, 0.054, 0x1.4999b90ea9e6ep+3}},
    {from_lat, "40.526.3", EntryOutcome::Accepted, {40, 0.5, 26.3, 40.01563888888889}},
    {from_lat, "40265.99", EntryOutcome::Accepted, {40, 26, 5.99, 40.43499722222222}},
    {from_lat, "40-52646", EntryOutcome::Rejected, {40, -5, 264.6, 4}},
    {from_lng, "-402646.3", EntryOutcome::Rejected, {-40, 26, 46.3, 4}},
    {from_lng, "+402646.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {from_lng, "1E10012.5", EntryOutcome::Accepted, {10, 0, 12.5, 10.003472222222221}},
    {from_lng, "INF0012.5", EntryOutcome::Rejected, {inf, 0, 12.5, 4}},
    {from_lat, "\t", EntryOutcome::Rejected, before},  // strip leaves the lone tab
    {from_lat, "\t\t", EntryOutcome::Blank, before},
    {from_lat, "   402646.3", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
    {from_lng, "   402646.3", EntryOutcome::Rejected, before},  // only "   402646" is taken
    {from_lat, "402646.3\r", EntryOutcome::Accepted, {40, 26, 46.3, 40.446194444444444}},
};

const char* name_of(EntryOutcome outcome) {
    switch (outcome) {
        case EntryOutcome::Accepted: return "Accepted";
        case EntryOutcome::Blank: return "Blank";
        case EntryOutcome::Rejected: return "Rejected";
    }
    return "?";
}

TEST_F(EntryFixture, TypedLinesAreStoredOrRejectedExactly) {
    for (const TypedLine& typed : typed_lines) {
        SCOPED_TRACE(typed.line);
        state.fixes[typed.field] = before;
        EXPECT_STREQ(name_of(enter(typed.field, typed.line)), name_of(typed.outcome));
        const GeoFix& fix = state.fixes[typed.field];
        EXPECT_EQ(fix.degrees, typed.stored.degrees);
        EXPECT_EQ(fix.minutes, typed.stored.minutes);
        EXPECT_EQ(fix.seconds, typed.stored.seconds);
        EXPECT_EQ(fix.decimal_degrees, typed.stored.decimal_degrees);
    }
}

TEST_F(EntryFixture, ANanDegreeFailsTheLowerBound) {
    state.fixes[from_lng] = before;
    EXPECT_EQ(enter(from_lng, "NAN0012.5"), EntryOutcome::Rejected);
    EXPECT_TRUE(std::isnan(state.fixes[from_lng].degrees));
    EXPECT_EQ(state.fixes[from_lng].decimal_degrees, before.decimal_degrees);
}

TEST_F(EntryFixture, OnlyAnAcceptedEntryRedrawsItsLine) {
    enter(to_lng, "402660.0");
    enter(to_lng, "");
    EXPECT_EQ(console.transcript(),
              "{clrcmd}\rEnter TO Longitude <ddmmss.s>: {clrcmd}\nEnter TO Longitude <ddmmss.s>: ");
    enter(to_lng, "0740012.5");
    EXPECT_EQ(console.transcript().substr(console.transcript().rfind("{home}")),
              "{home}" + std::string(11, '\n') + "\n<4> TO   lng =   74. 0.12.5");
}

TEST_F(EntryFixture, AnInvalidCharacterEndsTheRunWithStatus4) {
    for (const char* line : {"40 26 46.3 N", "4O2646.3", "40:26:46",
                             "40\xc8"
                             "2646.3"})
        EXPECT_THROW(enter(from_lat, line), InvalidCharacter) << line;
}

// The squeeze keeps codes 33 to 254. A squeeze that dropped 33 or 254 as well
// would accept "40!2646.3" as 40 26 46.3 instead of ending the run.
TEST_F(EntryFixture, TheBoundaryCodesOfTheSqueezeEndTheRunOrVanish) {
    struct Case {
        std::string line;
        unsigned char invalid;  // 0: squeezed out, and the answer is accepted
    } const cases[] = {
        {"40!2646.3", '!'},
        {"40\xfe"
         "2646.3",
         254},
        {"40 2646.3", 0},
        {"40\xff"
         "2646.3",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        state.fixes[from_lat] = before;
        try {
            EXPECT_EQ(enter(from_lat, c.line), EntryOutcome::Accepted);
            EXPECT_EQ(c.invalid, 0);
            EXPECT_EQ(state.fixes[from_lat].decimal_degrees, 40.446194444444444);
        } catch (const InvalidCharacter& invalid) {
            EXPECT_EQ(invalid.character(), c.invalid);
            EXPECT_EQ(invalid.exit_status(), 4);
        }
    }
}

TEST_F(EntryFixture, EndOfInputAtThePromptEndsTheRunWithStatus12) {
    EXPECT_THROW(enter_field(state, from_lat, screen), InputEnded);
}

}  // namespace
}  // namespace korvale
