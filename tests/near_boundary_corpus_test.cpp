// Routes whose shown figures lie within a few ulps of a rounding boundary
// (exactness/near_boundary_corpus.txt, compiled in), against the figures of a
// reference evaluation with MPFR's cos and atan2: the same texts and the same
// bits, on every build.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/types.h"
#include "geodesy/geodesy.h"
#include "screen/format_fixed.h"

namespace korvale {
namespace {

constexpr const char* corpus_lines[] = {
#include "near_boundary_corpus.inc"
};

// The fields of one line: the typed coordinates, the same in decimal
// degrees, the shown figures and the bits of every figure.
struct CorpusRoute {
    std::array<std::string, 4> typed;
    std::array<double, 4> degrees;     // FROM lat, FROM lng, TO lat, TO lng
    std::array<std::string, 5> shown;  // km, m, mi, ft, bearing
    std::array<double, 7> figures;     // km, m, mi, ft, bearing, ns, ew
};

double read_hex(std::istringstream& in) {
    std::string word;
    in >> word;
    return std::strtod(word.c_str(), nullptr);
}

CorpusRoute parse(const char* line) {
    std::istringstream in(line);
    CorpusRoute route;
    for (std::string& t : route.typed) in >> t;
    for (double& d : route.degrees) d = read_hex(in);
    for (std::string& s : route.shown) in >> s;
    for (double& f : route.figures) f = read_hex(in);
    return route;
}

// The figures of a computation in the order of the corpus, with the widths
// the screen shows them in.
std::array<double, 7> figures_of(const RouteResult& r) {
    return {r.distance_km, r.distance_m, r.distance_mi, r.distance_ft,
            r.bearing_deg, r.ns_km,      r.ew_km};
}
constexpr std::array<int, 5> shown_widths{8, 15, 8, 15, 8};
constexpr std::array<const char*, 7> figure_names{"km", "m", "mi", "ft", "bearing", "ns", "ew"};

std::string right_aligned(const std::string& text, int width) {
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

TEST(NearBoundaryCorpus, EveryRouteShowsTheReferenceTextsAndBits) {
    ASSERT_GT(std::size(corpus_lines), 1000u);
    int differences = 0;
    for (const char* line : corpus_lines) {
        const CorpusRoute expected = parse(line);
        RouteResult route;
        compute_route(expected.degrees[0], expected.degrees[1], expected.degrees[2],
                      expected.degrees[3], route);
        const std::array<double, 7> figures = figures_of(route);
        for (std::size_t i = 0; i < figures.size(); ++i) {
            const bool same_text =
                i >= shown_widths.size() || format_fixed(figures[i], shown_widths[i], 2) ==
                                                right_aligned(expected.shown[i], shown_widths[i]);
            const bool same_bits = std::bit_cast<std::uint64_t>(figures[i]) ==
                                   std::bit_cast<std::uint64_t>(expected.figures[i]);
            if (same_text && same_bits) continue;
            if (++differences <= 20)
                ADD_FAILURE() << figure_names[i] << " of " << expected.typed[0] << " "
                              << expected.typed[1] << " to " << expected.typed[2] << " "
                              << expected.typed[3] << ": " << std::hexfloat << figures[i]
                              << ", expected " << expected.figures[i];
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace korvale
