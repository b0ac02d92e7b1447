// cos and atan2 of doubles rounded to nearest by MPFR: the reference that
// the program's own are checked against.
#pragma once

#include <mpfr.h>

namespace korvale::exactness {

inline double mpfr_rounded_cos(double x) {
    mpfr_t value;
    mpfr_init2(value, 53);
    mpfr_set_d(value, x, MPFR_RNDN);
    mpfr_cos(value, value, MPFR_RNDN);
    const double result = mpfr_get_d(value, MPFR_RNDN);
    mpfr_clear(value);
    return result;
}

inline double mpfr_rounded_atan2(double y, double x) {
    mpfr_t value, second;
    mpfr_inits2(53, value, second, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(value, y, MPFR_RNDN);
    mpfr_set_d(second, x, MPFR_RNDN);
    mpfr_atan2(value, value, second, MPFR_RNDN);
    const double result = mpfr_get_d(value, MPFR_RNDN);
    mpfr_clears(value, second, static_cast<mpfr_ptr>(nullptr));
    return result;
}

}  // namespace korvale::exactness
