#include "geodesy/correctly_rounded.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "exactness/correctly_rounded_cases.h"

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

TEST(CorrectlyRoundedAtan2, ZeroComponentsGiveZeroOrAQuarterTurn) {
    EXPECT_EQ(bits(cr::atan2(0.0, 1.0)), bits(0.0));
    EXPECT_EQ(bits(cr::atan2(0.0, 0.0)), bits(0.0));
    EXPECT_EQ(bits(cr::atan2(5.0, 0.0)), bits(0x1.921fb54442d18p+0));
}

}  // namespace
}  // namespace korvale
