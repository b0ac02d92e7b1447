// Writes tests/exactness/near_boundary_corpus.txt: routes between typed
// positions whose shown figures (two decimals) lie within a few ulps of a
// rounding boundary, where the last bit of a cos or an atan2 decides the
// text. Random typed positions are screened with the program's own
// compute_route; each kept route is then evaluated again step by step in
// double arithmetic with cos and atan2 from MPFR (rounded to nearest), and
// the figures written are that reference's, with their texts rounded half
// away from zero on the exact binary value.
//
//   build/tests/exactness/near_boundary_corpus_generator [routes] [seed] >
//       tests/exactness/near_boundary_corpus.txt
// The default, 2000 routes, screens about 400 million.
#include <mpfr.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "common/types.h"
#include "geodesy/double_double.h"
#include "geodesy/geodesy.h"
#include "mpfr_reference.h"

namespace {

using korvale::exactness::mpfr_rounded_atan2;
using korvale::exactness::mpfr_rounded_cos;

// A shown figure this many ulps or fewer from a rounding boundary counts as
// near it.
constexpr double near_ulps = 8.0;

// One typed coordinate: degrees, minutes, tenths of seconds.
struct Typed {
    int degrees, minutes, tenths;

    // As the entry converts it: ((degrees * 3600 + minutes * 60) + seconds)
    // times the double nearest 1/3600.
    double decimal_degrees() const {
        const double seconds = tenths / 10.0;
        return ((degrees * 3600.0 + minutes * 60.0) + seconds) * 0.0002777777777777778;
    }
    // The nine-character form the user types, as 0740012.5.
    std::string text() const {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%03d%02d%02d.%d", degrees % 1000, minutes % 100,
                      tenths / 10 % 100, tenths % 10);
        return buffer;
    }
};

// The distance and bearing formula, step by step in the program's order and
// with its constants, cos and atan2 rounded by MPFR.
korvale::RouteResult reference_route(double from_lat, double from_lng, double to_lat,
                                     double to_lng) {
    const double ml = ((to_lat + from_lat) * 0.5) * 0.017453292519943;
    const double kpd_lat =
        111.13209 - 0.56605 * mpfr_rounded_cos(ml + ml) + 0.0012 * mpfr_rounded_cos(4.0 * ml);
    const double kpd_lng = 111.41513 * mpfr_rounded_cos(ml) - 0.09455 * mpfr_rounded_cos(3.0 * ml) +
                           0.00012 * mpfr_rounded_cos(5.0 * ml);
    const double ns = (from_lat - to_lat) * kpd_lat;
    const double ew = (from_lng - to_lng) * kpd_lng;
    korvale::RouteResult r;
    r.ns_km = std::fabs(ns);
    r.ew_km = std::fabs(ew);
    r.distance_km = std::sqrt(ns * ns + ew * ew);
    const double base =
        r.ns_km > 0.0 ? mpfr_rounded_atan2(r.ew_km, r.ns_km) * 57.29577951308329 : 90.0;
    const bool south = from_lat > to_lat;
    const bool east = from_lng > to_lng;
    r.bearing_deg = south ? (east ? 180.0 - base : 180.0 + base) : (east ? base : 360.0 - base);
    if (from_lat == to_lat && from_lng == to_lng) r.bearing_deg = 0.0;
    r.distance_m = r.distance_km * 1000.0;
    r.distance_mi = r.distance_km * 0.6215040523009467;
    r.distance_ft = r.distance_mi * 5280.0;
    return r;
}

// The shown figures: km, m, mi, ft, bearing.
std::array<double, 5> shown(const korvale::RouteResult& r) {
    return {r.distance_km, r.distance_m, r.distance_mi, r.distance_ft, r.bearing_deg};
}

// Whether v lies within near_ulps of a boundary k + 1/2 hundredths, judged
// in double arithmetic with a margin for its rounding.
bool near_a_boundary(double v) {
    if (v <= 0.0) return false;
    const double hundredths = v * 100.0;
    const double from_boundary = std::fabs(hundredths - std::floor(hundredths) - 0.5);
    return from_boundary * 0.01 <= (near_ulps + 1.0) * korvale::double_double::ulp(v);
}

