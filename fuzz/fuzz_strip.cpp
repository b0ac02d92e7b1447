// strip and trimmed_length on a fixed-width text made of the fuzzer's bytes
// (up to 64 of them), held in a buffer of exactly that size so that
// AddressSanitizer sees any access past its end.
//
// Properties:
// - trimmed_length is the position of the last character other than code 32,
//   or 0; a trailing tab, NUL or code 255 counts as text.
// - With a used length n of 0 or 1, strip leaves the text exactly as it was.
// - With n >= 2, strip leaves the characters of codes 33 to 254 among the
//   first n, in their order, followed by blanks up to the end; the
//   trimmed length afterwards is their number.
// - strip of a stripped text changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "entry/entry.h"
#include "fuzz_support.h"

namespace {

using korvale::fuzz::require;

constexpr std::size_t max_width = 64;

std::size_t last_non_blank_position(const std::string& text) {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? 0 : last + 1;
}

// The characters of codes 33 to 254 among the first `used`, in order.
std::string kept_characters(const std::string& text, std::size_t used) {
    std::string kept;
    for (std::size_t i = 0; i < used; ++i) {
        const auto code = static_cast<unsigned char>(text[i]);
        if (code >= 33 && code <= 254) kept.push_back(text[i]);
    }
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::size_t width = std::min(size, max_width);
    const std::string before(reinterpret_cast<const char*>(data), width);
    const auto buffer = std::make_unique<char[]>(width);
    std::copy(before.begin(), before.end(), buffer.get());
    const std::span<char> text(buffer.get(), width);

    const std::size_t used = korvale::trimmed_length(text);
    require(used == last_non_blank_position(before), "trimmed_length ends at the last non-blank");

    korvale::strip(text);
    const std::string after(buffer.get(), width);
    if (used <= 1) {
        require(after == before, "a used length of 0 or 1 leaves the text as it was");
    } else {
        std::string expected = kept_characters(before, used);
        const std::size_t kept = expected.size();
        expected.resize(width, ' ');
        require(after == expected, "strip keeps codes 33 to 254 in order, blanks after them");
        require(korvale::trimmed_length(text) == kept,
                "after strip the trimmed length is the number of kept characters");
    }

    korvale::strip(text);
    require(std::string(buffer.get(), width) == after, "strip of a stripped text changes nothing");
    return 0;
}
