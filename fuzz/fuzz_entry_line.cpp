// One coordinate entry, enter_field, with the fuzzer's bytes as what is typed
// at the prompt; the first byte picks the field (1 to 4). Every coordinate
// holds a known value beforehand.
//
// Properties:
// - Only InvalidCharacter and InputEnded are thrown; InputEnded only when
//   nothing at all is typed.
// - The entry runs "clrcmd", then writes its prompt, then reads.
// - Blank exactly when the squeezed answer is empty; Rejected when its
//   length is neither 8 nor 9. Neither stores anything nor writes after the
//   answer is read.
// - An answer of 8 or 9 characters with a character that no number can hold
//   (anything but digits, signs, the point, E D Q, and the letters of INF and
//   NAN) throws InvalidCharacter, naming one of the answer's characters; one
//   whose three column fields are plain decimals never does, and each part
//   read from a plain decimal field is the nearest double to its text.
// - Accepted exactly when the three parts read are in range (degrees 10 to
//   90 or 180, minutes and seconds 0 to 59.900001525878906); then the decimal
//   degrees are ((d*3600 + m*60) + s) * 0.0002777777777777778 and the field
//   line is redrawn after "home" and the field's count of empty lines. Rejected
//   by range leaves the decimal degrees as they were.
// - The other three coordinates never change.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/dialogue_state.h"
#include "entry/entry.h"
#include "fuzz_support.h"
#include "screen/console.h"
#include "screen/format_fixed.h"
#include "screen/screen.h"

namespace {

using korvale::EntryOutcome;
using korvale::FieldId;
using korvale::GeoFix;
using korvale::ScreenCommand;
using korvale::fuzz::require;

// Everything the entry does on the console, in order.
struct Event {
    enum Kind { Command, Write, Read } kind;
    ScreenCommand command = ScreenCommand::Home;
    std::string bytes;
};

class RecordingConsole : public korvale::ConsoleInput,
                         public korvale::ConsoleOutput,
                         public korvale::ScreenCommandRunner {
public:
    explicit RecordingConsole(std::span<const std::uint8_t> typed) : input_(typed) {}

    std::optional<unsigned char> read_byte() override {
        if (events.empty() || events.back().kind != Event::Read)
            events.push_back({Event::Read, ScreenCommand::Home, {}});
        return input_.read_byte();
    }
    void write(std::string_view bytes) override {
        events.push_back({Event::Write, ScreenCommand::Home, std::string(bytes)});
    }
    void run_screen_command(ScreenCommand command) override {
        events.push_back({Event::Command, command, {}});
    }

    std::vector<Event> events;

private:
    korvale::fuzz::ByteInput input_;
};

struct FieldFacts {
    std::size_t width;
    double degrees_upper;
    std::string_view prompt;
    std::size_t empty_lines_after_home;
};

constexpr std::array<FieldFacts, 4> field_facts{{
    {12, 90.0, "Enter FROM Latitude <ddmmss.s>: ", 4},
    {9, 180.0, "Enter FROM Longitude <ddmmss.s>: ", 6},
    {9, 90.0, "Enter TO Latitude <ddmmss.s>: ", 9},
    {9, 180.0, "Enter TO Longitude <ddmmss.s>: ", 11},
}};

constexpr GeoFix known_fix{40.0, 26.0, 46.3, 40.446194444444444};
constexpr double minutes_seconds_upper = 59.900001525878906;
constexpr double hours_per_second = 0.0002777777777777778;

bool same_fix(const GeoFix& a, const GeoFix& b) {
    return a.degrees == b.degrees && a.minutes == b.minutes && a.seconds == b.seconds &&
           a.decimal_degrees == b.decimal_degrees;
}

// The answer squeezed as strip must leave it: the typed line cut to the
// field's width, and the characters of codes 33 to 254 of its used part when
// that is 2 characters or more.
std::string squeezed_answer(std::span<const std::uint8_t> typed, std::size_t width) {
    const auto line_end = std::find(typed.begin(), typed.end(), '\n');
    std::string field(typed.begin(), line_end);
    field.resize(width, ' ');
    const std::size_t last = field.find_last_not_of(' ');
    const std::size_t used = last == std::string::npos ? 0 : last + 1;
    if (used <= 1) return field.substr(0, used);
    std::string kept;
    for (std::size_t i = 0; i < used; ++i) {
        const auto code = static_cast<unsigned char>(field[i]);
        if (code >= 33 && code <= 254) kept.push_back(field[i]);
    }
    return kept;
}

struct Column {
    std::size_t first, width;
    int implied_decimals;
};

std::array<Column, 3> columns_of(std::size_t length) {
    if (length == 8) return {{{0, 2, 0}, {2, 2, 0}, {4, 4, 1}}};
    return {{{0, 3, 0}, {3, 2, 0}, {5, 4, 1}}};
}

bool outside_number_alphabet(char c) {
    return std::string_view("0123456789+-.EeDdQqIiNnFfAa").find(c) == std::string_view::npos;
}

// The value of a field that is an optional sign, digits and at most one
// point, converted by the C library; nullopt for any other field.
std::optional<double> plain_decimal_value(std::string_view field, int implied_decimals) {
    std::string sign;
    if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
        sign = field.front();
        field.remove_prefix(1);
    }
    if (std::count(field.begin(), field.end(), '.') > 1) return std::nullopt;
    if (field.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    if (field.find_first_of("123456789") == std::string_view::npos) return 0.0;
    std::string text(field);
    if (text.find('.') == std::string::npos) {
        const auto decimals = static_cast<std::size_t>(implied_decimals);
        text.insert(0, decimals + 1, '0');
        text.insert(text.size() - decimals, ".");
    }
    return std::strtod((sign + text).c_str(), nullptr);
}

bool same_double(double a, double b) {
    return a == b && std::signbit(a) == std::signbit(b);
}

bool in_range(const GeoFix& fix, double degrees_upper) {
    const auto within = [](double v, double lower, double upper) {
        return v >= lower && v <= upper;
    };
    return within(fix.degrees, 10.0, degrees_upper) &&
           within(fix.minutes, 0.0, minutes_seconds_upper) &&
           within(fix.seconds, 0.0, minutes_seconds_upper);
}

void check_start(const std::vector<Event>& events, const FieldFacts& facts) {
    require(events.size() >= 3, "clrcmd, the prompt and a read");
    require(events[0].kind == Event::Command && events[0].command == ScreenCommand::ClrCmd,
            "the entry starts with clrcmd");
    require(events[1].kind == Event::Write && events[1].bytes == "\r" + std::string(facts.prompt),
            "the prompt follows clrcmd");
    require(events[2].kind == Event::Read, "the answer is read after the prompt");
}

void check_redraw(const std::vector<Event>& events, const FieldFacts& facts, const GeoFix& fix) {
    const std::size_t after_read = 3;
    require(events.size() == after_read + 1 + facts.empty_lines_after_home + 1,
            "home, the empty lines and the field line follow an accepted answer");
    require(events[after_read].kind == Event::Command &&
                events[after_read].command == ScreenCommand::Home,
            "the redraw starts with home");
    for (std::size_t i = 0; i < facts.empty_lines_after_home; ++i)
        require(events[after_read + 1 + i].bytes == "\n",
                "empty lines bring the redraw to its row");
    const std::string numbers = korvale::format_fixed(fix.degrees, 4, 0) +
                                korvale::format_fixed(fix.minutes, 3, 0) +
                                korvale::format_fixed(fix.seconds, 4, 1);
    const std::string& line = events.back().bytes;
    require(line.size() > numbers.size() && line.front() == '\n' &&
                line.compare(line.size() - numbers.size(), numbers.size(), numbers) == 0,
            "the redrawn line ends with the new degrees, minutes and seconds");
}

void check_parts(const std::string& answer, const GeoFix& fix) {
    const auto columns = columns_of(answer.size());
    const std::array<double, 3> parts{fix.degrees, fix.minutes, fix.seconds};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const std::string_view field =
            std::string_view(answer).substr(columns[i].first, columns[i].width);
        if (const auto value = plain_decimal_value(field, columns[i].implied_decimals))
            require(same_double(parts[i], *value),
                    "a plain decimal field reads as its nearest double");
    }
}

