// The tables of correctly_rounded_test against MPFR itself, and a live
// comparison on random arguments, where MPFR is installed.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <random>

#include "exactness/correctly_rounded_cases.h"
#include "geodesy/correctly_rounded.h"

namespace korvale {
namespace {

namespace cr = correctly_rounded;

double mpfr_cos(double x) {
    mpfr_t a;
    mpfr_init2(a, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_cos(a, a, MPFR_RNDN);
    const double result = mpfr_get_d(a, MPFR_RNDN);
    mpfr_clear(a);
    return result;
}

double mpfr_atan2(double y, double x) {
    mpfr_t a, b;
    mpfr_inits2(53, a, b, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, y, MPFR_RNDN);
    mpfr_set_d(b, x, MPFR_RNDN);
    mpfr_atan2(a, a, b, MPFR_RNDN);
    const double result = mpfr_get_d(a, MPFR_RNDN);
    mpfr_clears(a, b, static_cast<mpfr_ptr>(nullptr));
    return result;
}

TEST(CorrectlyRoundedTables, HoldMpfrResults) {
    for (const exactness::CosCase& c : exactness::cos_cases)
        EXPECT_EQ(mpfr_cos(c.x), c.expected) << std::hexfloat << "cos " << c.x;
    for (const exactness::Atan2Case& c : exactness::atan2_cases)
        EXPECT_EQ(mpfr_atan2(c.y, c.x), c.expected)
            << std::hexfloat << "atan2 " << c.y << " " << c.x;
}

TEST(CorrectlyRounded, EqualsMpfrOnRandomArgumentsOfTheDomain) {
    std::mt19937_64 random(std::random_device{}());
    std::uniform_real_distribution<double> angle(0x1.657184ae7441dp-3, 0x1.fc52d0d46971ep+2);
    std::uniform_real_distribution<double> component(0.0, 20000.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = angle(random);
        ASSERT_EQ(cr::cos(x), mpfr_cos(x)) << std::hexfloat << "cos " << x;
        const double ew = component(random);
        const double ns = component(random);
        ASSERT_EQ(cr::atan2(ew, ns), mpfr_atan2(ew, ns))
            << std::hexfloat << "atan2 " << ew << " " << ns;
    }
}

}  // namespace
}  // namespace korvale
