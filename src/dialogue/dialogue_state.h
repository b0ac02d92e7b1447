// The program's whole working state and the small types it is made of.
#pragma once

#include <array>

#include "geodesy/geodesy.h"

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

// How one coordinate entry ended.
enum class EntryOutcome {
    Accepted,  // stored and its line redrawn: back to the menu
    Blank,     // empty answer, nothing changed: back to the menu
    Rejected,  // wrong length or out of range: ask the same field again
};

inline constexpr std::size_t answer_length = 12;

struct DialogueState {
    Fixes fixes;
    // The decimal degrees of the four coordinates at the last computation.
    std::array<double, 4> last_computed{};
    RouteResult route;
    FieldId field = FieldId::menu;
    char menu_answer = '\0';
    std::array<char, answer_length> answer_text{};
};

}  // namespace korvale