bool all_plain_decimals(const std::string& answer) {
    for (const Column& column : columns_of(answer.size())) {
        const std::string_view field = std::string_view(answer).substr(column.first, column.width);
        if (!plain_decimal_value(field, column.implied_decimals)) return false;
    }
    return true;
}

void check_entry(FieldId field, std::span<const std::uint8_t> typed) {
    const FieldFacts& facts = field_facts[static_cast<std::size_t>(field) - 1];
    korvale::DialogueState state;
    state.fixes.by_field.fill(known_fix);
    RecordingConsole console_io(typed);
    korvale::ConsoleWriter writer(console_io);
    korvale::Console console{console_io, writer, console_io};

    const std::string answer = squeezed_answer(typed, facts.width);
    const bool checked_length = answer.size() == 8 || answer.size() == 9;
    EntryOutcome outcome;
    try {
        outcome = korvale::enter_field(state, field, console);
    } catch (const korvale::InputEnded&) {
        require(typed.empty(), "InputEnded only when nothing is typed");
        return;
    } catch (const korvale::InvalidCharacter& error) {
        require(checked_length, "InvalidCharacter only for an answer of 8 or 9 characters");
        require(answer.find(static_cast<char>(error.character())) != std::string::npos,
                "InvalidCharacter names a character of the answer");
        require(!all_plain_decimals(answer), "plain decimal fields never throw");
        return;
    }
    require(!typed.empty(), "an empty input throws InputEnded");
    check_start(console_io.events, facts);

    for (const FieldId other : korvale::coordinate_fields)
        if (other != field)
            require(same_fix(state.fixes[other], known_fix), "other coordinates stay");

    const GeoFix& fix = state.fixes[field];
    if (!checked_length) {
        require(outcome == (answer.empty() ? EntryOutcome::Blank : EntryOutcome::Rejected),
                "Blank exactly for an empty answer, Rejected for a wrong length");
        require(same_fix(fix, known_fix), "a blank or wrong-length answer stores nothing");
        require(console_io.events.size() == 3,
                "nothing is written after a blank or wrong-length answer");
        return;
    }
    require(std::none_of(answer.begin(), answer.end(), outside_number_alphabet),
            "a character outside every number throws InvalidCharacter");
    check_parts(answer, fix);
    if (!in_range(fix, facts.degrees_upper)) {
        require(outcome == EntryOutcome::Rejected, "parts out of range are rejected");
        require(fix.decimal_degrees == known_fix.decimal_degrees,
                "a rejected entry keeps the decimal degrees");
        require(console_io.events.size() == 3, "nothing is written after a rejected answer");
        return;
    }
    require(outcome == EntryOutcome::Accepted, "parts in range are accepted");
    const double expected =
        ((fix.degrees * 3600.0 + fix.minutes * 60.0) + fix.seconds) * hours_per_second;
    require(fix.decimal_degrees == expected, "decimal degrees by the stated order of operations");
    check_redraw(console_io.events, facts, fix);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto field = static_cast<FieldId>(data[0] % 4 + 1);
    check_entry(field, std::span<const std::uint8_t>(data + 1, size - 1));
    return 0;
}
