/*
 * Takes one answer for a coordinate from prompt to stored value. The answer is squeezed of blanks,
 * its remaining length picks the column layout, and the three parts are read, range-checked and
 * only then turned into decimal degrees. A blank or rejected answer therefore leaves
 * decimal_degrees, which recompute_if_due reads, as it was.
 */
#include <array>
#include <cmath>

#include "entry/entry.h"

namespace korvale {
namespace {

// What differs between the four coordinate fields.
struct FieldEntrySpec {
    std::size_t width;     // characters taken from the typed line
    double degrees_upper;  // latitudes to 90, longitudes to 180
};

// In FieldId order, since enter_field indexes it with the field's number less one; FieldId::menu
// has no entry and must not be passed.
constexpr std::array<FieldEntrySpec, 4> field_entry_specs{{
    {12, 90.0},
    {9, 180.0},
    {9, 90.0},
    {9, 180.0},
}};

constexpr double degrees_lower = 10.0;
constexpr double minutes_seconds_lower = 0.0;
// The single-precision 59.9 widened to double, so a typed 59.9 passes.
constexpr double minutes_seconds_upper = 59.900001525878906;
// The double nearest 1/3600, used as a multiplier.
constexpr double hours_per_second = 0.0002777777777777778;

// Where degrees, minutes and seconds stand in a squeezed answer.
struct ColumnLayout {
    std::size_t degrees_first, degrees_width;
    std::size_t minutes_first, minutes_width;
    std::size_t seconds_first, seconds_width;
};
constexpr ColumnLayout eight_character_layout{1, 2, 3, 2, 5, 4};  // ddmmss.s
constexpr ColumnLayout nine_character_layout{1, 3, 4, 2, 6, 4};   // dddmmss.s
// The digits 0155 without a point read as 15.5 seconds; 15.5 typed with its point is taken as it
// stands.
constexpr int seconds_implied_decimals = 1;

// A NaN compares as below every lower bound.
bool within(double value, double lower, double upper) {
    return value >= lower && !(value > upper);
}

bool in_range(const GeoFix& fix, double degrees_upper) {
    return within(fix.degrees, degrees_lower, degrees_upper) &&
           within(fix.minutes, minutes_seconds_lower, minutes_seconds_upper) &&
           within(fix.seconds, minutes_seconds_lower, minutes_seconds_upper);
}

void read_parts(std::span<const char> text, const ColumnLayout& layout, GeoFix& fix) {
    fix.degrees = read_number_field(text, layout.degrees_first, layout.degrees_width, 0);
    fix.minutes = read_number_field(text, layout.minutes_first, layout.minutes_width, 0);
    fix.seconds = read_number_field(text, layout.seconds_first, layout.seconds_width,
                                    seconds_implied_decimals);
}

double decimal_degrees_of(const GeoFix& fix) {
    // Summed in seconds and scaled once: 52, 30 and 15.5 give 189015.5, about 52.5043 degrees.
    return ((fix.degrees * 3600.0 + fix.minutes * 60.0) + fix.seconds) * hours_per_second;
}

}  // namespace

EntryOutcome enter_field(DialogueState& state, FieldId field, Console& console) {
    const FieldEntrySpec& spec = field_entry_specs[static_cast<std::size_t>(field) - 1];
    console.commands.run_screen_command(ScreenCommand::ClrCmd);
    show_field_prompt(console.writer, field);

    const std::string typed = read_text_field(console.input, spec.width, answer_length);
    std::copy(typed.begin(), typed.end(), state.answer_text.begin());
    strip(state.answer_text);
    const std::size_t length = trimmed_length(state.answer_text);
    if (length == 0) return EntryOutcome::Blank;
    // Counted after the squeeze: 52 30 15.5 is ten characters as typed but eight here, 523015.5,
    // and takes the shorter layout.
    if (length != 8 && length != 9) return EntryOutcome::Rejected;

    GeoFix& fix = state.fixes[field];
    // A character no number can hold throws InvalidCharacter, which run_dialogue does not catch:
    // the run ends instead of asking again.
    read_parts(state.answer_text, length == 8 ? eight_character_layout : nine_character_layout,
               fix);
    if (!in_range(fix, spec.degrees_upper)) return EntryOutcome::Rejected;
    fix.decimal_degrees = decimal_degrees_of(fix);
    redraw_field_line(console, field, fix);
    return EntryOutcome::Accepted;
}

}  // namespace korvale
