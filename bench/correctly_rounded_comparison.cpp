// Compares the program's correctly rounded cos and atan2 with MPFR over
// millions of random arguments across the domain the distance computation
// reaches, and reports: results that differ from MPFR's correctly rounded
// one (there must be none), results that differ from the C library's, the
// largest error of the fast estimates as a share of their bound, and how
// often the exact path was taken; then the exact path alone on a hundredth
// as many arguments. A report, not a test.
//
//   build/bench/correctly_rounded_comparison [arguments per function, default 4000000] [seed]
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "exactness/mpfr_reference.h"
#include "geodesy/correctly_rounded.h"
#include "geodesy/double_double.h"

namespace {

namespace cr = korvale::correctly_rounded;

// The reachable cos arguments (see geodesy/correctly_rounded.h).
constexpr double cos_lowest = 0x1.657184ae7441dp-3;
constexpr double cos_highest = 0x1.fc52d0d46971ep+2;

struct Tally {
    long count = 0;
    long differ_from_mpfr = 0;
    long differ_from_libm = 0;
    long exact_path = 0;
    double worst_error_share = 0.0;  // largest |error| / bound of the estimate
    double worst_argument_1 = 0.0, worst_argument_2 = 0.0;
};

class Reference {
public:
    Reference() {
        mpfr_init2(argument_, 53);
        mpfr_init2(second_, 53);
        mpfr_init2(precise_, 250);
        mpfr_init2(error_, 250);
    }
    ~Reference() {
        mpfr_clears(argument_, second_, precise_, error_, static_cast<mpfr_ptr>(nullptr));
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    double cos(double x) {
        mpfr_set_d(argument_, x, MPFR_RNDN);
        mpfr_cos(precise_, argument_, MPFR_RNDN);
        return korvale::exactness::mpfr_rounded_cos(x);
    }
    double atan2(double y, double x) {
        mpfr_set_d(argument_, y, MPFR_RNDN);
        mpfr_set_d(second_, x, MPFR_RNDN);
        mpfr_atan2(precise_, argument_, second_, MPFR_RNDN);
        return korvale::exactness::mpfr_rounded_atan2(y, x);
    }
    // |last precise value - (hi + lo)|
    double error_of(const cr::Estimate& estimate) {
        mpfr_sub_d(error_, precise_, estimate.hi, MPFR_RNDN);
        mpfr_sub_d(error_, error_, estimate.lo, MPFR_RNDN);
        return std::fabs(mpfr_get_d(error_, MPFR_RNDN));
    }

private:
    mpfr_t argument_, second_, precise_, error_;
};

void record(Tally& tally, double result, double reference, double libm,
            const cr::Estimate& estimate, double error, double a1, double a2) {
    ++tally.count;
    if (std::memcmp(&result, &reference, sizeof result) != 0) {
        ++tally.differ_from_mpfr;
        std::printf("DIFFERS from MPFR: arguments %a %a: %a, MPFR %a\n", a1, a2, result, reference);
    }
    if (std::memcmp(&result, &libm, sizeof result) != 0) ++tally.differ_from_libm;
    if (!korvale::double_double::rounds_to_hi({estimate.hi, estimate.lo}, estimate.error_bound))
        ++tally.exact_path;
    const double share = error / estimate.error_bound;
    if (share > tally.worst_error_share) {
        tally.worst_error_share = share;
        tally.worst_argument_1 = a1;
        tally.worst_argument_2 = a2;
    }
}

void report(const char* name, const Tally& t) {
    std::printf(
        "%s: %ld arguments, %ld differ from MPFR, %ld differ from the C library, exact path "
        "%ld times (1 in %.0f), largest estimate error %.4f of its bound (at %a %a)\n",
        name, t.count, t.differ_from_mpfr, t.differ_from_libm, t.exact_path,
        t.exact_path != 0 ? static_cast<double>(t.count) / static_cast<double>(t.exact_path) : 0.0,
        t.worst_error_share, t.worst_argument_1, t.worst_argument_2);
}

}  // namespace

int main(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 4000000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 14;
    std::mt19937_64 random(seed);
    Reference reference;

    Tally cos_tally;
    std::uniform_real_distribution<double> cos_argument(cos_lowest, cos_highest);
    for (long i = 0; i < count; ++i) {
        const double x = cos_argument(random);
        const double expected = reference.cos(x);
        const cr::Estimate estimate = cr::cos_estimate(x);
        record(cos_tally, cr::cos(x), expected, std::cos(x), estimate, reference.error_of(estimate),
               x, 0.0);
    }
    report("cos", cos_tally);

    // Components as the computation makes them: kilometres from 0 to about
    // 20000, half of them with a ratio spread evenly in its logarithm from
    // 2^-60 to 2^60 (one component very small against the other).
    Tally atan2_tally;
    std::uniform_real_distribution<double> component(0.0, 20000.0);
    std::uniform_real_distribution<double> log_ratio(-60.0, 60.0);
    for (long i = 0; i < count; ++i) {
        double y = component(random);
        const double x = component(random);
        if (i % 2 == 1) y = x * std::exp2(log_ratio(random));
        if (!(y > 0.0 && x > 0.0)) continue;
        const double expected = reference.atan2(y, x);
        const cr::Estimate estimate = cr::atan2_estimate(y, x);
        const double ratio = y / x;
        const bool estimated = ratio >= 0x1p-60 && ratio <= 0x1p+60;
        record(atan2_tally, cr::atan2(y, x), expected, std::atan2(y, x),
               estimated ? estimate : cr::Estimate{expected, 0.0, 1.0},
               estimated ? reference.error_of(estimate) : 0.0, y, x);
    }
    report("atan2", atan2_tally);

    long exact_path_differences = 0;
    const long exact_count = count / 100;
    for (long i = 0; i < exact_count; ++i) {
        const double x = cos_argument(random);
        if (cr::cos_exact_path(x) != reference.cos(x)) {
            ++exact_path_differences;
            std::printf("exact path DIFFERS from MPFR: cos %a\n", x);
        }
        const double y = component(random);
        const double z = y * std::exp2(log_ratio(random));
        if (cr::atan2_exact_path(y, z) != reference.atan2(y, z)) {
            ++exact_path_differences;
            std::printf("exact path DIFFERS from MPFR: atan2 %a %a\n", y, z);
        }
    }
    std::printf("exact path alone: %ld arguments for each function, %ld differ from MPFR\n",
                exact_count, exact_path_differences);
    return cos_tally.differ_from_mpfr + atan2_tally.differ_from_mpfr + exact_path_differences == 0
               ? 0
               : 1;
}
