#include "geodesy/correctly_rounded.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>

#include "exactness/correctly_rounded_cases.h"
#include "geodesy/double_double.h"
#include "geodesy/fixed_point.h"

namespace korvale {
namespace {

namespace cr = correctly_rounded;

std::uint64_t bits(double value) {
    return std::bit_cast<std::uint64_t>(value);
}

// Arguments the exact path is meant for (see correctly_rounded.h).
bool exact_path_takes(const exactness::Atan2Case& c) {
    const double ratio = c.y / c.x;
    return c.y > 0.0 && c.x > 0.0 && ratio >= 0x1p-60 && ratio <= 0x1p+60;
}

TEST(CorrectlyRoundedCos, EqualsMpfrOnTheEdgesAndTheHardestCases) {
    for (const exactness::CosCase& c : exactness::cos_cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "cos " << c.x);
        EXPECT_EQ(bits(cr::cos(c.x)), bits(c.expected));
        EXPECT_EQ(bits(cr::cos(-c.x)), bits(c.expected));
        if (c.x >= 0x1p-27) {
            EXPECT_EQ(bits(cr::cos_exact_path(c.x)), bits(c.expected));
        }
    }
}

TEST(CorrectlyRoundedAtan2, EqualsMpfrOnTheEdgesAndTheHardestCases) {
    for (const exactness::Atan2Case& c : exactness::atan2_cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "atan2 " << c.y << " " << c.x);
        EXPECT_EQ(bits(cr::atan2(c.y, c.x)), bits(c.expected));
        if (exact_path_takes(c)) {
            EXPECT_EQ(bits(cr::atan2_exact_path(c.y, c.x)), bits(c.expected));
        }
    }
}

// The exact path started at fewer limbs than it needs: 1 to 3 limbs cannot
// decide anything, 4 cannot for a result below 2^-3 or within 2^-84 of a
// midpoint between two doubles. Each count that cannot decide hands over to
// twice as many, and the result is still the correctly rounded one: a stage
// that returned its undecided value, kept its count, or skipped a count
// fails here.
TEST(CorrectlyRoundedExactPath, DoublesItsLimbsUntilItDecides) {
    for (int first : {1, 2}) {
        for (const exactness::CosCase& c : exactness::cos_cases) {
            if (c.x < 0x1p-27) continue;
            const cr::ExactPathResult result = cr::cos_exact_path_from(first, c.x);
            EXPECT_EQ(bits(result.value), bits(c.expected))
                << std::hexfloat << "cos " << c.x << " from " << first << " limbs";
            EXPECT_GT(result.limbs, first) << std::hexfloat << "cos " << c.x;
        }
        for (const exactness::Atan2Case& c : exactness::atan2_cases) {
            if (!exact_path_takes(c)) continue;
            const cr::ExactPathResult result = cr::atan2_exact_path_from(first, c.y, c.x);
            EXPECT_EQ(bits(result.value), bits(c.expected))
                << std::hexfloat << "atan2 " << c.y << " " << c.x << " from " << first << " limbs";
            EXPECT_GT(result.limbs, first) << std::hexfloat << "atan2 " << c.y << " " << c.x;
        }
    }
}

// The count at which the exact path decides, from a given first count. The
// cos of sqrt(2) 2^-27 rounded, 1 - x^2/2 + x^4/24 with x^2 = 2^-53 (1 +
// 2^-52.7), lies 2^-106.8 below the midpoint 1 - 2^-54 (MPFR): within reach
// of 4 limbs' allowance (2^-84), far out of 8's (2^-212).
struct DecidingCount {
    double y, x;  // atan2(y, x), or cos x when y is 0
    int first, decided;
    double expected;
};
constexpr DecidingCount deciding_counts[] = {
    // Near a midpoint: 4 limbs too few, whether first or after 1 and 2.
    {0.0, 0x1.6a09e667f3bcdp-27, 4, 8, 0x1.fffffffffffffp-1},
    {0.0, 0x1.6a09e667f3bcdp-27, 1, 8, 0x1.fffffffffffffp-1},
    {0.0, 0x1.6a09e667f3bcdp-27, 10, 10, 0x1.fffffffffffffp-1},
    // The hardest cases of the tables: 4 limbs enough.
    {0.0, 0x1.1c7fba68b550cp+1, 1, 4, -0x1.369c102fd263ep-1},
    {0x1.5ab021f825aeep+13, 0x1.9bd319fe06ef6p+11, 2, 4, 0x1.483916959b225p+0},
    // Results below 2^-3: 4 limbs too few.
    {0.0, 0x1.921fb54442d18p+0, 2, 8, 0x1.1a62633145c07p-54},
    {0x1p-60, 0x1p+0, 1, 8, 0x1p-60},
};

