// format_fixed against a reference that shares nothing with it: the double is
// taken apart into an integer mantissa and a power of two, and the rounded
// number of units is computed with exact integer arithmetic, never through
// decimal digit strings.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "screen/format_fixed.h"

namespace korvale {
namespace {

// A non-negative integer of up to 40 limbs of 32 bits, least significant
// first: room for any double times 2 * 10^20.
class Natural {
public:
    explicit Natural(std::uint64_t value = 0) {
        for (; value != 0; value >>= 32) limbs_[size_++] = static_cast<std::uint32_t>(value);
    }

    void multiply(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < size_; ++i) {
            const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
            limbs_[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) push(static_cast<std::uint32_t>(carry));
        trim();
    }

    // Divides in place, rounding down.
    void divide(std::uint32_t divisor) {
        std::uint64_t remainder = 0;
        for (std::size_t i = size_; i-- > 0;) {
            const std::uint64_t current = (remainder << 32) | limbs_[i];
            limbs_[i] = static_cast<std::uint32_t>(current / divisor);
            remainder = current % divisor;
        }
        trim();
    }

    void shift_left(int bits) {
        if (size_ == 0) return;
        const int part = bits % 32;
        if (part != 0) multiply(std::uint32_t{1} << part);
        const auto whole = static_cast<std::size_t>(bits / 32);
        if (whole == 0) return;
        if (size_ + whole > capacity) throw std::length_error("Natural is full");
        for (std::size_t i = size_; i-- > 0;) limbs_[i + whole] = limbs_[i];
        for (std::size_t i = 0; i < whole; ++i) limbs_[i] = 0;
        size_ += whole;
    }

    // Shifts in place, rounding down.
    void shift_right(int bits) {
        const auto whole = static_cast<std::size_t>(bits / 32);
        if (whole >= size_) {
            size_ = 0;
            return;
        }
        const int part = bits % 32;
        for (std::size_t i = 0; i + whole < size_; ++i) {
            const std::size_t from = i + whole;
            const std::uint64_t pair =
                (from + 1 < size_ ? std::uint64_t{limbs_[from + 1]} << 32 : 0) | limbs_[from];
            limbs_[i] = static_cast<std::uint32_t>(pair >> part);
        }
        size_ -= whole;
        trim();
    }

