// cos and atan2 rounded to the nearest double, the same bits on every
// machine, for the arguments the distance and bearing computation can reach.
//
// Where those arguments come from: an accepted latitude is
// ((degrees * 3600 + minutes * 60) + seconds) / 3600 with degrees 10 to 90
// and minutes and seconds 0 to 59.900001525878906, so from 10 to
// 91.0149722480774; the mean of two latitudes lies in the same range, and
// times 0.017453292519943 gives 0.17453292519943 to 1.588510934340189
// radians. cos takes that mean and its multiples 2 to 5: 0x1.657184ae7441dp-3
// (0.1745) to 0x1.fc52d0d46971ep+2 (7.9426). atan2 takes the absolute
// east-west and north-south components, finite and non-negative, the second
// nonzero.
//
// Each result is first estimated in double-double arithmetic (a table and a
// short series) to about 2^-70, with a bound on its error; when every value
// within that bound rounds to the same double, that double is returned.
// Otherwise (about one call in ten thousand) the value is computed again in
// integer fixed-point arithmetic with 288 bits of fraction, and with twice as
// many each time even those cannot decide (608, then 1248 bits), which no
// argument has needed.
#pragma once

#include <cstdint>

#include "geodesy/fixed_point.h"

namespace korvale::correctly_rounded {

// cos(x) rounded to nearest, for |x| <= 8 (x in radians). Outside that
// range, which the computation never reaches, it returns std::cos(x).
double cos(double x);

// atan2(y, x) rounded to nearest (radians, 0 to pi/2), for finite y >= 0 and
// x >= 0. A result below the normal range (y/x < 2^-1022) is y/x rounded.
double atan2(double y, double x);

// The two paths on their own, for the tests that check them separately.
// true value - (hi + lo) lies within error_bound.
struct Estimate {
    double hi, lo, error_bound;
};
Estimate cos_estimate(double x);              // 0 <= x <= 8
Estimate atan2_estimate(double y, double x);  // 0 < y, 0 < x, both finite, y/x >= 2^-60
double cos_exact_path(double x);              // 2^-27 <= |x| <= 8
double atan2_exact_path(double y, double x);  // as atan2_estimate

// The exact path started at `limbs` limbs (1, 2, 4 or exact_value_limbs)
// instead of its first precision, and the count at which it decided, for
// the tests of the doubling: 1 to 3 limbs are too few to decide anything,
// and 4 too few for a result below 2^-3 or within 2^-84 of a midpoint
// between two doubles.
struct ExactPathResult {
    double value;
    int limbs;
};
ExactPathResult cos_exact_path_from(int limbs, double x);              // as cos_exact_path
ExactPathResult atan2_exact_path_from(int limbs, double y, double x);  // as atan2_exact_path

// The exact path's value before rounding at its first precision (|cos x|,
// or the result of atan2), and the bound of its error in units of its last
// limb, for the tests that measure that error.
inline constexpr int exact_value_limbs = 10;
struct ExactValue {
    fixed_point::Fixed<exact_value_limbs> value;
    std::uint32_t error_units;
};
ExactValue cos_exact_value(double x);              // as cos_exact_path
ExactValue atan2_exact_value(double y, double x);  // as atan2_exact_path

}  // namespace korvale::correctly_rounded
