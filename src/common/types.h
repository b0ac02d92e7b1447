// The small types every module shares: one coordinate, the field ids, the
// figures of one computation, the outcome of one entry and the screen
// commands.
#pragma once

#include <array>

namespace korvale {

// One coordinate. All zero until the field is first accepted; an accepted
// coordinate is at least 10 degrees, so a decimal_degrees of 0.0 means "not
// entered yet".
struct GeoFix {
    double degrees = 0.0;          // as entered and shown (10 to 90 or 180)
    double minutes = 0.0;          // as entered and shown (0 to 59.9)
    double seconds = 0.0;          // as entered and shown (0 to 59.9)
    double decimal_degrees = 0.0;  // derived when the entry is accepted
};

// What the next cycle asks for: the menu or the entry of one coordinate.
enum class FieldId { menu = 0, from_lat = 1, from_lng = 2, to_lat = 3, to_lng = 4 };

inline constexpr std::array<FieldId, 4> coordinate_fields{FieldId::from_lat, FieldId::from_lng,
                                                          FieldId::to_lat, FieldId::to_lng};

// The four coordinates, indexed by FieldId 1 to 4.
struct Fixes {
    std::array<GeoFix, 4> by_field{};
    GeoFix& operator[](FieldId k) { return by_field[static_cast<int>(k) - 1]; }
    const GeoFix& operator[](FieldId k) const { return by_field[static_cast<int>(k) - 1]; }
};

// The figures of one computation.
struct RouteResult {
    double distance_km = 0.0;  // kilometres, never negative
    double distance_m = 0.0;   // metres
    double distance_mi = 0.0;  // statute miles (1.609 km taken in single precision)
    double distance_ft = 0.0;  // feet, from the miles value
    double bearing_deg = 0.0;  // degrees clockwise from north, 0 to 360 inclusive
    double ns_km = 0.0;        // absolute north-south component, kilometres
    double ew_km = 0.0;        // absolute east-west component, kilometres
};

// How one coordinate entry ended.
enum class EntryOutcome {
    Accepted,  // stored and its line redrawn: back to the menu
    Blank,     // empty answer, nothing changed: back to the menu
    Rejected,  // wrong length or out of range: ask the same field again
};

// The four commands that move the cursor and blank the screen.
enum class ScreenCommand { StartupScreen, Home, ClrCmd, Cls };

}  // namespace korvale