    void multiply_by_power_of_ten(int exponent) {
        for (; exponent >= 9; exponent -= 9) multiply(1'000'000'000);
        multiply(power_of_ten(exponent));
    }

    void divide_by_power_of_ten(int exponent) {
        for (; exponent >= 9; exponent -= 9) divide(1'000'000'000);
        divide(power_of_ten(exponent));
    }

    std::optional<std::uint64_t> small_value() const {
        if (size_ > 2) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = size_; i-- > 0;) value = (value << 32) | limbs_[i];
        return value;
    }

    friend bool operator<(const Natural& a, const Natural& b) {
        if (a.size_ != b.size_) return a.size_ < b.size_;
        for (std::size_t i = a.size_; i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i];
        return false;
    }

private:
    static constexpr std::size_t capacity = 40;

    static std::uint32_t power_of_ten(int exponent) {
        std::uint32_t power = 1;
        for (int i = 0; i < exponent; ++i) power *= 10;
        return power;
    }

    void push(std::uint32_t limb) {
        if (size_ == capacity) throw std::length_error("Natural is full");
        limbs_[size_++] = limb;
    }

    void trim() {
        while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
    }

    std::array<std::uint32_t, capacity> limbs_{};
    std::size_t size_ = 0;
};

// A positive finite magnitude as mantissa * 2^exponent, both integers; the
// mantissa has 53 bits.
struct Binary {
    std::uint64_t mantissa;
    int exponent;
};

Binary decompose(double magnitude) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);
    return {static_cast<std::uint64_t>(std::ldexp(fraction, 53)), exponent - 53};
}

int decimal_digit_count(Natural n) {
    int count = 0;
    for (; !n.small_value() || *n.small_value() >= 1'000'000'000; count += 9)
        n.divide(1'000'000'000);
    for (std::uint64_t rest = *n.small_value(); rest != 0; rest /= 10) ++count;
    return count;
}

// The power of ten of the leading digit: 10^p <= magnitude < 10^(p+1).
int leading_place(const Binary& b) {
    Natural scaled(b.mantissa);
    if (b.exponent >= 0) {
        scaled.shift_left(b.exponent);
        return decimal_digit_count(scaled) - 1;
    }
    Natural one(1);
    one.shift_left(-b.exponent);
    if (!(scaled < one)) {
        scaled.shift_right(-b.exponent);
        return decimal_digit_count(scaled) - 1;
    }
    int place = 0;
    while (scaled < one) {
        scaled.multiply(10);
        --place;
    }
    return place;
}

constexpr int significant_digits = 16;

// The magnitude rounded to the nearest multiple of 10^place, half away from
// zero, in units of 10^place: floor((floor(2 * m * 2^e / 10^place) + 1) / 2).
std::uint64_t rounded_units(const Binary& b, int place) {
    Natural twice(b.mantissa);
    twice.multiply_by_power_of_ten(std::max(-place, 0));
    if (b.exponent + 1 >= 0)
        twice.shift_left(b.exponent + 1);
    else
        twice.shift_right(-(b.exponent + 1));
    twice.divide_by_power_of_ten(std::max(place, 0));
    // At most 17 digits survive the rounding.
    const std::uint64_t halves = twice.small_value().value();
    return halves / 2 + halves % 2;
}

// The value rounded and written out in a field wide enough for it.
struct Reference {
    bool finite = false;
    std::string sign;      // "-" for a negative value that does not round to zero
    std::string integer;   // without leading zeros; empty below 1
    std::string fraction;  // exactly `decimals` digits
};

// Sets the digits of `units` * 10^place, place >= -decimals.
void write_digits(std::uint64_t units, int place, Reference& number) {
    std::string digits = std::to_string(units);
    if (place >= 0) {
        number.integer = digits + std::string(static_cast<std::size_t>(place), '0');
        return;
    }
    const auto after_point = static_cast<std::size_t>(-place);
    if (digits.size() <= after_point) digits.insert(0, after_point + 1 - digits.size(), '0');
    number.integer = digits.substr(0, digits.size() - after_point);
    if (number.integer == "0") number.integer.clear();
    number.fraction.replace(0, after_point, digits.substr(digits.size() - after_point));
}

Reference reference_number(double value, int decimals) {
    Reference number;
    number.finite = std::isfinite(value);
    number.fraction.assign(static_cast<std::size_t>(decimals), '0');
    const double magnitude = std::fabs(value);
    if (!number.finite || magnitude == 0.0) return number;
    const Binary b = decompose(magnitude);
    // Below 1 the 16th significant digit lies past the 16th decimal.
    const bool may_reach_sixteen = magnitude >= 1.0 || decimals > significant_digits;
    const int place = may_reach_sixteen
                          ? std::max(-decimals, leading_place(b) - (significant_digits - 1))
                          : -decimals;
    const std::uint64_t units = rounded_units(b, place);
    if (units == 0) return number;
    if (std::signbit(value)) number.sign = "-";
    write_digits(units, place, number);
    return number;
}

std::string blanks(int count) {
    return std::string(static_cast<std::size_t>(count), ' ');
}

std::string laid_out(const Reference& number, int width) {
    const std::string asterisks(static_cast<std::size_t>(width), '*');
    if (!number.finite) return asterisks;
    const auto s = static_cast<int>(number.sign.size());
    const auto decimals = static_cast<int>(number.fraction.size());
    if (!number.integer.empty()) {
        const int needed = s + static_cast<int>(number.integer.size()) + 1 + decimals;
        if (width < needed) return asterisks;
        return blanks(width - needed) + number.sign + number.integer + "." + number.fraction;
    }
    const int needed = s + 1 + decimals;
    if (width < needed) return asterisks;
    if (width == needed) return number.sign + "." + number.fraction;
    return blanks(width - s - decimals - 2) + number.sign + "0." + number.fraction;
}

// The width the number fills with its "0" before the point, if any.
int full_width(const Reference& number) {
    const std::string integer = number.integer.empty() ? "0" : number.integer;
    return static_cast<int>(number.sign.size() + integer.size() + 1 + number.fraction.size());
}

std::string reference_field(double value, int width, int decimals) {
    return laid_out(reference_number(value, decimals), width);
}

struct Case {
    double value;
    int width;
    int decimals;
    std::string text;
};

// The same table holds for the reference and for format_fixed.
const Case exact_cases[] = {
    {40.0, 4, 0, " 40."},
    {7.0, 3, 0, " 7."},
    {12.3, 4, 1, "12.3"},
    {59.9, 4, 1, "59.9"},
    {180.0, 4, 0, "180."},
    {0.5, 4, 1, " 0.5"},
    {0.5, 3, 2, ".50"},
    {-0.5, 3, 1, "-.5"},
    {-0.5, 2, 1, "**"},
    {0.0, 4, 0, "  0."},
    {-0.0, 3, 0, " 0."},
    {0.0, 1, 0, "."},
    {0.0, 0, 0, ""},
    {0.0, 15, 2, "           0.00"},
    {-0.004, 8, 2, "    0.00"},
    {-0.006, 8, 2, "   -0.01"},
    {99999.994, 8, 2, "99999.99"},
    {99999.995, 8, 2, "99999.99"},  // 99999.99499999999534...
    {99999.996, 8, 2, "********"},  // rounds up to 100000.00
    {-10000.0, 8, 2, "********"},
    {-9999.99, 8, 2, "-9999.99"},
    // Exact halves round away from zero.
    {1.25, 4, 1, " 1.3"},
    {-2.5, 8, 2, "   -2.50"},
    {2.5, 3, 0, " 3."},
    {-2.5, 3, 0, "-3."},
    {0.125, 5, 2, " 0.13"},
    {-0.375, 4, 2, "-.38"},
    {0.5, 2, 0, "1."},
    {-0.5, 3, 0, "-1."},
    {0.4999999999999999, 2, 0, "0."},
    // Halves in decimal are not halves in binary: 1.005 is 1.00499999999999989...
    // and 2.675 is 2.67499999999999982...
    {1.005, 4, 2, "1.00"},
    {2.675, 4, 2, "2.67"},
    {1.0000000000000002, 3, 0, " 1."},
    // No more than 16 significant digits: 12345678901234567.0 is the double
    // 12345678901234568, whose 17th digit 8 rounds the 16th up.
    {12345678901234567.0, 25, 2, "     12345678901234570.00"},
    {9007199254740993.0, 20, 1, "  9007199254740992.0"},
    {1e23, 25, 0, " 99999999999999990000000."},
    {0.1, 25, 20, "   0.10000000000000000000"},
    {1.0 / 3.0, 20, 18, "0.333333333333333300"},
    // 12345678.001953125 = 12345678 + 1/512 and 13109/131072 =
    // 0.10001373291015625 end in a 5 that is the 17th significant digit:
    // the tie at the 16th rounds away from zero.
    {12345678.001953125, 18, 9, "12345678.001953130"},
    {-12345678.001953125, 18, 8, "-12345678.00195313"},
    {13109.0 / 131072.0, 20, 17, " 0.10001373291015630"},
    {9999999999999999.0, 18, 0, "10000000000000000."},
    {1e308, 309, 0, std::string(309, '*')},  // 309 digits and the point
    {std::numeric_limits<double>::denorm_min(), 6, 3, " 0.000"},
    {-std::numeric_limits<double>::denorm_min(), 6, 3, " 0.000"},
    {std::numeric_limits<double>::infinity(), 4, 1, "****"},
    {-std::numeric_limits<double>::infinity(), 2, 0, "**"},
    {std::numeric_limits<double>::quiet_NaN(), 8, 2, "********"},
};

TEST(FormatFixedReference, TheReferenceAndFormatFixedGiveTheExactTexts) {
    for (const Case& c : exact_cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hexfloat << c.value << " (" << c.width << ", " << c.decimals << ")");
        EXPECT_EQ(reference_field(c.value, c.width, c.decimals), c.text);
        EXPECT_EQ(format_fixed(c.value, c.width, c.decimals), c.text);
    }
}

TEST(FormatFixedReference, TheLargestDoubleFitsInItsOwnWidth) {
    const double largest = std::numeric_limits<double>::max();
    // 1.797693134862315708...e308 rounded at its 16th digit.
    const std::string expected = "1797693134862316" + std::string(293, '0') + ".";
    ASSERT_EQ(expected.size(), 310u);
    EXPECT_EQ(reference_field(largest, 310, 0), expected);
    EXPECT_EQ(format_fixed(largest, 310, 0), expected);
    EXPECT_EQ(format_fixed(-largest, 311, 0), "-" + expected);
}

constexpr int max_random_width = 20;
constexpr int max_random_decimals = 8;

class RandomFields {
public:
    double any_bits() {
        const std::uint64_t bits = engine_();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    int pick(int lowest, int highest) {
        return std::uniform_int_distribution<int>(lowest, highest)(engine_);
    }
    std::uint64_t below(std::uint64_t bound) {
        return std::uniform_int_distribution<std::uint64_t>(0, bound - 1)(engine_);
    }
    double negated_at_random(double value) { return pick(0, 1) ? -value : value; }

private:
    std::mt19937_64 engine_{20260214};
};

// Compares format_fixed with the reference and keeps the first disagreements.
class Agreement {
public:
    // One value in a random width, and in a width within 2 of the one it
    // fills, so that its digits are compared and not only asterisks.
    void check(double value, int decimals, RandomFields& random) {
        ++values_;
        const Reference number = reference_number(value, decimals);
        compare(value, decimals, random.pick(0, max_random_width), number);
        compare(value, decimals, std::max(0, full_width(number) + random.pick(-2, 2)), number);
    }

    ~Agreement() {
        EXPECT_EQ(mismatches_, 0) << "in " << values_ << " values, for example:\n" << report_;
    }

private:
    void compare(double value, int decimals, int width, const Reference& number) {
        const std::string expected = laid_out(number, width);
        const std::string actual = format_fixed(value, width, decimals);
        if (actual == expected || ++mismatches_ > 10) return;
        char line[200];
        std::snprintf(line, sizeof line, "%a (%.17g), width %d, decimals %d: ", value, value, width,
                      decimals);
        report_ += std::string(line) + "\"" + actual + "\" instead of \"" + expected + "\"\n";
    }

    long values_ = 0;
    long mismatches_ = 0;
    std::string report_;
};

TEST(FormatFixedReference, AgreesOnEveryKindOfDouble) {
    RandomFields random;
    Agreement agreement;
    for (int i = 0; i < 300'000; ++i)
        agreement.check(random.any_bits(), random.pick(0, max_random_decimals), random);
}

// Values of the sizes the screen shows, 1e-10 to 1e20, with random digits.
TEST(FormatFixedReference, AgreesOnValuesOfEveryDecimalMagnitude) {
    RandomFields random;
    Agreement agreement;
    for (int i = 0; i < 300'000; ++i) {
        const double mantissa = static_cast<double>(random.below(1'000'000'000'000'000'000));
        const double value =
            random.negated_at_random(mantissa * std::pow(10.0, random.pick(-28, 2)));
        agreement.check(value, random.pick(0, max_random_decimals), random);
    }
}

// Exact halves at `decimals` places are the odd multiples of 2^-(decimals+1);
// the doubles either side of them round the other way or the same way.
TEST(FormatFixedReference, AgreesOnExactHalvesAndTheirNeighbours) {
    RandomFields random;
    Agreement agreement;
    for (int i = 0; i < 100'000; ++i) {
        const int decimals = random.pick(0, max_random_decimals);
        const int magnitude_bits = random.pick(1, 52 - decimals);
        const auto odd =
            static_cast<double>(2 * random.below(std::uint64_t{1} << magnitude_bits) + 1);
        const double half = random.negated_at_random(std::ldexp(odd, -(decimals + 1)));
        for (const double value : {half, std::nextafter(half, 0.0), std::nextafter(half, 2 * half)})
            agreement.check(value, decimals, random);
    }
}

// Values with 17 significant digits whose last is an exact 5: integer digits
// and an odd multiple of 2^-places, which has exactly `places` decimals.
// Rounded at the 16th digit they are ties; at fewer decimals they round as
// usual.
TEST(FormatFixedReference, AgreesAtTheSixteenthSignificantDigit) {
    RandomFields random;
    Agreement agreement;
    for (int i = 0; i < 100'000; ++i) {
        const int places = random.pick(2, 16);
        const int integer_digits = 17 - places;
        const auto lowest = static_cast<std::uint64_t>(std::pow(10.0, integer_digits - 1));
        const auto integer = static_cast<double>(lowest + random.below(9 * lowest));
        const auto odd =
            static_cast<double>(2 * random.below(std::uint64_t{1} << (places - 1)) + 1);
        const double value = random.negated_at_random(integer + std::ldexp(odd, -places));
        for (const int decimals : {places - 2, places - 1, places, places + 1})
            agreement.check(value, decimals, random);
    }
}

}  // namespace
}  // namespace korvale
