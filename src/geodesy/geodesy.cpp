#include "geodesy/geodesy.h"

#include <cmath>

#include "geodesy/correctly_rounded.h"

namespace korvale {
namespace {

// pi/180 cut after 15 decimals, and its reciprocal (not 180/pi): the figures
// shown to two decimals were fixed with these two values.
constexpr double degrees_to_radians = 0.017453292519943;
constexpr double radians_to_degrees = 57.29577951308329;

// Kilometres per degree of latitude and of longitude at a mean latitude.
constexpr double kpd_lat_constant = 111.13209;
constexpr double kpd_lat_cos2 = 0.56605;
constexpr double kpd_lat_cos4 = 0.0012;
constexpr double kpd_lon_cos1 = 111.41513;
constexpr double kpd_lon_cos3 = 0.09455;
constexpr double kpd_lon_cos5 = 0.00012;

constexpr double metres_per_km = 1000.0;
// The reciprocal, in double precision, of 1.609 held in single precision
// (1.6089999675750732); the feet figure shows the difference from 1/1.609.
constexpr double miles_per_km = 0.6215040523009467;
constexpr double feet_per_mile = 5280.0;

// Turns the base angle (0 to 90) into a bearing clockwise from north by the
// quadrant of TO relative to FROM; the coordinates decide, not the components.
double bearing_in_quadrant(double base, double from_lat, double from_lng, double to_lat,
                           double to_lng) {
    const bool to_is_south = from_lat > to_lat;
    const bool to_is_east = from_lng > to_lng;
    if (to_is_south && to_is_east) return 180.0 - base;
    if (to_is_south && !to_is_east) return 180.0 + base;
    if (!to_is_south && !to_is_east) return 360.0 - base;
    return base;
}

}  // namespace

double dist(const double& from_lat, const double& from_lng, const double& to_lat,
            const double& to_lng, double& bearing, double& ns_km, double& ew_km) {
    using correctly_rounded::cos;
    const double ml = ((to_lat + from_lat) * 0.5) * degrees_to_radians;
    ns_km = kpd_lat_constant - kpd_lat_cos2 * cos(ml + ml) + kpd_lat_cos4 * cos(4.0 * ml);
    ew_km = kpd_lon_cos1 * cos(ml) - kpd_lon_cos3 * cos(3.0 * ml) + kpd_lon_cos5 * cos(5.0 * ml);

    const double ns = (from_lat - to_lat) * ns_km;
    const double ew = (from_lng - to_lng) * ew_km;
    ns_km = std::fabs(ns);
    ew_km = std::fabs(ew);
    const double distance = std::sqrt(ns * ns + ew * ew);

    const double base =
        ns_km > 0.0 ? correctly_rounded::atan2(ew_km, ns_km) * radians_to_degrees : 90.0;
    bearing = bearing_in_quadrant(base, from_lat, from_lng, to_lat, to_lng);
    if (from_lat == to_lat && from_lng == to_lng) bearing = 0.0;
    return distance;
}

void compute_route(double from_lat, double from_lng, double to_lat, double to_lng,
                   RouteResult& route) {
    route.distance_km =
        dist(from_lat, from_lng, to_lat, to_lng, route.bearing_deg, route.ns_km, route.ew_km);
    route.distance_m = route.distance_km * metres_per_km;
    route.distance_mi = route.distance_km * miles_per_km;
    route.distance_ft = route.distance_mi * feet_per_mile;
}

}  // namespace korvale
