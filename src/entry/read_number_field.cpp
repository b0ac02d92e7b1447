#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "entry/entry.h"

namespace korvale {
namespace {

// Where the reader stands in a number such as "-12.5E+3".
enum class NumberState { Lead, IntegerDigits, Fraction, Exponent, ExponentDigits };

// The parts of a number as they were taken, before any conversion.
struct NumberParts {
    bool negative = false;
    bool has_point = false;
    std::string integer_digits;  // the lead zeros are not among them
    std::string fraction_digits;
    char exponent_sign = '+';
    std::string exponent_digits;

    bool has_nonzero_digit() const {
        return !integer_digits.empty() ||
               fraction_digits.find_first_not_of('0') != std::string::npos;
    }
};

// INF and NAN have three letters, and a word must fill the rest of the field.
constexpr std::size_t word_length = 3;

InvalidCharacter invalid_character(char c) {
    return InvalidCharacter(static_cast<unsigned char>(c));
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool is_exponent_letter(char c) {
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return upper == 'E' || upper == 'D' || upper == 'Q';
}

bool is_word_start(char c) {
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return upper == 'I' || upper == 'N';
}

bool equals_ignoring_case(std::string_view text, std::string_view word) {
    if (text.size() != word.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != word[i]) return false;
    return true;
}

// INF or NAN, which must fill the rest of the field exactly.
double read_word(std::string_view rest, bool negative) {
    if (equals_ignoring_case(rest, "INF"))
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    if (equals_ignoring_case(rest, "NAN")) return std::numeric_limits<double>::quiet_NaN();
    throw invalid_character(rest.front());
}

// The digits as decimal text: without a point of its own the last
// `implied_decimals` integer digits become the fraction.
std::string mantissa_text(const NumberParts& parts, int implied_decimals) {
    if (parts.has_point) return parts.integer_digits + "." + parts.fraction_digits;
    const auto decimals = static_cast<std::size_t>(implied_decimals);
    std::string digits = parts.integer_digits;
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    digits.insert(digits.size() - decimals, 1, '.');
    return digits;
}

// The exponent's value, its size held at `bound` where it is larger, so that
// an exponent of any number of digits is counted without overflow.
long long exponent_value(const NumberParts& parts, long long bound) {
    long long value = 0;
    for (char digit : parts.exponent_digits) value = std::min(value * 10 + (digit - '0'), bound);
    return parts.exponent_sign == '-' ? -value : value;
}

// Whether a number outside the range of doubles is too large rather than too
// small: the power of ten of the whole number, its leading digit's power in
// the mantissa plus the exponent, is above 0 or not. Whatever the field's
// length, an exponent held one past the size of the mantissa's power still
// puts the whole on the side of 0 that the full exponent puts it.
bool is_too_large(const std::string& mantissa, const NumberParts& parts) {
    const auto point = static_cast<long long>(mantissa.find('.'));
    const auto first = static_cast<long long>(mantissa.find_first_not_of("0."));
    const long long leading_power = first < point ? point - first - 1 : point - first;
    const long long bound = std::abs(leading_power) + 1;
    return leading_power + exponent_value(parts, bound) > 0;
}

// The nearest double to the number the parts spell; the sign applies last.
double to_double(const NumberParts& parts, int implied_decimals) {
    if (!parts.has_nonzero_digit()) return 0.0;
    const std::string mantissa = mantissa_text(parts, implied_decimals);
    std::string text = mantissa;
    if (!parts.exponent_digits.empty())
        text += std::string("e") + parts.exponent_sign + parts.exponent_digits;
    double magnitude = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range)
        magnitude = is_too_large(mantissa, parts) ? std::numeric_limits<double>::infinity() : 0.0;
    return parts.negative ? -magnitude : magnitude;
}

// Blanks, plus signs and zeros before the first digit carry nothing.
NumberState after_lead(char c, NumberParts& parts) {
    if (c == ' ' || c == '+' || c == '0') return NumberState::Lead;
    if (c == '-') {
        parts.negative = true;
        return NumberState::Lead;
    }
    if (c == '.') {
        parts.has_point = true;
        return NumberState::Fraction;
    }
    if (is_digit(c)) {
        parts.integer_digits += c;
        return NumberState::IntegerDigits;
    }
    if (is_exponent_letter(c)) return NumberState::Exponent;
    throw invalid_character(c);
}

// A sign right after the digits starts an exponent, as in "1+2".
NumberState after_mantissa(NumberState state, char c, NumberParts& parts) {
    const bool in_fraction = state == NumberState::Fraction;
    if (is_digit(c)) {
        (in_fraction ? parts.fraction_digits : parts.integer_digits) += c;
        return state;
    }
    if (c == '.' && !in_fraction) {
        parts.has_point = true;
        return NumberState::Fraction;
    }
    if (c == '+' || c == '-') {
        parts.exponent_sign = c;
        return NumberState::ExponentDigits;
    }
    if (is_exponent_letter(c)) return NumberState::Exponent;
    throw invalid_character(c);
}

NumberState after_exponent_letter(char c, NumberParts& parts) {
    if (c == '+' || c == '-')
        parts.exponent_sign = c;
    else if (is_digit(c))
        parts.exponent_digits += c;
    else
        throw invalid_character(c);
    return NumberState::ExponentDigits;
}

NumberState next_state(NumberState state, char c, NumberParts& parts) {
    switch (state) {
        case NumberState::Lead: return after_lead(c, parts);
        case NumberState::IntegerDigits:
        case NumberState::Fraction: return after_mantissa(state, c, parts);
        case NumberState::Exponent: return after_exponent_letter(c, parts);
        case NumberState::ExponentDigits:
            if (!is_digit(c)) throw invalid_character(c);
            parts.exponent_digits += c;
            return state;
    }
    throw invalid_character(c);
}

}  // namespace

InvalidCharacter::InvalidCharacter(unsigned char character)
    : FatalError(std::string("invalid decimal character ") +
                     (character >= 32 && character <= 126
                          ? std::string("'") + static_cast<char>(character) + "'"
                          : "of code " + std::to_string(character)) +
                     " found in the answer",
                 invalid_character_status),
      character_(character) {}

double read_number_field(std::span<const char> text, std::size_t first_column, std::size_t width,
                         int implied_decimals) {
    const std::string_view field(text.data() + first_column - 1, width);
    NumberParts parts;
    NumberState state = NumberState::Lead;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (state == NumberState::Lead && is_word_start(c) && field.size() - i >= word_length)
            return read_word(field.substr(i), parts.negative);
        state = next_state(state, c, parts);
    }
    return to_double(parts, implied_decimals);
}

}  // namespace korvale
