/*
 * Offers "--help" alone; the static array keeps the returned span valid.
 */
#include "platform/help_spellings.h"

#include <array>

namespace korvale {

std::span<const std::string_view> help_spellings() {
    static constexpr std::array<std::string_view, 1> spellings{"--help"};
    return spellings;
}

}  // namespace korvale
