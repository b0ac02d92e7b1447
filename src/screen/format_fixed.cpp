#include "screen/format_fixed.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace korvale {
namespace {

// A double carries no more than this many significant digits on the screen;
// digit positions past them are written as "0".
constexpr int significant_digits = 16;
constexpr int mantissa_bits = 53;

// The decimal digits of a non-negative finite magnitude, split at the point.
struct Digits {
    std::string text;  // every digit, integer part first, no point
    int point = 0;     // how many of them stand before the point
};

// The exact decimal expansion of `magnitude`, with at least `decimals` + 1
// digits after the point. A double with e binary digits after its point has
// exactly e decimal digits after it, so asking for that many loses nothing.
Digits exact_digits(double magnitude, int decimals) {
    int exponent = 0;
    std::frexp(magnitude, &exponent);
    const int precision = std::max(decimals + 1, mantissa_bits - exponent);
    std::string buffer(400 + static_cast<std::size_t>(precision), '\0');
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude,
                                      std::chars_format::fixed, precision);
    buffer.resize(static_cast<std::size_t>(result.ptr - buffer.data()));
    const std::size_t point = buffer.find('.');
    Digits digits;
    digits.point = static_cast<int>(point);
    digits.text = buffer.erase(point, 1);
    return digits;
}

// Keeps the first `keep` digits, rounding half away from zero on the next
// digit (the expansion is exact, so a 5 there means at least halfway), and
// writes every later digit as "0".
void round_digits(Digits& digits, int keep) {
    if (keep < 0) {
        digits.text.assign(digits.text.size(), '0');
        return;
    }
    const bool round_up = digits.text[static_cast<std::size_t>(keep)] >= '5';
    std::fill(digits.text.begin() + keep, digits.text.end(), '0');
    if (!round_up) return;
    for (int i = keep - 1; i >= 0; --i) {
        char& digit = digits.text[static_cast<std::size_t>(i)];
        if (digit != '9') {
            ++digit;
            return;
        }
        digit = '0';
    }
    digits.text.insert(digits.text.begin(), '1');
    ++digits.point;
}

// The magnitude rounded to `decimals` places and to at most 16 significant
// digits; returns the integer digits (empty below 1) and the decimals.
struct Rounded {
    std::string integer;
    std::string fraction;
    bool is_zero() const {
        return integer.empty() && fraction.find_first_not_of('0') == std::string::npos;
    }
};

Rounded round_magnitude(double magnitude, int decimals) {
    Digits digits = exact_digits(magnitude, decimals);
    const std::size_t nonzero = digits.text.find_first_not_of('0');
    const auto first_significant =
        static_cast<int>(nonzero == std::string::npos ? digits.text.size() : nonzero);
    const int keep = std::min(digits.point + decimals, first_significant + significant_digits);
    round_digits(digits, keep);
    const std::string integer = digits.text.substr(0, static_cast<std::size_t>(digits.point));
    const std::size_t lead = integer.find_first_not_of('0');
    Rounded rounded;
    rounded.integer = lead == std::string::npos ? "" : integer.substr(lead);
    rounded.fraction = digits.text.substr(static_cast<std::size_t>(digits.point),
                                          static_cast<std::size_t>(decimals));
    return rounded;
}

std::string asterisks(int width) {
    return std::string(static_cast<std::size_t>(width), '*');
}

// Right-aligns `body` in `width`, or asterisks when it does not fit.
std::string right_aligned(const std::string& body, int width) {
    const auto size = static_cast<int>(body.size());
    if (width < size) return asterisks(width);
    return std::string(static_cast<std::size_t>(width - size), ' ') + body;
}

// Below 1 a "0" stands before the point only when the width leaves room.
std::string below_one(const std::string& sign, const std::string& fraction, int width) {
    const std::string bare = sign + "." + fraction;
    if (width <= static_cast<int>(bare.size())) return right_aligned(bare, width);
    return right_aligned(sign + "0." + fraction, width);
}

}  // namespace

std::string format_fixed(double value, int width, int decimals) {
    if (width < 0 || decimals < 0) return "";
    if (!std::isfinite(value)) return asterisks(width);
    const Rounded rounded = round_magnitude(std::fabs(value), decimals);
    if (rounded.is_zero()) return below_one("", rounded.fraction, width);
    const std::string sign = std::signbit(value) ? "-" : "";
    if (rounded.integer.empty()) return below_one(sign, rounded.fraction, width);
    return right_aligned(sign + rounded.integer + "." + rounded.fraction, width);
}

}  // namespace korvale
