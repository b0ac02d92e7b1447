// Flat-earth distance and bearing between two positions (the kilometres-per-
// degree series of 47 CFR 73.208(c)).
//
// Coordinates carry no sign: latitudes grow toward the north and longitudes
// grow toward the west, all in decimal degrees.
#pragma once

#include "common/types.h"

namespace korvale {

// Returns the distance in kilometres and writes the bearing (degrees, 0 to
// 360) and the absolute north-south and east-west components (kilometres).
// from_lat, to_lat: latitudes (degrees, 10 to 91); from_lng, to_lng:
// longitudes (degrees, 10 to 181); no range is checked. The outputs must be
// distinct from the inputs: they hold the kilometres-per-degree factors while
// the routine runs.
double dist(const double& from_lat, const double& from_lng, const double& to_lat,
            const double& to_lng, double& bearing, double& ns_km, double& ew_km);

// Fills every field of `route` from the four coordinates (decimal degrees,
// in the order of dist).
void compute_route(double from_lat, double from_lng, double to_lat, double to_lng,
                   RouteResult& route);

}  // namespace korvale
