// The tables of correctly_rounded_test against MPFR itself, the tables and
// the exact path against the error bounds the proofs and the rounding
// assume, and a live comparison on random arguments, where MPFR is
// installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "exactness/correctly_rounded_cases.h"
#include "exactness/mpfr_reference.h"
#include "geodesy/correctly_rounded.h"
#include "geodesy/correctly_rounded_tables.h"

namespace korvale {
namespace {

namespace cr = correctly_rounded;
namespace tables = correctly_rounded_tables;

using exactness::mpfr_rounded_atan2;
using exactness::mpfr_rounded_cos;

constexpr mpfr_prec_t precision = 1000;

// An MPFR number at `precision` bits, freed at the end of its scope.
class Number {
public:
    Number() { mpfr_init2(value_, precision); }
    ~Number() { mpfr_clear(value_); }
    Number(const Number&) = delete;
    Number& operator=(const Number&) = delete;
    mpfr_ptr get() { return value_; }

private:
    mpfr_t value_;
};

// log2 |hi + lo - exact|, or -10000 when they are equal.
double log2_distance(tables::DoubleDouble pair, mpfr_ptr exact) {
    Number difference;
    mpfr_sub_d(difference.get(), exact, pair.hi, MPFR_RNDN);
    mpfr_sub_d(difference.get(), difference.get(), pair.lo, MPFR_RNDN);
    if (mpfr_zero_p(difference.get())) return -10000.0;
    mpfr_abs(difference.get(), difference.get(), MPFR_RNDN);
    mpfr_log2(difference.get(), difference.get(), MPFR_RNDN);
    return mpfr_get_d(difference.get(), MPFR_RNDN);
}

TEST(CorrectlyRoundedTables, HoldMpfrResults) {
    for (const exactness::CosCase& c : exactness::cos_cases)
        EXPECT_EQ(mpfr_rounded_cos(c.x), c.expected) << std::hexfloat << "cos " << c.x;
    for (const exactness::Atan2Case& c : exactness::atan2_cases)
        EXPECT_EQ(mpfr_rounded_atan2(c.y, c.x), c.expected)
            << std::hexfloat << "atan2 " << c.y << " " << c.x;
}

// The hypotheses of the proofs in tests/proofs: each table entry within
// 2^-108 of its value and its low half at most 2^-54, and pi/2 as a pair of
// doubles within 2^-107.
TEST(CorrectlyRoundedTables, AreWithinTheirErrorBoundOfMpfr) {
    Number point, cos_value, sin_value, atan_value;
    for (int j = 0; j <= 512; ++j) {
        SCOPED_TRACE(testing::Message() << "cos and sin of " << j << "/64");
        mpfr_set_si(point.get(), j, MPFR_RNDN);
        mpfr_div_ui(point.get(), point.get(), 64, MPFR_RNDN);
        mpfr_sin_cos(sin_value.get(), cos_value.get(), point.get(), MPFR_RNDN);
        const tables::CosSinEntry& entry = tables::cos_sin_table[j];
        EXPECT_LE(log2_distance(entry.cos, cos_value.get()), -108.0);
        EXPECT_LE(log2_distance(entry.sin, sin_value.get()), -108.0);
        EXPECT_LE(std::fabs(entry.cos.lo), 0x1p-54);
        EXPECT_LE(std::fabs(entry.sin.lo), 0x1p-54);
    }
    for (int j = 0; j <= 256; ++j) {
        SCOPED_TRACE(testing::Message() << "atan of " << j << "/256");
        mpfr_set_si(point.get(), j, MPFR_RNDN);
        mpfr_div_ui(point.get(), point.get(), 256, MPFR_RNDN);
        mpfr_atan(atan_value.get(), point.get(), MPFR_RNDN);
        EXPECT_LE(log2_distance(tables::atan_table[j], atan_value.get()), -108.0);
    }
    Number half_pi;
    mpfr_const_pi(half_pi.get(), MPFR_RNDN);
    mpfr_div_ui(half_pi.get(), half_pi.get(), 2, MPFR_RNDN);
    EXPECT_LE(log2_distance({0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54}, half_pi.get()), -107.0);
}

// pi/2 and pi/4 as the exact path holds them: 40 limbs cut from the true
// value, so that they lie below it by less than one unit of the last limb.
// Only the 1248-bit stage, which no argument of the tests reaches, reads
// the last twenty limbs: a wrong one fails here and nowhere else.
TEST(CorrectlyRoundedTables, PiLimbsAreCutFromPi) {
    constexpr int limb_count = std::size(tables::half_pi_limbs);
    constexpr mpfr_prec_t limb_precision = 32 * limb_count + 64;
    struct Limbs {
        const char* name;
        const std::uint32_t (&limbs)[limb_count];
        unsigned long divisor;
    };
    for (const Limbs& c :
         {Limbs{"pi/2", tables::half_pi_limbs, 2}, Limbs{"pi/4", tables::quarter_pi_limbs, 4}}) {
        SCOPED_TRACE(c.name);
        Number held, limb, below;
        for (mpfr_ptr number : {held.get(), limb.get(), below.get()})
            mpfr_set_prec(number, limb_precision);
        mpfr_set_zero(held.get(), 1);
        for (int i = 0; i < limb_count; ++i) {
            mpfr_set_ui_2exp(limb.get(), c.limbs[i], -32 * i, MPFR_RNDN);  // exact
            mpfr_add(held.get(), held.get(), limb.get(), MPFR_RNDN);       // exact
        }
        mpfr_const_pi(below.get(), MPFR_RNDN);
        mpfr_div_ui(below.get(), below.get(), c.divisor, MPFR_RNDN);
        mpfr_sub(below.get(), below.get(), held.get(), MPFR_RNDN);
        EXPECT_GT(mpfr_sgn(below.get()), 0);
        EXPECT_LT(mpfr_cmp_ui_2exp(below.get(), 1, -32 * (limb_count - 1)), 0);
    }
}

// |value - exact| in units of the last limb.
double error_units(const fixed_point::Fixed<cr::exact_value_limbs>& value, mpfr_ptr exact) {
    Number fixed;
    mpfr_set_ui(fixed.get(), 0, MPFR_RNDN);
    for (int i = cr::exact_value_limbs - 1; i >= 0; --i) {
        mpfr_mul_2ui(fixed.get(), fixed.get(), 32, MPFR_RNDN);
        mpfr_add_ui(fixed.get(), fixed.get(), value.limb[i], MPFR_RNDN);
    }
    mpfr_mul_2ui(exact, exact, 32 * (cr::exact_value_limbs - 1), MPFR_RNDN);
    mpfr_sub(fixed.get(), fixed.get(), exact, MPFR_RNDN);
    return std::fabs(mpfr_get_d(fixed.get(), MPFR_RNDN));
}

// The exact path's error in units, measured against MPFR, and the
// allowance the code gives it.
struct ExactError {
    double units;
    std::uint32_t allowance;
};

ExactError cos_exact_error(double x) {
    Number argument, exact;
    mpfr_set_d(argument.get(), x, MPFR_RNDN);
    mpfr_cos(exact.get(), argument.get(), MPFR_RNDN);
    mpfr_abs(exact.get(), exact.get(), MPFR_RNDN);
    const cr::ExactValue value = cr::cos_exact_value(x);
    return {error_units(value.value, exact.get()), value.error_units};
}

ExactError atan2_exact_error(double y, double x) {
    Number first, second, exact;
    mpfr_set_d(first.get(), y, MPFR_RNDN);
    mpfr_set_d(second.get(), x, MPFR_RNDN);
    mpfr_atan2(exact.get(), first.get(), second.get(), MPFR_RNDN);
    const cr::ExactValue value = cr::atan2_exact_value(y, x);
    return {error_units(value.value, exact.get()), value.error_units};
}

// The exact path's error, measured, against the allowance its rounding
// trusts: an allowance below the real error would let it round wrongly.
TEST(CorrectlyRoundedExactPath, ErrorStaysWithinItsAllowance) {
    double largest = 0.0;
    for (const exactness::CosCase& c : exactness::cos_cases) {
        if (c.x < 0x1p-27) continue;
        const ExactError error = cos_exact_error(c.x);
        EXPECT_LT(error.units, error.allowance) << std::hexfloat << "cos " << c.x;
        largest = std::fmax(largest, error.units);
    }
    for (const exactness::Atan2Case& c : exactness::atan2_cases) {
        const double ratio = c.y / c.x;
        if (!(c.y > 0.0 && c.x > 0.0 && ratio >= 0x1p-60 && ratio <= 0x1p+60)) continue;
        const ExactError error = atan2_exact_error(c.y, c.x);
        EXPECT_LT(error.units, error.allowance) << std::hexfloat << "atan2 " << c.y << " " << c.x;
        largest = std::fmax(largest, error.units);
    }
    std::cout << "Largest error of the exact path: " << largest << " units\n";
}

// The seed of the random comparison: KORVALE_RANDOM_SEED when set, so that
// a failure can be replayed, and otherwise a new one each run.
std::uint64_t random_seed() {
    if (const char* text = std::getenv("KORVALE_RANDOM_SEED")) return std::stoull(text);
    return std::random_device{}();
}

TEST(CorrectlyRounded, EqualsMpfrOnRandomArgumentsOfTheDomain) {
    const std::uint64_t seed = random_seed();
    std::cout << "Random seed " << seed << " (replay with KORVALE_RANDOM_SEED=" << seed << ")\n";
    SCOPED_TRACE(testing::Message() << "KORVALE_RANDOM_SEED=" << seed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> angle(0x1.657184ae7441dp-3, 0x1.fc52d0d46971ep+2);
    std::uniform_real_distribution<double> component(0.0, 20000.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = angle(random);
        ASSERT_EQ(cr::cos(x), mpfr_rounded_cos(x)) << std::hexfloat << "cos " << x;
        const double ew = component(random);
        const double ns = component(random);
        ASSERT_EQ(cr::atan2(ew, ns), mpfr_rounded_atan2(ew, ns))
            << std::hexfloat << "atan2 " << ew << " " << ns;
    }
}

// The exact path's error where it is largest, against the allowance read
// from the code: the largest error found so far (10.85 units), then random
// arguments over cos's whole domain and atan2's components of similar sizes
// (where it takes pi/4 - atan((b - a)/(b + a)), with the longest series)
// and up to about 2^59 apart. About one argument in a thousand comes above 8
// units, none near 4096.
TEST(CorrectlyRoundedExactPath, ErrorStaysWithinItsAllowanceOnRandomArguments) {
    const std::uint64_t seed = random_seed();
    std::cout << "Random seed " << seed << " (replay with KORVALE_RANDOM_SEED=" << seed << ")\n";
    SCOPED_TRACE(testing::Message() << "KORVALE_RANDOM_SEED=" << seed);
    const ExactError known = atan2_exact_error(0x1.e4164384b87b8p+12, 0x1.2634576370fcfp+14);
    EXPECT_LT(known.units, known.allowance) << "atan2 0x1.e4164384b87b8p+12 0x1.2634576370fcfp+14";
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> angle(0x1.657184ae7441dp-3, 0x1.fc52d0d46971ep+2);
    std::uniform_real_distribution<double> component(1.0, 20000.0);
    std::uniform_real_distribution<double> similar(0.4, 2.5);
    std::uniform_int_distribution<int> apart(-58, 58);
    double largest = known.units;
    for (int i = 0; i < 5000; ++i) {
        const double x = angle(random);
        const double ns = component(random);
        const double ew = ns * similar(random);
        const double ew_far = std::ldexp(ew, apart(random));
        const ExactError cos_error = cos_exact_error(x);
        ASSERT_LT(cos_error.units, cos_error.allowance) << std::hexfloat << "cos " << x;
        for (const double y : {ew, ew_far}) {
            const ExactError error = atan2_exact_error(y, ns);
            ASSERT_LT(error.units, error.allowance) << std::hexfloat << "atan2 " << y << " " << ns;
            largest = std::fmax(largest, error.units);
        }
        largest = std::fmax(largest, cos_error.units);
    }
    std::cout << "Largest error of the exact path: " << largest << " units\n";
}

// The fast estimates' errors against the bounds the rounding test trusts,
// on random arguments. The largest errors met are about a tenth of the
// bounds; a step left out or a coefficient off (of cos z's z^8 term, say)
// brings many above them, yet could round wrongly only near a midpoint.
TEST(CorrectlyRoundedEstimates, ErrorStaysWithinItsBoundOnRandomArguments) {
    const std::uint64_t seed = random_seed();
    std::cout << "Random seed " << seed << " (replay with KORVALE_RANDOM_SEED=" << seed << ")\n";
    SCOPED_TRACE(testing::Message() << "KORVALE_RANDOM_SEED=" << seed);
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> angle(0.0, 8.0);
    std::uniform_real_distribution<double> component(1.0, 20000.0);
    Number first, second, exact;
    for (int i = 0; i < 10000; ++i) {
        const double x = angle(random);
        const cr::Estimate cos = cr::cos_estimate(x);
        mpfr_set_d(first.get(), x, MPFR_RNDN);
        mpfr_cos(exact.get(), first.get(), MPFR_RNDN);
        ASSERT_LT(log2_distance({cos.hi, cos.lo}, exact.get()), std::log2(cos.error_bound))
            << std::hexfloat << "cos " << x;
        const double ew = component(random);
        const double ns = component(random);
        const cr::Estimate atan2 = cr::atan2_estimate(ew, ns);
        mpfr_set_d(first.get(), ew, MPFR_RNDN);
        mpfr_set_d(second.get(), ns, MPFR_RNDN);
        mpfr_atan2(exact.get(), first.get(), second.get(), MPFR_RNDN);
        ASSERT_LT(log2_distance({atan2.hi, atan2.lo}, exact.get()), std::log2(atan2.error_bound))
            << std::hexfloat << "atan2 " << ew << " " << ns;
    }
}

}  // namespace
}  // namespace korvale
