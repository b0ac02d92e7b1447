// The program's whole working state, one instance for the whole run.
#pragma once

#include <array>
#include <cstddef>

#include "common/types.h"

namespace korvale {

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