// The same, exactly, with MPFR.
bool exactly_near_a_boundary(double v) {
    mpfr_t value, boundary;
    mpfr_inits2(200, value, boundary, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(value, v, MPFR_RNDN);
    mpfr_mul_ui(boundary, value, 100, MPFR_RNDN);
    mpfr_floor(boundary, boundary);
    mpfr_add_d(boundary, boundary, 0.5, MPFR_RNDN);
    mpfr_div_ui(boundary, boundary, 100, MPFR_RNDN);
    mpfr_sub(boundary, boundary, value, MPFR_RNDN);
    mpfr_abs(boundary, boundary, MPFR_RNDN);
    const bool near = mpfr_get_d(boundary, MPFR_RNDN) <= near_ulps * korvale::double_double::ulp(v);
    mpfr_clears(value, boundary, static_cast<mpfr_ptr>(nullptr));
    return near;
}

// v with two decimals, rounded half away from zero on its exact value.
std::string two_decimals(double v) {
    mpfr_t value;
    mpfr_init2(value, 200);
    mpfr_set_d(value, v, MPFR_RNDN);
    mpfr_mul_ui(value, value, 100, MPFR_RNDN);
    mpfr_round(value, value);
    char buffer[64];
    mpfr_snprintf(buffer, sizeof buffer, "%.0Rf", value);
    mpfr_clear(value);
    std::string digits = buffer;
    if (digits.size() < 3) digits = std::string(3 - digits.size(), '0') + digits;
    const std::size_t point = digits.size() - 2;
    return digits.substr(0, point) + "." + digits.substr(point);
}

Typed random_typed(std::mt19937_64& random, int degrees_upper) {
    std::uniform_int_distribution<int> degrees(10, degrees_upper);
    std::uniform_int_distribution<int> minutes(0, 59);
    std::uniform_int_distribution<int> tenths(0, 599);
    return {degrees(random), minutes(random), tenths(random)};
}

}  // namespace

int main(int argc, char** argv) {
    const long wanted = argc > 1 ? std::atol(argv[1]) : 2000;
    const unsigned long seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 14;
    std::mt19937_64 random(seed);
    std::printf(
        "# Routes whose shown figures lie within %.0f ulps of a rounding boundary, from\n"
        "# tests/exactness/near_boundary_corpus_generator.cpp (seed %lu).\n"
        "# FROM lat, FROM lng, TO lat, TO lng as typed; the same in decimal degrees;\n"
        "# km, m, mi, ft and bearing as shown; the bits of km, m, mi, ft, bearing, ns\n"
        "# and ew, all from a reference evaluation with MPFR's cos and atan2.\n",
        near_ulps, seed);
    long written = 0;
    long screened = 0;
    while (written < wanted) {
        ++screened;
        // First a route whose feet once showed .49 for .48, where the C
        // library's cos ran without fused multiply-add.
        const Typed typed[4] = {screened == 1 ? Typed{55, 19, 390} : random_typed(random, 90),
                                screened == 1 ? Typed{38, 55, 205} : random_typed(random, 180),
                                screened == 1 ? Typed{43, 47, 451} : random_typed(random, 90),
                                screened == 1 ? Typed{158, 28, 402} : random_typed(random, 180)};
        double degrees[4];
        for (int i = 0; i < 4; ++i) degrees[i] = typed[i].decimal_degrees();
        korvale::RouteResult route;
        korvale::compute_route(degrees[0], degrees[1], degrees[2], degrees[3], route);
        bool candidate = false;
        for (double v : shown(route)) candidate = candidate || near_a_boundary(v);
        if (!candidate) continue;
        const korvale::RouteResult r =
            reference_route(degrees[0], degrees[1], degrees[2], degrees[3]);
        bool near = false;
        for (double v : shown(r)) near = near || exactly_near_a_boundary(v);
        if (!near) continue;
        std::string line;
        for (const Typed& t : typed) line += t.text() + " ";
        char buffer[64];
        for (double d : degrees) {
            std::snprintf(buffer, sizeof buffer, "%a ", d);
            line += buffer;
        }
        for (double v : shown(r)) line += two_decimals(v) + " ";
        for (double v : {r.distance_km, r.distance_m, r.distance_mi, r.distance_ft, r.bearing_deg,
                         r.ns_km, r.ew_km}) {
            std::snprintf(buffer, sizeof buffer, "%a ", v);
            line += buffer;
        }
        line.pop_back();
        std::printf("%s\n", line.c_str());
        ++written;
    }
    std::fprintf(stderr, "%ld routes screened, %ld written\n", screened, written);
}
