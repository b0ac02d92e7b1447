// Searches the arguments whose cos (or atan2) lies closest to a midpoint
// between two doubles, the hardest to round: random arguments across the
// domain the distance computation reaches are screened with the fast
// estimate, and the closest are measured again with MPFR at 300 bits.
// Writes tests/exactness/correctly_rounded_cases.h, the tables of
// tests/correctly_rounded_test.cpp: the domain's edges and other telling
// arguments, then the hardest cases found, each with MPFR's correctly
// rounded result and its distance from the nearest midpoint in ulps.
//
//   build/tests/exactness/hardest_cases [arguments to screen, default 400000000] [seed] |
//       clang-format --assume-filename=tests/exactness/correctly_rounded_cases.h >
//       tests/exactness/correctly_rounded_cases.h
#include <mpfr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "geodesy/correctly_rounded.h"
#include "geodesy/double_double.h"

namespace {

namespace cr = korvale::correctly_rounded;

constexpr double cos_lowest = 0x1.657184ae7441dp-3;
constexpr double cos_highest = 0x1.fc52d0d46971ep+2;
constexpr std::size_t kept = 12;

struct Candidate {
    double y, x;
    double distance;  // from the midpoint, in ulps of the result, estimated
};

// How far hi + lo lies from the nearest midpoint, in ulps of hi.
double midpoint_distance(const cr::Estimate& e) {
    const double ulp = korvale::double_double::ulp(e.hi);
    return std::fabs(0.5 - std::fabs(e.lo) / ulp);
}

void keep(std::vector<Candidate>& best, Candidate c) {
    best.push_back(c);
    std::sort(best.begin(), best.end(),
              [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
    if (best.size() > kept) best.pop_back();
}

// The distance from the midpoint measured with MPFR, and the rounded value.
void print_row(mpfr_t precise, const char* arguments) {
    mpfr_t rounded, ulp, difference;
    mpfr_inits2(300, rounded, ulp, difference, static_cast<mpfr_ptr>(nullptr));
    const double nearest = mpfr_get_d(precise, MPFR_RNDN);
    mpfr_set_d(rounded, nearest, MPFR_RNDN);
    mpfr_sub(difference, precise, rounded, MPFR_RNDN);
    // The ulp of the binade the true value lies in.
    mpfr_set_d(ulp, korvale::double_double::ulp(mpfr_get_d(precise, MPFR_RNDZ)), MPFR_RNDN);
    mpfr_div(difference, difference, ulp, MPFR_RNDN);
    mpfr_abs(difference, difference, MPFR_RNDN);
    mpfr_d_sub(difference, 0.5, difference, MPFR_RNDN);
    std::printf("    {%s, %a, %.3e},\n", arguments, nearest, mpfr_get_d(difference, MPFR_RNDN));
    mpfr_clears(rounded, ulp, difference, static_cast<mpfr_ptr>(nullptr));
}

// Doubles next to and nearest k pi/m for the pairs (k, m) given: cos is 0,
// +-1 or +-1/2 there.
std::vector<double> near_multiples_of_pi() {
    const int multiples[][2] = {{1, 2}, {3, 2}, {5, 2}, {1, 1}, {2, 1}, {1, 3},
                                {2, 3}, {4, 3}, {5, 3}, {7, 3}, {8, 3}};
    std::vector<double> arguments;
    mpfr_t value;
    mpfr_init2(value, 300);
    for (const auto& km : multiples) {
        mpfr_const_pi(value, MPFR_RNDN);
        mpfr_mul_si(value, value, km[0], MPFR_RNDN);
        mpfr_div_si(value, value, km[1], MPFR_RNDN);
        const double nearest = mpfr_get_d(value, MPFR_RNDN);
        arguments.insert(arguments.end(),
                         {std::nextafter(nearest, 0.0), nearest, std::nextafter(nearest, 9.0)});
    }
    mpfr_clear(value);
    return arguments;
}

void print_cos_rows(const char* comment, const std::vector<double>& arguments) {
    mpfr_t argument, precise;
    mpfr_inits2(300, argument, precise, static_cast<mpfr_ptr>(nullptr));
    char text[128];
    std::printf("%s", comment);
    for (double x : arguments) {
        mpfr_set_d(argument, x, MPFR_RNDN);
        mpfr_cos(precise, argument, MPFR_RNDN);
        std::snprintf(text, sizeof text, "%a", x);
        print_row(precise, text);
    }
    mpfr_clears(argument, precise, static_cast<mpfr_ptr>(nullptr));
}

void print_cos_edges() {
    std::vector<double> cos_arguments{
        cos_lowest, std::nextafter(cos_lowest, 0.0), cos_highest, std::nextafter(cos_highest, 9.0),
        8.0, std::nextafter(8.0, 0.0), 0x1p-27, 0.0,
        // Where the fast estimate's table point changes: j/64 + 1/128 and below.
        0x1.2p-6, std::nextafter(0x1.2p-6, 0.0), 0x1.0f8p+2, std::nextafter(0x1.0f8p+2, 0.0)};
    const std::vector<double> near_pi = near_multiples_of_pi();
    cos_arguments.insert(cos_arguments.end(), near_pi.begin(), near_pi.end());
    print_cos_rows(
        "    // The domain's ends and 8, the table points' switches, the doubles at\n"
        "    // and beside the multiples of pi/2, pi and pi/3.\n",
        cos_arguments);
    print_cos_rows(
        "    // Near a zero of cos, where a bound of the estimate 64 times too small\n"
        "    // rounds wrongly.\n",
        {0x1.8e08f0b14d58fp+0});
}

void print_atan2_rows(const char* comment, const std::vector<std::array<double, 2>>& pairs) {
    mpfr_t argument, second, precise;
    mpfr_inits2(300, argument, second, precise, static_cast<mpfr_ptr>(nullptr));
    char text[128];
    std::printf("%s", comment);
    for (const auto& yx : pairs) {
        mpfr_set_d(argument, yx[0], MPFR_RNDN);
        mpfr_set_d(second, yx[1], MPFR_RNDN);
        mpfr_atan2(precise, argument, second, MPFR_RNDN);
        std::snprintf(text, sizeof text, "%a, %a", yx[0], yx[1]);
        print_row(precise, text);
    }
    mpfr_clears(argument, second, precise, static_cast<mpfr_ptr>(nullptr));
}

void print_atan2_edges() {
    print_atan2_rows(
        "    // A zero component, equal components, the ratios where the methods\n"
        "    // change (2^-60, 0.4, 1/512), subnormal and huge components, and the\n"
        "    // program's most lopsided components.\n",
        {{1.0, 0.0},
         {1.0, 1.0},
         {0x1p-60, 1.0},
         {std::nextafter(0x1p-60, 0.0), 1.0},
         {std::nextafter(0x1p-60, 1.0), 1.0},
         {1.0, 0x1p-60},
         {1.0, std::nextafter(0x1p-60, 0.0)},
         {2.0, 5.0},
         {std::nextafter(2.0, 3.0), 5.0},
         {0x1p-9, 1.0},
         {std::nextafter(0x1p-9, 0.0), 1.0},
         {0x1.8p+1023, 0x1p+1023},
         {0x1.fffffffffffffp+1023, 0x1.5555555555555p+1022},
         {0x1p-1074, 0x1p-1073},
         {0x1p-1022, 0x1.8p-1021},
         {3.0, 0x1p-1074},
         // A north-south component of one ulp of a latitude difference
         // against the longest east-west one.
         {2.0e4, 1.0e-13},
         {1.0e-13, 2.0e4}});
    print_atan2_rows(
        "    // Ratios between 2^-10 and 2^-9 that a bound of the estimate 64 times\n"
        "    // too small rounds wrongly.\n",
        {{0x1.0fd4568b5580bp+5, 0x1.375155584f6d6p+14}});
    print_atan2_rows(
        "    // Just below 2^-10: the rounding test must take the smaller gap below a\n"
        "    // power of two.\n",
        {{0x1.e6a90189524f7p+2, 0x1.e6a8f765cce72p+12}});
    print_atan2_rows(
        "    // Ratios from 2^-33 to 2^-30 (a bearing near the pole) whose atan rounds\n"
        "    // otherwise than the ratio, and one of them swapped: the shortcut for\n"
        "    // tiny ratios must not reach them.\n",
        {{0x1.38afbfff62c53p-19, 0x1.791fa5f1c00f1p+12},
         {0x1.89620e4e604cap-18, 0x1.582a1b7813cfcp+13},
         {0x1.5114efdc4b4e9p-19, 0x1.098db275e81acp+14},
         {0x1.791fa5f1c00f1p+12, 0x1.38afbfff62c53p-19}});
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 400000000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 14;
    std::mt19937_64 random(seed);
    std::vector<Candidate> cos_best, atan2_best;
    std::uniform_real_distribution<double> cos_argument(cos_lowest, cos_highest);
    std::uniform_real_distribution<double> component(0.0, 20000.0);
    for (long i = 0; i < count; ++i) {
        const double x = cos_argument(random);
        const double d = midpoint_distance(cr::cos_estimate(x));
        if (cos_best.size() < kept || d < cos_best.back().distance) keep(cos_best, {0.0, x, d});
        const double ew = component(random);
        const double ns = component(random);
        if (!(ew > 0.0 && ns > 0.0)) continue;
        const double e = midpoint_distance(cr::atan2_estimate(ew, ns));
        if (atan2_best.size() < kept || e < atan2_best.back().distance)
            keep(atan2_best, {ew, ns, e});
    }
    mpfr_t argument, second, precise;
    mpfr_inits2(300, argument, second, precise, static_cast<mpfr_ptr>(nullptr));
    char text[128];
    std::printf(
        "// Generated by tests/exactness/hardest_cases.cpp from MPFR; do not edit.\n"
        "#pragma once\n\nnamespace korvale::exactness {\n\n"
        "// cos x rounded to nearest, and how far cos x lies from the nearest\n"
        "// midpoint between two doubles (ulps).\n"
        "struct CosCase {\n    double x, expected, midpoint_distance;\n};\n"
        "struct Atan2Case {\n    double y, x, expected, midpoint_distance;\n};\n\n"
        "inline constexpr CosCase cos_cases[] = {\n");
    print_cos_edges();
    std::printf("    // The closest to a midpoint among %ld random arguments (seed %lu).\n", count,
                seed);
    for (const Candidate& c : cos_best) {
        mpfr_set_d(argument, c.x, MPFR_RNDN);
        mpfr_cos(precise, argument, MPFR_RNDN);
        std::snprintf(text, sizeof text, "%a", c.x);
        print_row(precise, text);
    }
    std::printf("};\n\ninline constexpr Atan2Case atan2_cases[] = {\n");
    print_atan2_edges();
    std::printf(
        "    // The closest to a midpoint among %ld random pairs of components of 0 to\n"
        "    // 20000 km.\n",
        count);
    for (const Candidate& c : atan2_best) {
        mpfr_set_d(argument, c.y, MPFR_RNDN);
        mpfr_set_d(second, c.x, MPFR_RNDN);
        mpfr_atan2(precise, argument, second, MPFR_RNDN);
        std::snprintf(text, sizeof text, "%a, %a", c.y, c.x);
        print_row(precise, text);
    }
    mpfr_clears(argument, second, precise, static_cast<mpfr_ptr>(nullptr));
    std::printf("};\n\n}  // namespace korvale::exactness\n");
}
