// read_number_field on a field of up to 40 of the fuzzer's bytes, with 0 to
// 3 implied decimals taken from the first byte. The field is the whole of an
// exactly sized buffer, so AddressSanitizer sees any read past its end.
//
// Properties, checked against a reading of the same number grammar by
// regular expressions and the C library's strtod:
// - InvalidCharacter is thrown exactly when the field is not a number, and
//   names one of the field's characters.
// - A number is: leading blanks, signs and zeros (any "-" among them makes it
//   negative); then digits with at most one point, or a point and digits;
//   then an exponent, either E, D or Q in either case with an optional sign,
//   or, after a digit or point, a bare sign; the exponent's digits may be
//   missing (exponent 0). INF and NAN in either case may stand alone after
//   the lead.
// - Its value is the nearest double to the digits (the last implied decimals
//   of them form the fraction when there is no point) times ten to the
//   exponent, with the sign applied last; a mantissa without a nonzero digit
//   reads as positive zero; INF is plus or minus infinity by the sign, NAN a
//   NaN.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <span>
#include <string>

#include "entry/entry.h"
#include "fuzz_support.h"

namespace {

using korvale::fuzz::require;

constexpr std::size_t max_width = 40;

const std::regex number_pattern(
    "[ +0-]*"
    "(?:([1-9][0-9]*)(?:(\\.)([0-9]*))?|(\\.)([0-9]*))"
    "(?:[EDQedq]([+-]?)([0-9]*)|([+-])([0-9]*))?");
const std::regex exponent_only_pattern("[ +0-]*(?:[EDQedq][+-]?[0-9]*)?");
const std::regex infinity_pattern("[ +0-]*[Ii][Nn][Ff]");
const std::regex nan_pattern("[ +0-]*[Nn][Aa][Nn]");

bool lead_is_negative(const std::string& field) {
    const std::size_t end = field.find_first_not_of(" +0-");
    return field.substr(0, end).find('-') != std::string::npos;
}

std::string decimal_text(const std::smatch& match, int implied_decimals) {
    if (match[2].matched) return match[1].str() + "." + match[3].str();
    if (match[4].matched) return "." + match[5].str();
    std::string digits = match[1].str();
    const auto decimals = static_cast<std::size_t>(implied_decimals);
    digits.insert(0, decimals + 1, '0');
    digits.insert(digits.size() - decimals, ".");
    return digits;
}

std::string exponent_text(const std::smatch& match) {
    if (match[7].matched) return "e" + match[6].str() + "0" + match[7].str();
    if (match[9].matched) return "e" + match[8].str() + "0" + match[9].str();
    return "";
}

// The value the field must read as, or nullopt when it is not a number.
// A NaN is returned as a NaN.
std::optional<double> expected_value(const std::string& field, int implied_decimals) {
    const bool negative = lead_is_negative(field);
    constexpr double infinity = std::numeric_limits<double>::infinity();
    if (std::regex_match(field, infinity_pattern)) return negative ? -infinity : infinity;
    if (std::regex_match(field, nan_pattern)) return std::numeric_limits<double>::quiet_NaN();
    if (std::regex_match(field, exponent_only_pattern)) return 0.0;
    std::smatch match;
    if (!std::regex_match(field, match, number_pattern)) return std::nullopt;
    const std::string mantissa = decimal_text(match, implied_decimals);
    if (mantissa.find_first_of("123456789") == std::string::npos) return 0.0;
    const std::string text = (negative ? "-" : "") + mantissa + exponent_text(match);
    return std::strtod(text.c_str(), nullptr);
}

bool same_double(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int implied_decimals = data[0] % 4;
    const std::size_t width = std::min(size - 1, max_width);
    const std::string field(reinterpret_cast<const char*>(data + 1), width);
    const auto buffer = std::make_unique<char[]>(width);
    std::copy(field.begin(), field.end(), buffer.get());

    const std::optional<double> expected = expected_value(field, implied_decimals);
    double value = 0.0;
    try {
        value = korvale::read_number_field(std::span<const char>(buffer.get(), width), 1, width,
                                           implied_decimals);
    } catch (const korvale::InvalidCharacter& error) {
        require(!expected, "InvalidCharacter only for a field that is not a number");
        require(field.find(static_cast<char>(error.character())) != std::string::npos,
                "InvalidCharacter names a character of the field");
        return 0;
    }
    require(expected.has_value(), "a field that is not a number throws InvalidCharacter");
    require(same_double(value, *expected), "the number reads as the nearest double to its text");
    return 0;
}