TEST(CorrectlyRoundedExactPath, DecidesAtTheFirstCountThatCan) {
    for (const DecidingCount& c : deciding_counts) {
        const bool cos = c.y == 0.0;
        testing::Message call;
        call << std::hexfloat << (cos ? "cos " : "atan2 ");
        if (!cos) call << c.y << " ";
        SCOPED_TRACE(call << c.x << " from " << c.first << " limbs");
        const cr::ExactPathResult result = cos ? cr::cos_exact_path_from(c.first, c.x)
                                               : cr::atan2_exact_path_from(c.first, c.y, c.x);
        EXPECT_EQ(result.limbs, c.decided);
        EXPECT_EQ(bits(result.value), bits(c.expected));
    }
}

// hi the rounded sum or product and lo the exact rest, for operands in
// either order (the second the larger catches the fast two-sum, exact only
// for the first the larger), far apart in size, and cancelling.
struct ExactCase {
    double a, b, hi, lo;
};
constexpr ExactCase two_sum_cases[] = {
    {0x1p+0, 0x1.0000000000001p+53, 0x1.0000000000002p+53, -0x1p+0},
    {0x1.0000000000001p+53, 0x1p+0, 0x1.0000000000002p+53, -0x1p+0},
    {0x1p+0, 0x1p-60, 0x1p+0, 0x1p-60},
    {0x1p-60, 0x1p+0, 0x1p+0, 0x1p-60},
    {0x1.0000000000001p+0, -0x1p+0, 0x1p-52, 0x0p+0},
    {0x1.921fb54442d18p+0, -0x1.921fb54442d17p+0, 0x1p-52, 0x0p+0},
    {-0x1.8p+1, 0x1.0000000000001p-51, -0x1.7ffffffffffffp+1, 0x1p-103},
    {0x1.0000000000001p-51, -0x1.8p+1, -0x1.7ffffffffffffp+1, 0x1p-103},
};
constexpr ExactCase two_product_cases[] = {
    {0x1.0000000000001p+0, 0x1.fffffffffffffp-1, 0x1p+0, 0x1.ffffffffffffep-54},
    {0x1.fffffffffffffp-1, 0x1.0000000000001p+0, 0x1p+0, 0x1.ffffffffffffep-54},
    {0x1.921fb54442d18p+0, 0x1.45f306dc9c883p-1, 0x1p+0, 0x1.a55600fae9a4p-56},
    {0x1.45f306dc9c883p-1, 0x1.921fb54442d18p+0, 0x1p+0, 0x1.a55600fae9a4p-56},
    {0x1.8p+1, 0x1.5555555555555p-500, 0x1p-498, -0x1p-552},
    {0x1.5555555555555p-500, 0x1.8p+1, 0x1p-498, -0x1p-552},
    {-0x1.fffffffffffffp+0, 0x1.fffffffffffffp+0, -0x1.ffffffffffffep+1, -0x1p-104},
    {0x1.0000000000001p+0, 0x1.0000000000001p+0, 0x1.0000000000002p+0, 0x1p-104},
};

TEST(DoubleDouble, SumsAndProductsAreExact) {
    for (const ExactCase& c : two_sum_cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "two_sum " << c.a << " " << c.b);
        const double_double::Sum sum = double_double::two_sum(c.a, c.b);
        EXPECT_EQ(bits(sum.hi), bits(c.hi));
        EXPECT_EQ(bits(sum.lo), bits(c.lo));
    }
    for (const ExactCase& c : two_product_cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "two_product " << c.a << " " << c.b);
        const double_double::Sum product = double_double::two_product(c.a, c.b);
        EXPECT_EQ(bits(product.hi), bits(c.hi));
        EXPECT_EQ(bits(product.lo), bits(c.lo));
    }
}

// At a power of two the gap below (toward zero) is half the gap above: each
// row's answer is whether hi + lo +- error stays strictly between the
// midpoints around hi.
struct RoundingTestCase {
    double hi, lo, error;
    bool rounds_to_hi;
};
constexpr RoundingTestCase rounding_test_cases[] = {
    {0x1p+0, -0x1.cp-56, 0x1p-70, true},
    {0x1p+0, -0x1.fffep-55, 0x1p-69, false},
    {0x1p+0, 0x1.fcp-54, 0x1p-70, true},
    {0x1p+0, 0x0p+0, 0x1p-54, false},
    {0x1p+0, 0x0p+0, 0x1p-55, true},
    {0x1.fffffffffffffp-1, 0x1.fep-55, 0x1p-70, true},
    {0x1.fffffffffffffp-1, 0x1.ffff8p-55, 0x1p-70, false},
    {-0x1p+0, 0x1p-55, 0x1p-70, true},
    {-0x1p+0, 0x1.fffep-55, 0x1p-69, false},
    {0x1p-10, -0x1p-65, 0x1p-74, true},
    {0x1p-10, -0x1.ffcp-65, 0x1p-74, false},
    // An interval that reaches a midpoint exactly, toward zero and away from
    // it, may round either way there: not to hi for certain.
    {0x1.8p+0, -0x1p-54, 0x1p-54, false},
    {0x1.8p+0, 0x1p-54, 0x1p-54, false},
};

