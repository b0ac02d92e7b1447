/*
 * Draws the screen on a fake console and compares the resulting rows and cursor position, or the
 * raw transcript where the order of writing matters. The fixture ties the writer and the screen to
 * one console, and its helper plays the opening sequence from the startup command to the menu
 * prompt. Expected rows start out as the opening screen, and a test alters just those it means to
 * differ, so a stray write to another row fails too.
 */
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expected_screen.h"
#include "support/fake_console.h"

namespace korvale {
namespace {

using testing::FakeConsole;
using testing::ScreenRows;

struct ScreenFixture : ::testing::Test {
    // Declared first because members are initialised in this order and the other two are built
    // from it.
    FakeConsole console;
    ConsoleWriter writer{console};
    Console screen{console, writer, console};

    // The prompt comes last so that the cursor is left after it, where the opening screen test
    // expects it.
    void start_and_prompt(const Fixes& fixes, const RouteResult& route) {
        console.run_screen_command(ScreenCommand::StartupScreen);
        draw_start_screen(screen, fixes);
        draw_results(screen, route);
        console.run_screen_command(ScreenCommand::ClrCmd);
        show_menu_prompt(writer);
    }
};

TEST_F(ScreenFixture, OpeningScreenRowByRow) {
    start_and_prompt(Fixes{}, RouteResult{});
    EXPECT_EQ(console.screen().all_rows(), ScreenRows{}.rows());
    EXPECT_EQ(console.screen().cursor_row(), 22);
    EXPECT_EQ(console.screen().cursor_column(), 69);
}

TEST_F(ScreenFixture, OpeningScreenIsDrawnInThreePasses) {
    draw_start_screen(screen, Fixes{});
    const std::string& written = console.transcript();
    const std::size_t first_home = written.find("{home}");
    // With no {home} at all, first_home + 1 wraps round to 0 and this search fails as well, so the
    // assertion below covers both and keeps substr from throwing.
    const std::size_t second_home = written.find("{home}", first_home + 1);
    ASSERT_NE(second_home, std::string::npos);
    EXPECT_EQ(written.substr(0, 4), " \n\n\n");  // four empty lines, the first a lone blank
    EXPECT_EQ(written.substr(first_home, 12), "{home}\n KORV");
    EXPECT_EQ(written.substr(second_home),
              "{home}" + std::string(23, '\n') +
                  "\n   ***  ENTER Location Data in DDD MM SS.S or DDDMMSS.S format ***");
}

TEST_F(ScreenFixture, ValuesShowInTheirFields) {
    Fixes fixes;
    fixes[FieldId::from_lat] = {40, 7, 12.3, 0};
    fixes[FieldId::from_lng] = {180, 59, 59.9, 0};
    RouteResult route;
    route.distance_km = 4074.2229;
    route.distance_m = 4074222.94;
    route.distance_mi = 2532.15;
    route.distance_ft = 13369731.25;
    route.bearing_deg = 360.0;
    start_and_prompt(fixes, route);

    // Rows not set here, such as the two TO lines, must still look as on the opening screen.
    // Minutes below ten are padded with a blank, not a zero: 7 shows as " 7".
    ScreenRows expected;
    expected.from_lat = "<1> FROM lat =   40. 7.12.3";
    expected.from_lng = "<2> FROM lng =  180.59.59.9";
    expected.km = " Distance km =   4074.22";
    expected.m = "          m  =       4074222.94";
    expected.mi = "          mi =   2532.15";
    expected.ft = "          ft =      13369731.25";
    expected.bearing = " Bearing deg =    360.00";
    EXPECT_EQ(console.screen().all_rows(), expected.rows());
}

TEST_F(ScreenFixture, ADistanceTooWideForItsFieldShowsAsterisks) {
    RouteResult route;
    // With two decimals this is 100000.00, nine characters for a field of eight, so the field
    // fills with asterisks and does not widen.
    route.distance_km = 100000.0;
    start_and_prompt(Fixes{}, route);
    EXPECT_EQ(console.screen().row(16).substr(0, 24), " Distance km =  ********");
}

TEST_F(ScreenFixture, EachFieldPromptLeavesTheCursorAfterItOnRow22) {
    struct Case {
        FieldId field;
        const char* prompt;
        int cursor_column;
    } const cases[] = {
        {FieldId::from_lat, "Enter FROM Latitude <ddmmss.s>: ", 33},
        {FieldId::from_lng, "Enter FROM Longitude <ddmmss.s>: ", 34},
        {FieldId::to_lat, "Enter TO Latitude <ddmmss.s>: ", 31},
        {FieldId::to_lng, "Enter TO Longitude <ddmmss.s>: ", 32},
    };
    start_and_prompt(Fixes{}, RouteResult{});
    for (const Case& c : cases) {
        draw_results(screen, RouteResult{});
        // Without clearing, the end of the longer FROM Longitude prompt could remain behind the TO
        // Latitude prompt that follows it.
        console.run_screen_command(ScreenCommand::ClrCmd);
        show_field_prompt(writer, c.field);
        // The row comes back without the prompt's trailing blank, so it is added again. Columns
        // count from 1: the first prompt has 32 characters and leaves the cursor at 33.
        EXPECT_EQ(console.screen().row(22) + " ", c.prompt);
        EXPECT_EQ(console.screen().cursor_row(), 22);
        EXPECT_EQ(console.screen().cursor_column(), c.cursor_column);
    }
}

TEST_F(ScreenFixture, ARedrawnFieldLineCoversItsOwnRowOnly) {
    start_and_prompt(Fixes{}, RouteResult{});
    const std::vector<std::string> before = console.screen().all_rows();
    const struct {
        FieldId field;
        int row;
    } cases[] = {{FieldId::from_lat, 6},
                 {FieldId::from_lng, 8},
                 {FieldId::to_lat, 11},
                 {FieldId::to_lng, 13}};
    for (const auto& c : cases) {
        redraw_field_line(screen, c.field, GeoFix{90, 59, 59.9, 1});
        std::vector<std::string> expected = before;
        // Rows count from 1 but the vector from 0. The label up to the equals sign takes 14
        // characters and the value the next 13.
        expected[static_cast<std::size_t>(c.row - 1)].replace(14, 13, "   90.59.59.9");
        EXPECT_EQ(console.screen().all_rows(), expected) << "row " << c.row;
        // Puts the empty value back, so that the rows saved before the loop also hold for the next
        // field.
        redraw_field_line(screen, c.field, GeoFix{});
    }
}

}  // namespace
}  // namespace korvale
