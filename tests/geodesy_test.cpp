#include "geodesy/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "geodesy/correctly_rounded.h"

namespace korvale {
namespace {

std::string two_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

struct WorkedExample {
    const char* name;
    double from_lat, from_lng, to_lat, to_lng;  // decimal degrees as entry makes them
    const char *km, *m, *mi, *ft, *bearing, *ns, *ew;
};

// Positions and figures as the screen shows them, worked out independently.
// The long distance pins the mile factor: 1/1.609 taken in double precision
// instead of single would show 0.27 ft less.
const WorkedExample worked_examples[] = {
    {"short, TO north-east", 45.0, 100.0, 45.00277777777778, 99.99722222222222, "0.38", "378.50",
     "0.24", "1242.07", "35.36", "0.31", "0.22"},
    {"short, TO south-west", 52.20847222222222, 121.6695, 52.20341666666666, 121.67797222222222,
     "0.81", "807.42", "0.50", "2649.58", "225.84", "0.56", "0.58"},
    {"same point", 45.0, 100.0, 45.0, 100.0, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00",
     "0.00"},
    {"same latitude, TO east", 45.0, 100.0, 45.0, 99.0, "78.85", "78849.17", "49.01", "258746.80",
     "90.00", "0.00", "78.85"},
    {"same latitude, TO west", 45.0, 100.0, 45.0, 101.0, "78.85", "78849.17", "49.01", "258746.80",
     "270.00", "0.00", "78.85"},
    {"same longitude, TO north", 45.0, 100.0, 46.0, 100.0, "111.14", "111140.77", "69.07",
     "364713.04", "360.00", "111.14", "0.00"},
    {"same longitude, TO south", 45.0, 100.0, 44.0, 100.0, "111.12", "111121.01", "69.06",
     "364648.20", "180.00", "111.12", "0.00"},
    {"TO north-east", 45.0, 100.0, 46.0, 99.0, "135.87", "135872.44", "84.45", "445871.02", "35.12",
     "111.14", "78.16"},
    {"TO south-east", 45.0, 100.0, 44.0, 99.0, "136.65", "136649.92", "84.93", "448422.37",
     "144.41", "111.12", "79.53"},
    {"TO south-west", 45.0, 100.0, 44.0, 101.0, "136.65", "136649.92", "84.93", "448422.37",
     "215.59", "111.12", "79.53"},
    {"TO north-west", 45.0, 100.0, 46.0, 101.0, "135.87", "135872.44", "84.45", "445871.02",
     "324.88", "111.14", "78.16"},
    {"0.1 second of longitude apart", 10.0, 10.0, 10.0, 10.000027777777778, "0.00", "3.05", "0.00",
     "9.99", "270.00", "0.00", "0.00"},
    {"long distance", 30.0, 80.0, 50.0, 120.0, "4074.22", "4074222.94", "2532.15", "13369731.25",
     "303.03", "2220.65", "3415.84"},
};

TEST(ComputeRoute, WorkedExamplesShowTheirFigures) {
    for (const WorkedExample& example : worked_examples) {
        SCOPED_TRACE(example.name);
        RouteResult route;
        compute_route(example.from_lat, example.from_lng, example.to_lat, example.to_lng, route);
        EXPECT_EQ(two_decimals(route.distance_km), example.km);
        EXPECT_EQ(two_decimals(route.distance_m), example.m);
        EXPECT_EQ(two_decimals(route.distance_mi), example.mi);
        EXPECT_EQ(two_decimals(route.distance_ft), example.ft);
        EXPECT_EQ(two_decimals(route.bearing_deg), example.bearing);
        EXPECT_EQ(two_decimals(route.ns_km), example.ns);
        EXPECT_EQ(two_decimals(route.ew_km), example.ew);
    }
}

TEST(Dist, BearingOnAParallelOrMeridianOrSamePointIsExact) {
    struct Case {
        double to_lat, to_lng, bearing;
    } const cases[] = {
        {45.0, 99.0, 90.0},    // same latitude, east
        {45.0, 101.0, 270.0},  // same latitude, west
        {46.0, 100.0, 360.0},  // due north is 360, not 0
        {44.0, 100.0, 180.0},  // due south
        {45.0, 100.0, 0.0},    // the same point is 0, not the 270 of the quadrant rules
    };
    for (const Case& c : cases) {
        double bearing = -1.0, ns_km = -1.0, ew_km = -1.0;
        dist(45.0, 100.0, c.to_lat, c.to_lng, bearing, ns_km, ew_km);
        EXPECT_EQ(bearing, c.bearing) << c.to_lat << " " << c.to_lng;
        if (c.to_lat == 45.0) {
            EXPECT_EQ(ns_km, 0.0);
        }
        if (c.to_lng == 100.0) {
            EXPECT_EQ(ew_km, 0.0);
        }
    }
    double bearing = 0, ns_km = 0, ew_km = 0;
    EXPECT_EQ(dist(45.0, 100.0, 45.0, 100.0, bearing, ns_km, ew_km), 0.0);
}

TEST(Dist, OnOneParallelTheDistanceIsTheEastWestComponent) {
    double bearing = 0, ns_km = 0, ew_km = 0;
    const double distance = dist(10.0, 10.0, 10.0, 10.000027777777778, bearing, ns_km, ew_km);
    EXPECT_EQ(distance, ew_km);
    EXPECT_EQ(ns_km, 0.0);
}

TEST(Dist, MirroredAcrossTheFromMeridianBearingsAddUpTo360) {
    double east = 0, west = 0, ns_east = 0, ns_west = 0, ew_east = 0, ew_west = 0;
    for (double to_lat : {44.0, 46.0}) {
        const double d_east = dist(45.0, 100.0, to_lat, 99.0, east, ns_east, ew_east);
        const double d_west = dist(45.0, 100.0, to_lat, 101.0, west, ns_west, ew_west);
        EXPECT_EQ(d_east, d_west);
        EXPECT_EQ(ns_east, ns_west);
        EXPECT_EQ(ew_east, ew_west);
        EXPECT_NEAR(east + west, 360.0, 1e-12);
    }
}

// A unit difference of latitude (or longitude) about a mean latitude leaves
// the kilometres-per-degree factor itself in the component.
TEST(Dist, KilometresPerDegreeAtAMeanLatitude) {
    struct Case {
        double mean_lat, kpd_lat, kpd_lon;
    } const cases[] = {
        {45.0, 111.13089, 78.84916604312923},
        {0.0, 110.56724, 111.3207},
        {60.0, 111.414515, 55.802175},
    };
    for (const Case& c : cases) {
        double bearing = 0, ns_km = 0, ew_km = 0;
        dist(c.mean_lat + 0.5, 100.0, c.mean_lat - 0.5, 100.0, bearing, ns_km, ew_km);
        EXPECT_NEAR(ns_km, c.kpd_lat, 1e-9) << c.mean_lat;
        dist(c.mean_lat, 100.0, c.mean_lat, 99.0, bearing, ns_km, ew_km);
        EXPECT_NEAR(ew_km, c.kpd_lon, 1e-9) << c.mean_lat;
    }
    double bearing = 0, ns_km = 0, ew_km = 0;
    dist(45.0, 100.0, 45.0, 99.0, bearing, ns_km, ew_km);
    EXPECT_EQ(ew_km, 78.84916604312923);
}

// Beyond |x| <= 8 the computation never reaches: no table covers it, so the
// C library answers, NaNs and infinities included.
TEST(CorrectlyRoundedContract, CosOutsideItsRangeIsTheLibrarys) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x :
         {nan, -nan, inf, -inf, std::nextafter(8.0, 9.0), -9.0, 100.0, 1e300, -0x1p1023}) {
        const double expected = std::cos(x);
        const double got = correctly_rounded::cos(x);
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(got)) << x;
        } else {
            EXPECT_EQ(got, expected) << x;
        }
    }
}

// Below the normal range atan t = t to far better than the spacing of the
// subnormals: the quotient itself, rounded once.
TEST(CorrectlyRoundedContract, Atan2BelowTheNormalRangeIsTheQuotient) {
    struct Case {
        double y, x, result;
    } const cases[] = {
        {0x1p-1074, 1.0, 0x1p-1074},
        {0x1p-1074, 2.0, 0.0},          // half the least subnormal: to even, 0
        {0x1.8p-1073, 2.0, 0x1p-1073},  // 1.5 times the least: to even
        {1e-300, 1e10, 1e-300 / 1e10},
        {0x1.fffffffffffffp-1023, 1.0, 0x1.fffffffffffffp-1023},  // the largest subnormal
    };
    for (const Case& c : cases)
        EXPECT_EQ(correctly_rounded::atan2(c.y, c.x), c.result) << c.y << " / " << c.x;
}

}  // namespace
}  // namespace korvale
