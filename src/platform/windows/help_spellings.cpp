#include "platform/help_spellings.h"

#include <array>

namespace korvale {

// cmd's own commands take /? for their usage.
std::span<const std::string_view> help_spellings() {
    static constexpr std::array<std::string_view, 2> spellings{"--help", "/?"};
    return spellings;
}

}  // namespace korvale
