#include "geodesy/correctly_rounded.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "geodesy/correctly_rounded_tables.h"
#include "geodesy/double_double.h"
#include "geodesy/fixed_point.h"

namespace korvale::correctly_rounded {
namespace {

using double_double::Sum;
using double_double::two_product;
using double_double::two_sum;
namespace tables = correctly_rounded_tables;

// pi/2 as the nearest double and the nearest double to the rest.
constexpr Sum half_pi{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// Bounds of the fast estimates' errors, each several times the sum of the
// worst cases of their steps (about 2^-73 absolute for cos, 2^-69.5
// relative for atan2); bench/correctly_rounded_comparison measures the
// largest error actually met against MPFR.
constexpr double cos_error_bound = 0x1p-70;
constexpr double atan2_relative_error_bound = 0x1p-67;

// Error bound of the exact path in units of its last limb: each series step
// adds less than two units and no series here has more than 600 steps (the
// longest, atan's at 1248 bits, has about 520).
constexpr std::uint32_t exact_error_units = 4096;

// Limb counts of the exact path: 288 bits of fraction first, then twice as
// many each time a count cannot decide, up to 40 limbs (1248 bits). cos x
// and atan(y/x) are transcendental for these nonzero rational arguments
// (Lindemann-Weierstrass), so never a midpoint, but nothing bounds how close
// to one they come. A count can fail to decide only within 2^-160 ulp of a
// midpoint at 288 bits (results are at least 2^-61), 2^-480 at 608 and
// 2^-1120 at 1248: with fewer than 2^128 pairs of doubles, not one argument
// is expected to need 608 bits, and should one need more than 1248 the
// program stops rather than return a guess.
constexpr int first_limbs = exact_value_limbs;
constexpr int last_limbs = 40;

// The integer nearest scaled (0 <= scaled < 2^31), exactly: adding 0.5
// first could round up a value just below a half.
int nearest_integer(double scaled) {
    const int below = static_cast<int>(scaled);
    return scaled - below >= 0.5 ? below + 1 : below;
}

// cos(x) for 0 <= x <= 8 as cos(c + z) = cos c cos z - sin c sin z, with
// c = j/64 the nearest table point and z = x - c exact (|z| <= 1/128):
// cos c - z (sin c + z/2 cos c) + (cos c cos_rest - sin c sin_rest), the
// first two terms in double-double arithmetic.
Estimate estimate_cos(double x) {
    const int j = nearest_integer(x * 64.0);
    const double z = x - j * 0x1p-6;
    const double half_z = 0.5 * z;
    const tables::DoubleDouble& c = tables::cos_sin_table[j].cos;
    const tables::DoubleDouble& s = tables::cos_sin_table[j].sin;
    const double w = z * z;
    // cos z = 1 - z^2/2 + cos_rest; sin z = z + sin_rest (z^10/10! and
    // z^11/11! are below 2^-91).
    const double cos_rest = w * w * (1.0 / 24 + w * (-1.0 / 720 + w * (1.0 / 40320)));
    const double sin_rest =
        z * w * (-1.0 / 6 + w * (1.0 / 120 + w * (-1.0 / 5040 + w * (1.0 / 362880))));

    const Sum c_half_z = two_product(c.hi, half_z);
    const Sum v = two_sum(s.hi, c_half_z.hi);
    const double v_lo = v.lo + ((c_half_z.lo + s.lo) + c.lo * half_z);
    const Sum z_v = two_product(z, v.hi);
    const double rests = c.hi * cos_rest - s.hi * sin_rest;
    const double tail = (c.lo - z_v.lo) - z * v_lo;
    // The rests are below 2^-23: adding them in plain double arithmetic
    // costs less than 2^-75.
    const Sum head = two_sum(c.hi, -z_v.hi);
    const Sum sum = two_sum(head.hi, head.lo + (rests + tail));
    return {sum.hi, sum.lo, cos_error_bound};
}

// atan(a/b) (or pi/2 - atan(a/b) when swapped) for 2^-61 <= a <= b, 1 <= b < 2,
// as atan(c) + atan(u) with c = j/256 the nearest table point and
// u = (t - c)/(1 + t c), |u| <= 1/512.
Estimate estimate_atan(double a, double b, bool swapped) {
    const double q = a / b;
    const Sum qb = two_product(q, b);
    // The remainder a - q b is a double, and computed exactly.
    const double t_lo = ((a - qb.hi) - qb.lo) / b;
    const int j = nearest_integer(q * 256.0);
    const double c = j * 0x1p-8;
    const Sum numerator = two_sum(q - c, t_lo);
    const Sum qc = two_product(q, c);
    const Sum one_plus = two_sum(1.0, qc.hi);
    const Sum denominator = two_sum(one_plus.hi, one_plus.lo + (qc.lo + t_lo * c));
    // u + u_lo = numerator / denominator, with one division: u is within a
    // few ulps of the quotient, and u_lo the rest.
    const double inverse = 1.0 / denominator.hi;
    const double u = numerator.hi * inverse;
    const Sum back = two_product(u, denominator.hi);
    const double u_lo =
        (((numerator.hi - back.hi) - back.lo) + numerator.lo - u * denominator.lo) * inverse;
    const double w = u * u;
    // atan u - u, the terms from u^3 to u^9 (u^11/11 is below 2^-83 u).
    const double rest =
        u * w * (-1.0 / 3 + w * (1.0 / 5 + w * (-1.0 / 7 + w * (1.0 / 9)))) - w * u_lo;
    const tables::DoubleDouble& atan_c = tables::atan_table[j];
    const Sum s = two_sum(atan_c.hi, u);
    Sum sum = two_sum(s.hi, s.lo + ((atan_c.lo + u_lo) + rest));
    if (swapped) {
        const Sum d = two_sum(half_pi.hi, -sum.hi);
        sum = two_sum(d.hi, d.lo + (half_pi.lo - sum.lo));
    }
    const double magnitude = sum.hi;
    return {sum.hi, sum.lo, magnitude * atan2_relative_error_bound};
}

template <int N>
fixed_point::Fixed<N> one() {
    return fixed_point::power_of_two<N>(32 * (N - 1));
}

// cos r (odd false) or sin r (odd true) for 0 <= r <= 1: the Taylor series
// until its terms vanish. Each term is the one before times
// -r^2 / (k (k + 1)), k = 1, 3, 5 ... for cos and 2, 4, 6 ... for sin.
template <int N>
fixed_point::Fixed<N> cos_or_sin_series(const fixed_point::Fixed<N>& r, bool odd) {
    using namespace fixed_point;
    const Fixed<N> r2 = multiply(r, r);
    Fixed<N> term = odd ? r : one<N>();
    Fixed<N> plus = term;
    Fixed<N> minus;
    for (std::uint32_t k = odd ? 2 : 1, n = 1; !is_zero(term); k += 2, ++n) {
        term = divide(multiply(term, r2), k * (k + 1));
        Fixed<N>& side = n % 2 == 1 ? minus : plus;
        side = add(side, term);
    }
    return subtract(plus, minus);
}

// atan t for 0 <= t <= 0.43.
template <int N>
fixed_point::Fixed<N> atan_series(const fixed_point::Fixed<N>& t) {
    using namespace fixed_point;
    const Fixed<N> t2 = multiply(t, t);
    Fixed<N> power = t;
    Fixed<N> plus = t;
    Fixed<N> minus;
    for (std::uint32_t n = 1;; ++n) {
        power = multiply(power, t2);
        if (is_zero(power)) break;
        Fixed<N>& side = n % 2 == 1 ? minus : plus;
        side = add(side, divide(power, 2 * n + 1));
    }
    return subtract(plus, minus);
}

// |cos x| for 0 <= x <= 8, and its sign, as +-cos r or +-sin r with
// x = k pi/2 + r.
template <int N>
struct SignedFixed {
    fixed_point::Fixed<N> magnitude;
    bool negative;
};

template <int N>
SignedFixed<N> exact_cos_value(double x) {
    using namespace fixed_point;
    constexpr double two_over_pi = 0.6366197723675814;
    const auto k = static_cast<std::uint32_t>(x * two_over_pi + 0.5);
    const Fixed<N> fixed_x = from_double<N>(x);
    const Fixed<N> multiple = multiply(from_limbs<N>(tables::half_pi_limbs), k);
    const bool r_negative = less(fixed_x, multiple);
    const Fixed<N> r = r_negative ? subtract(multiple, fixed_x) : subtract(fixed_x, multiple);
    // cos(k pi/2 + r) is cos r, -sin r, -cos r, sin r for k = 0, 1, 2, 3 mod 4.
    const bool odd = k % 2 == 1;
    bool negative = k % 4 == 1 || k % 4 == 2;
    if (odd && r_negative) negative = !negative;
    return {cos_or_sin_series(r, odd), negative};
}

// The next limb count after N: twice as many, and last_limbs at most.
template <int N>
constexpr int doubled_limbs = std::min(2 * N, last_limbs);

// cos x rounded at N limbs, and at twice as many while it cannot decide.
template <int N>
ExactPathResult exact_cos(double x) {
    const SignedFixed<N> value = exact_cos_value<N>(x);
    const fixed_point::Rounded result =
        fixed_point::round_to_double(value.magnitude, exact_error_units);
    if (!result.decided) {
        if constexpr (N < last_limbs) return exact_cos<doubled_limbs<N>>(x);
        std::abort();  // never, see last_limbs
    }
    return {value.negative ? -result.value : result.value, N};
}

// The 53-bit integer mantissa m and exponent e of a positive double, a = m 2^e.
struct Mantissa {
    std::uint64_t m;
    int e;
};
Mantissa mantissa_of(double a) {
    int exponent = 0;
    const double fraction = std::frexp(a, &exponent);
    return {static_cast<std::uint64_t>(std::ldexp(fraction, 53)), exponent - 53};
}

// As estimate_atan, from the exact quotient.
template <int N>
fixed_point::Fixed<N> exact_atan_value(double a, double b, bool swapped) {
    using namespace fixed_point;
    const Mantissa ma = mantissa_of(a);
    const Mantissa mb = mantissa_of(b);
    Fixed<N> base;
    if (5.0 * a <= 2.0 * b) {
        // a/b <= 0.4 (and at least 2^-61).
        base = atan_series(shift_right(quotient<N>(ma.m, mb.m), mb.e - ma.e));
    } else {
        // atan(a/b) = pi/4 - atan((b - a)/(b + a)), with (b - a)/(b + a) < 0.43.
        const std::uint64_t aligned_b = mb.m << (mb.e - ma.e);
        base = subtract(from_limbs<N>(tables::quarter_pi_limbs),
                        atan_series(quotient<N>(aligned_b - ma.m, aligned_b + ma.m)));
    }
    if (swapped) base = subtract(from_limbs<N>(tables::half_pi_limbs), base);
    return base;
}

// atan(a/b), or pi/2 - atan(a/b), rounded at N limbs, and at twice as many
// while it cannot decide.
template <int N>
ExactPathResult exact_atan(double a, double b, bool swapped) {
    const fixed_point::Rounded result =
        fixed_point::round_to_double(exact_atan_value<N>(a, b, swapped), exact_error_units);
    if (!result.decided) {
        if constexpr (N < last_limbs) return exact_atan<doubled_limbs<N>>(a, b, swapped);
        std::abort();  // never, see last_limbs
    }
    return {result.value, N};
}

// y and x, both finite and positive, as the smaller a and the larger b of the
// two, scaled by a power of two so that 1 <= b < 2.
struct Ordered {
    double a, b;
    bool swapped;
};
Ordered ordered(double y, double x) {
    const bool swapped = y > x;
    double a = swapped ? x : y;
    double b = swapped ? y : x;
    constexpr int exponent_shift = 52;
    auto biased_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(b) >> exponent_shift);
    // Out of the scale factor's reach (b subnormal or at least 2^1023):
    // first move both by 2^600, which keeps every bit.
    if (biased_exponent == 0 || biased_exponent == 2046) {
        const double step = biased_exponent == 0 ? 0x1p+600 : 0x1p-600;
        a *= step;
        b *= step;
        biased_exponent = static_cast<int>(std::bit_cast<std::uint64_t>(b) >> exponent_shift);
    }
    const double scale =
        std::bit_cast<double>(static_cast<std::uint64_t>(2046 - biased_exponent) << exponent_shift);
    return {a * scale, b * scale, swapped};
}

}  // namespace

Estimate cos_estimate(double x) {
    return estimate_cos(x);
}

Estimate atan2_estimate(double y, double x) {
    const Ordered o = ordered(y, x);
    return estimate_atan(o.a, o.b, o.swapped);
}

double cos_exact_path(double x) {
    return exact_cos<first_limbs>(std::fabs(x)).value;
}

double atan2_exact_path(double y, double x) {
    const Ordered o = ordered(y, x);
    return exact_atan<first_limbs>(o.a, o.b, o.swapped).value;
}

ExactPathResult cos_exact_path_from(int limbs, double x) {
    const double magnitude = std::fabs(x);
    switch (limbs) {
        case 1: return exact_cos<1>(magnitude);
        case 2: return exact_cos<2>(magnitude);
        case 4: return exact_cos<4>(magnitude);
        case first_limbs: return exact_cos<first_limbs>(magnitude);
        default: std::abort();
    }
}

ExactPathResult atan2_exact_path_from(int limbs, double y, double x) {
    const Ordered o = ordered(y, x);
    switch (limbs) {
        case 1: return exact_atan<1>(o.a, o.b, o.swapped);
        case 2: return exact_atan<2>(o.a, o.b, o.swapped);
        case 4: return exact_atan<4>(o.a, o.b, o.swapped);
        case first_limbs: return exact_atan<first_limbs>(o.a, o.b, o.swapped);
        default: std::abort();
    }
}

ExactValue cos_exact_value(double x) {
    const SignedFixed<first_limbs> value = exact_cos_value<first_limbs>(std::fabs(x));
    return {value.magnitude, exact_error_units};
}

ExactValue atan2_exact_value(double y, double x) {
    const Ordered o = ordered(y, x);
    return {exact_atan_value<first_limbs>(o.a, o.b, o.swapped), exact_error_units};
}

double cos(double x) {
    const double magnitude = std::fabs(x);
    if (!(magnitude <= 8.0)) return std::cos(x);
    const Estimate estimate = estimate_cos(magnitude);
    if (double_double::rounds_to_hi({estimate.hi, estimate.lo}, estimate.error_bound))
        return estimate.hi;
    return cos_exact_path(magnitude);
}

double atan2(double y, double x) {
    if (y == 0.0) return 0.0;
    if (x == 0.0) return half_pi.hi;
    const Ordered o = ordered(y, x);
    // Below 2^-60, atan t = t (1 - d) with 0 < d < 2^-121, while a quotient
    // of two doubles lies at least 2^-107 (relative) from any midpoint
    // between two doubles: t and atan t round alike, and pi/2 - atan t
    // rounds as pi/2, which is 0.22 ulp from the nearest midpoint.
    if (o.a < o.b * 0x1p-60) return o.swapped ? half_pi.hi : y / x;
    const Estimate estimate = estimate_atan(o.a, o.b, o.swapped);
    if (double_double::rounds_to_hi({estimate.hi, estimate.lo}, estimate.error_bound))
        return estimate.hi;
    return atan2_exact_path(y, x);
}

}  // namespace korvale::correctly_rounded
