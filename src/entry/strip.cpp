/*
 * Closes the gaps in a typed answer, so that its length and fixed columns depend only on the
 * characters kept.
 */
#include "entry/entry.h"

namespace korvale {
namespace {

constexpr unsigned char blank = ' ';

// Codes 0 to 32 (controls and the blank) and 255 are squeezed out.
bool is_kept(char c) {
    // Where char is signed, codes above 127 would be negative and fail the test without this cast.
    const auto code = static_cast<unsigned char>(c);
    return code >= 33 && code <= 254;
}

}  // namespace

std::size_t trimmed_length(std::span<const char> text) {
    std::size_t n = text.size();
    while (n > 0 && static_cast<unsigned char>(text[n - 1]) == blank) --n;
    return n;
}

void strip(std::span<char> text) {
    const std::size_t used = trimmed_length(text);
    if (used <= 1) return;
    std::size_t write = 0;
    // The write position never passes the read position, so no unread character is overwritten.
    for (std::size_t read = 0; read < used; ++read)
        if (is_kept(text[read])) text[write++] = text[read];
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(write),
              text.begin() + static_cast<std::ptrdiff_t>(used), static_cast<char>(blank));
}

}  // namespace korvale
