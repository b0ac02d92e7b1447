// Exact sums and products of two doubles, and the rounding test of a result
// held as an unevaluated sum hi + lo. Every step here relies on each + - * /
// being rounded once to double: no fused multiply-add, no wider registers.
#pragma once

#include <bit>
#include <cstdint>

namespace korvale::double_double {

// hi + lo, with hi the nearest double to the sum.
struct Sum {
    double hi, lo;
};

// a + b exactly, for any a and b.
inline Sum two_sum(double a, double b) {
    const double s = a + b;
    const double b_part = s - a;
    const double a_part = s - b_part;
    return {s, (a - a_part) + (b - b_part)};
}

// a + b exactly, for |a| >= |b| or a == 0.
inline Sum fast_two_sum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// a split into two halves of 26 bits, so that products of halves are exact.
inline Sum split(double a) {
    constexpr double splitter = 134217729.0;  // 2^27 + 1
    const double t = splitter * a;
    const double hi = t - (t - a);
    return {hi, a - hi};
}

// a * b exactly (no overflow and no underflow assumed).
inline Sum two_product(double a, double b) {
    const double p = a * b;
    const Sum as = split(a);
    const Sum bs = split(b);
    const double error = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
    return {p, error};
}

// The distance from a normal, nonzero double to its neighbour away from zero.
inline double ulp(double a) {
    constexpr std::uint64_t exponent_bits = 0x7ff0000000000000;
    const double power = std::bit_cast<double>(std::bit_cast<std::uint64_t>(a) & exponent_bits);
    return power * 0x1p-52;
}

// Whether every real within `error` of hi + lo rounds to hi. hi must be the
// nearest double to hi + lo, normal and nonzero; error >= 0.
//
// At a power of two the gap to the next double toward zero is half the gap
// away from it, so both ends of the interval are tested against their own
// side: hi + lo - error and hi + lo + error must lie strictly inside the
// midpoints on either side of hi. The test makes no assumption about the
// size of error; a larger one only sends more values to the exact path.
inline bool rounds_to_hi(Sum value, double error) {
    const double half_gap_away = ulp(value.hi) * 0.5;
    const bool power_of_two = (std::bit_cast<std::uint64_t>(value.hi) << 12) == 0;
    const double half_gap_toward = power_of_two ? half_gap_away * 0.5 : half_gap_away;
    const bool toward_zero = (value.lo < 0.0) != (value.hi < 0.0);
    const double distance = value.lo < 0.0 ? -value.lo : value.lo;
    // Rounding cannot take a sum or difference at or above a half gap below
    // it, each half gap being a double: the test never passes wrongly.
    if (toward_zero) return distance + error < half_gap_toward;
    return distance + error < half_gap_away && error - distance < half_gap_toward;
}

}  // namespace korvale::double_double
