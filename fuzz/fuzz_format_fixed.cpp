// format_fixed on any double (8 bytes), with a width of 0 to 40 and 0 to 20
// decimals taken from the next two bytes.
//
// Properties:
// - The field has exactly `width` characters; a NaN or an infinity gives
//   `width` asterisks.
// - The value laid out in a field wide enough for any double is blanks, then
//   an optional "-", the integer digits without leading zeros (a lone "0"
//   below 1), ".", and exactly `decimals` digits.
// - In any width that fits it the field is that text right-aligned; one
//   character narrower, a value below 1 drops its "0" before the point; any
//   narrower width gives asterisks.
// - The digits are the exact binary value rounded half away from zero at the
//   last decimal, or at the 16th significant digit when that comes first:
//   they are a multiple of that unit and lie within half of it of the exact
//   value, a tie going to the larger magnitude. The exact value is taken
//   from the C library's printf, which prints every digit of a double.
// - A "-" is shown exactly for a negative value that does not round to zero.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "screen/format_fixed.h"

namespace {

using korvale::fuzz::require;

constexpr int width_choices = 41;
constexpr int decimals_choices = 21;
// Wider than the longest field: 309 integer digits, sign, point, 20 decimals.
constexpr int any_width = 400;
// A double has at most 1074 binary, and so decimal, digits after its point.
constexpr int exact_decimals = 1100;
constexpr int significant_digits = 16;

bool all_of_char(const std::string& text, char c) {
    return std::all_of(text.begin(), text.end(), [c](char x) { return x == c; });
}

bool is_digits(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a field wide enough for any value: sign, integer, decimals.
struct Body {
    bool negative = false;
    std::string integer;
    std::string fraction;
    std::string text() const { return (negative ? "-" : "") + integer + "." + fraction; }
};

Body parse_body(const std::string& field, int decimals) {
    const std::size_t start = field.find_first_not_of(' ');
    require(start != std::string::npos, "a wide field holds a number");
    std::string text = field.substr(start);
    Body body;
    body.negative = text.front() == '-';
    if (body.negative) text.erase(0, 1);
    const std::size_t point = text.find('.');
    require(point != std::string::npos, "the number has a point");
    body.integer = text.substr(0, point);
    body.fraction = text.substr(point + 1);
    require(!body.integer.empty() && is_digits(body.integer) && is_digits(body.fraction),
            "digits around the point");
    require(body.integer == "0" || body.integer.front() != '0',
            "no leading zeros, a lone 0 below 1");
    require(body.fraction.size() == static_cast<std::size_t>(decimals),
            "exactly `decimals` decimals");
    return body;
}

std::string expected_field(const Body& body, int width) {
    const std::string text = body.text();
    const auto size = static_cast<int>(text.size());
    if (width >= size) return std::string(static_cast<std::size_t>(width - size), ' ') + text;
    if (width == size - 1 && body.integer == "0")
        return (body.negative ? "-." : ".") + body.fraction;
    return std::string(static_cast<std::size_t>(width), '*');
}

// Decimal digit strings of equal length, the same place for each index.
std::string difference(const std::string& a, const std::string& b) {
    const std::string& big = a >= b ? a : b;
    const std::string& small = a >= b ? b : a;
    std::string result(big.size(), '0');
    int borrow = 0;
    for (std::size_t i = big.size(); i-- > 0;) {
        int digit = (big[i] - '0') - (small[i] - '0') - borrow;
        borrow = digit < 0;
        if (borrow) digit += 10;
        result[i] = static_cast<char>('0' + digit);
    }
    return result;
}

// The exact magnitude and the rounded one, aligned: `integer_places` digits
// before the point, exact_decimals after it.
struct Aligned {
    std::string exact, rounded;
    int integer_places = 0;
    int index_of_place(int place) const { return integer_places - 1 - place; }
};

Aligned align(double magnitude, const Body& body) {
    std::string exact(any_width + exact_decimals, '\0');
    const int length = std::snprintf(exact.data(), exact.size(), "%.*f", exact_decimals, magnitude);
    exact.resize(static_cast<std::size_t>(length));
    const std::size_t point = exact.find('.');
    std::string exact_integer = exact.substr(0, point);
    const std::string exact_fraction = exact.substr(point + 1);

    Aligned aligned;
    aligned.integer_places =
        static_cast<int>(std::max(exact_integer.size(), body.integer.size()) + 1);
    const auto pad = [&](const std::string& integer, const std::string& fraction) {
        std::string digits(static_cast<std::size_t>(aligned.integer_places) - integer.size(), '0');
        digits += integer + fraction;
        digits.resize(static_cast<std::size_t>(aligned.integer_places + exact_decimals), '0');
        return digits;
    };
    aligned.exact = pad(exact_integer, exact_fraction);
    aligned.rounded = pad(body.integer, body.fraction);
    return aligned;
}

void check_rounding(double value, int decimals, const Body& body) {
    const Aligned aligned = align(std::fabs(value), body);
    const std::size_t first = aligned.exact.find_first_not_of('0');
    const bool rounded_zero = aligned.rounded.find_first_not_of('0') == std::string::npos;
    require(body.negative == (std::signbit(value) && !rounded_zero),
            "a sign only for a negative non-zero");
    if (first == std::string::npos) {
        require(rounded_zero, "zero stays zero");
        return;
    }
    const int leading_place = aligned.integer_places - 1 - static_cast<int>(first);
    const int unit_place = std::max(-decimals, leading_place - (significant_digits - 1));
    const auto unit_index = static_cast<std::size_t>(aligned.index_of_place(unit_place));
    require(aligned.rounded.find_first_not_of('0', unit_index + 1) == std::string::npos,
            "digits past the rounding place are 0");

    std::string half(aligned.exact.size(), '0');
    half[unit_index + 1] = '5';
    const std::string error = difference(aligned.exact, aligned.rounded);
    require(error <= half, "within half a unit of the exact value");
    if (error == half) require(aligned.rounded > aligned.exact, "a tie rounds away from zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value;
    if (size < sizeof value + 2) return 0;
    std::memcpy(&value, data, sizeof value);
    const int width = data[sizeof value] % width_choices;
    const int decimals = data[sizeof value + 1] % decimals_choices;

    const std::string field = korvale::format_fixed(value, width, decimals);
    require(field.size() == static_cast<std::size_t>(width), "exactly `width` characters");
    if (!std::isfinite(value)) {
        require(all_of_char(field, '*'), "NaN and infinity give asterisks");
        return 0;
    }
    const Body body = parse_body(korvale::format_fixed(value, any_width, decimals), decimals);
    require(field == expected_field(body, width),
            "right-aligned when it fits, asterisks otherwise");
    check_rounding(value, decimals, body);
    return 0;
}