TEST(DoubleDouble, RoundingTestTakesTheGapOnEachSideOfAPowerOfTwo) {
    for (const RoundingTestCase& c : rounding_test_cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hexfloat << "hi " << c.hi << " lo " << c.lo << " error " << c.error);
        EXPECT_EQ(double_double::rounds_to_hi({c.hi, c.lo}, c.error), c.rounds_to_hi);
    }
}

// A value within `error` units of a midpoint between two doubles may round
// either way: the exact path must leave it undecided there, and decide only
// beyond. With 4 limbs a unit is 2^-96, and 1 + 2^-53 is a midpoint.
TEST(FixedPoint, RoundingDecidesOnlyBeyondTheErrorOfAMidpoint) {
    using namespace fixed_point;
    const Fixed<4> midpoint = add(power_of_two<4>(96), power_of_two<4>(96 - 53));
    struct Case {
        int offset;  // units from the midpoint
        std::uint32_t error;
        bool decided;
        double value;
    } const cases[] = {
        {0, 0, false, 0.0},
        {-1, 0, true, 1.0},
        {1, 0, true, 0x1.0000000000001p+0},
        {-4096, 4096, false, 0.0},
        {4096, 4096, false, 0.0},
        {-4097, 4096, true, 1.0},
        {4097, 4096, true, 0x1.0000000000001p+0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset << " error " << c.error);
        Fixed<4> offset;
        offset.limb[0] = static_cast<std::uint32_t>(std::abs(c.offset));
        const Rounded rounded = round_to_double(
            c.offset < 0 ? subtract(midpoint, offset) : add(midpoint, offset), c.error);
        EXPECT_EQ(rounded.decided, c.decided);
        if (c.decided) {
            EXPECT_EQ(bits(rounded.value), bits(c.value));
        }
    }
}

// A quotient whose binary expansion ends within the limbs comes out exact;
// one that does not is cut, never rounded up.
TEST(FixedPoint, QuotientIsExactOrCutToWholeUnits) {
    struct Case {
        std::uint64_t numerator, denominator;
        std::uint32_t integer, fraction;  // the limbs of a Fixed<2>
    } const cases[] = {
        {1, 2, 0, 0x80000000},  {3, 4, 0, 0xc0000000}, {7, 1, 7, 0},
        {13, 4, 3, 0x40000000}, {1, 3, 0, 0x55555555}, {2, 3, 0, 0xaaaaaaaa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numerator << " / " << c.denominator);
        const fixed_point::Fixed<2> q = fixed_point::quotient<2>(c.numerator, c.denominator);
        EXPECT_EQ(q.limb[1], c.integer);
        EXPECT_EQ(q.limb[0], c.fraction);
    }
}

TEST(CorrectlyRoundedAtan2, ZeroComponentsGiveZeroOrAQuarterTurn) {
    EXPECT_EQ(bits(cr::atan2(0.0, 1.0)), bits(0.0));
    EXPECT_EQ(bits(cr::atan2(0.0, 0.0)), bits(0.0));
    EXPECT_EQ(bits(cr::atan2(5.0, 0.0)), bits(0x1.921fb54442d18p+0));
}

// Below 2^-60 the quotient is its own atan; above, t^3/3 matters where the
// quotient lies just above a midpoint and its atan below it, as here: y/x
// is 2^-106 (relative) above the midpoint, and atan t about t^2/3 below t.
TEST(CorrectlyRoundedAtan2, AQuotientJustAboveAMidpointRoundsAsItsAtanDoes) {
    struct Case {
        double y, x, atan2;
    } const cases[] = {
        {0x1p-44, 0x1.fffffffffffffp+0, 0x1p-45},
        {0x1p-49, 0x1.fffffffffffffp+0, 0x1p-50},
        {0x1.3333333333336p-45, 0x1.3333333333333p+0, 0x1.0000000000002p-45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << "atan2 " << c.y << " " << c.x);
        EXPECT_NE(bits(c.y / c.x), bits(c.atan2));
        EXPECT_EQ(bits(cr::atan2(c.y, c.x)), bits(c.atan2));
    }
}

}  // namespace
}  // namespace korvale
