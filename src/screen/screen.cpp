/*
 * Draws a fixed text screen from constant strings and counts of empty lines. To reach a row, a
 * function runs Home and writes empty lines down to it; those lines move past what is already
 * shown without clearing it, so coordinate and result lines can share rows with the help box on
 * their right. The opening screen and a later redraw reach the same rows by separate counts, which
 * must agree.
 */
#include "screen/screen.h"

#include <array>
#include <string>

#include "screen/format_fixed.h"

namespace korvale {
namespace {

constexpr std::string_view title_line_1 =
    " KORVALE      +++ Distance Between Two GPS Geographic Locations +++";
constexpr std::string_view title_line_2 =
    " <Based on DIVEZE of the FCC LPFM demo/example programs.  KORVALE 2026>";
constexpr std::string_view instruction_line =
    "   ***  ENTER Location Data in DDD MM SS.S or DDDMMSS.S format ***";
constexpr std::string_view menu_prompt =
    "ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit: ";
// With the two sizes between them, 77 characters for a window of 78x25, so
// that it fits the windows it is meant for.
constexpr std::string_view window_too_small_start = "Window ";
constexpr std::string_view window_too_small_middle = ", KORVALE needs ";
constexpr std::string_view window_too_small_end = " or more: enlarge it, press Enter; q quits: ";

// Each is written after a skip of 35 positions, so it fills columns 35 to 79.
constexpr std::array<std::string_view, 18> help_box_lines{
    "+-------------------------------------------+",
    "| GPS receivers can now provide Estimated   |",
    "| Positional Errors of 3-4 m. But the lat   |",
    "| and lng positions are given to the 0.1    |",
    "| degree, which is a location error of less |",
    "| than 3 meterrs.  Confirm this by actual   |",
    "| measurements of short distances. This GPS |",
    "| utility can be used to estimate, or con-  |",
    "| firm short distances and bearings on the  |",
    "| ground -- surveyor like.  KORVALE.EXE cal-|",
    "| such short distances and bearings by using|",
    "| lat and lng data entered to the 0.1 of a  |",
    "| degree.                                   |",
    "|                                           |",
    "| Flat-earth distance of 47 CFR 73.208(c);  |",
    "| bearing in degrees clockwise from north.  |",
    "| KORVALE, the text-console edition, 2026.  |",
    "+-------------------------------------------+",
};
// The 35 includes the record's control character, which is not shown: 35 + 45 = 80 characters fill
// 79 columns, the width in screen_columns.
constexpr int help_box_column = 35;
constexpr std::size_t help_box_width = 45;

// An entry left out of the array would become an empty view, whose length 0 fails this test too.
consteval bool help_box_is_even() {
    for (std::string_view line : help_box_lines)
        if (line.size() != help_box_width) return false;
    return true;
}
static_assert(help_box_is_even(), "every help box line is 45 characters wide");
static_assert(title_line_2.size() <= 79, "title line 2 fits the screen");

// What differs between the four coordinate lines and their entry prompts.
struct FieldLayout {
    std::string_view literal;  // control character first
    std::string_view prompt;
    int empty_lines_after_home;  // brings the redrawn line onto its own row
};

// Each count must match the opening screen: two titles and two empty lines make 4, then each
// coordinate line adds itself and its gap, 4 + 1 + 1 = 6, 6 + 1 + 2 = 9 and 9 + 1 + 1 = 11.
constexpr std::array<FieldLayout, 4> field_layouts{{
    {" <1> FROM lat =  ", "Enter FROM Latitude <ddmmss.s>: ", 4},
    {" <2> FROM lng =  ", "Enter FROM Longitude <ddmmss.s>: ", 6},
    {" <3> TO   lat =  ", "Enter TO Latitude <ddmmss.s>: ", 9},
    {" <4> TO   lng =  ", "Enter TO Longitude <ddmmss.s>: ", 11},
}};

const FieldLayout& layout_of(FieldId field) {
    // FieldId values must run from 1 to 4 in the order of field_layouts; field 1 takes entry 0.
    return field_layouts[static_cast<std::size_t>(field) - 1];
}

// Empty lines between the coordinate lines on the opening screen: rows 6, 8,
// 11 and 13.
constexpr std::array<int, 3> empty_lines_between_fields{1, 2, 1};

// With the top row as 1, n empty lines put the next line on row n + 2: 4 leads to row 6, 14 to 16
// and 23 to 25.
constexpr int empty_lines_before_help_box = 4;
constexpr int empty_lines_before_instruction = 23;
constexpr int empty_lines_before_results = 14;

void write_empty_lines(ConsoleWriter& writer, int count) {
    for (int i = 0; i < count; ++i) writer.write_text_line("");
}

// The literals are 17 characters long; with a 15-wide value and less the control character that
// makes 31 columns, short of the help box at 35.
void write_result_line(ConsoleWriter& writer, std::string_view literal, double value, int width) {
    std::string record{literal};
    record += format_fixed(value, width, 2);
    writer.write_record(record);
}

// "80x24": columns, then rows.
std::string size_text(int columns, int rows) {
    return std::to_string(columns) + "x" + std::to_string(rows);
}

}  // namespace

std::string_view command_text(ScreenCommand command) {
    // Without a default case a compiler can warn when an enumerator has no text.
    switch (command) {
        case ScreenCommand::StartupScreen: return "kor_scrn";
        case ScreenCommand::Home: return "home";
        case ScreenCommand::ClrCmd: return "clrcmd";
        case ScreenCommand::Cls: return "cls";
    }
    return "";
}

void write_field_line(ConsoleWriter& writer, FieldId field, const GeoFix& fix) {
    std::string record{layout_of(field).literal};
    // While the values fit, widths 4, 3 and 4 keep the line's length the same, so a redraw covers
    // the old figures completely.
    record += format_fixed(fix.degrees, 4, 0);
    record += format_fixed(fix.minutes, 3, 0);
    record += format_fixed(fix.seconds, 4, 1);
    writer.write_record(record);
}

void draw_start_screen(Console& console, const Fixes& fixes) {
    ConsoleWriter& writer = console.writer;
    // No Home runs before the box, so the cursor must already be at the top; the 18 lines then
    // take rows 6 to 23.
    write_empty_lines(writer, empty_lines_before_help_box);
    for (std::string_view line : help_box_lines) {
        std::string record(help_box_column, ' ');
        record += line;
        writer.write_record(record);
    }

    // The box has to come first, as the blanks at the start of its records would overwrite
    // coordinate lines on the same rows.
    console.commands.run_screen_command(ScreenCommand::Home);
    writer.write_text_line(title_line_1);
    writer.write_text_line(title_line_2);
    write_empty_lines(writer, 2);
    for (std::size_t i = 0; i < coordinate_fields.size(); ++i) {
        if (i > 0) write_empty_lines(writer, empty_lines_between_fields[i - 1]);
        write_field_line(writer, coordinate_fields[i], fixes[coordinate_fields[i]]);
    }

    console.commands.run_screen_command(ScreenCommand::Home);
    write_empty_lines(writer, empty_lines_before_instruction);
    writer.write_text_line(instruction_line);
}

void draw_results(Console& console, const RouteResult& route) {
    ConsoleWriter& writer = console.writer;
    // Home comes first, so that new results land on the old ones whatever was written since.
    console.commands.run_screen_command(ScreenCommand::Home);
    write_empty_lines(writer, empty_lines_before_results);
    write_result_line(writer, "  Distance km =  ", route.distance_km, 8);
    write_result_line(writer, "           m  =  ", route.distance_m, 15);
    write_result_line(writer, "           mi =  ", route.distance_mi, 8);
    write_result_line(writer, "           ft =  ", route.distance_ft, 15);
    write_empty_lines(writer, 1);
    write_result_line(writer, "  Bearing deg =  ", route.bearing_deg, 8);
}

void show_window_too_small(ConsoleWriter& writer, int columns, int rows) {
    std::string text{window_too_small_start};
    text += size_text(columns, rows);
    text += window_too_small_middle;
    text += size_text(screen_columns, screen_rows);
    text += window_too_small_end;
    writer.write_text_line(text);
}

void show_menu_prompt(ConsoleWriter& writer) {
    // The first character of a record is its control character, so a blank goes in front to keep
    // the E of ENTER visible.
    std::string record(1, ' ');
    record += menu_prompt;
    writer.write_record(record);
}

void show_field_prompt(ConsoleWriter& writer, FieldId field) {
    writer.write_text_line(layout_of(field).prompt);
}

void redraw_field_line(Console& console, FieldId field, const GeoFix& fix) {
    console.commands.run_screen_command(ScreenCommand::Home);
    write_empty_lines(console.writer, layout_of(field).empty_lines_after_home);
    write_field_line(console.writer, field, fix);
}

}  // namespace korvale
