// The tables of correctly_rounded_test against MPFR itself, and a live
// comparison on random arguments, where MPFR is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exactness/correctly_rounded_cases.h"
#include "exactness/mpfr_reference.h"
#include "geodesy/correctly_rounded.h"

namespace korvale {
namespace {

namespace cr = correctly_rounded;

using exactness::mpfr_rounded_atan2;
using exactness::mpfr_rounded_cos;

TEST(CorrectlyRoundedTables, HoldMpfrResults) {
    for (const exactness::CosCase& c : exactness::cos_cases)
        EXPECT_EQ(mpfr_rounded_cos(c.x), c.expected) << std::hexfloat << "cos " << c.x;
    for (const exactness::Atan2Case& c : exactness::atan2_cases)
        EXPECT_EQ(mpfr_rounded_atan2(c.y, c.x), c.expected)
            << std::hexfloat << "atan2 " << c.y << " " << c.x;
}

TEST(CorrectlyRounded, EqualsMpfrOnRandomArgumentsOfTheDomain) {
    std::mt19937_64 random(std::random_device{}());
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

}  // namespace
}  // namespace korvale
