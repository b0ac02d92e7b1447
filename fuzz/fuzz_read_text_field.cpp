// read_text_field on any stream of bytes, with a field width and a text
// length of 0 to 40 taken from the first two bytes.
//
// Properties:
// - Empty input throws InputEnded; any other input never does, and nothing
//   else is thrown.
// - The text has exactly `length` characters: the first `width` characters
//   of the first line, blank-padded to `width`, then cut to their last
//   `length` characters when width >= length, or padded with blanks to
//   `length` otherwise. Every byte, NUL and 255 included, is taken as it is.
// - The whole first line and its line end are consumed and nothing after
//   them, so the next read starts the next line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "screen/console.h"

namespace {

using korvale::fuzz::require;

constexpr std::size_t size_choices = 41;

std::string expected_text(const std::string& line, std::size_t width, std::size_t length) {
    std::string field = line.substr(0, width);
    field.resize(width, ' ');
    if (width >= length) return field.substr(width - length);
    field.resize(length, ' ');
    return field;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t width = data[0] % size_choices;
    const std::size_t length = data[1] % size_choices;
    const std::span<const std::uint8_t> stream(data + 2, size - 2);
    const std::string typed(stream.begin(), stream.end());

    korvale::fuzz::ByteInput input(stream);
    std::string text;
    try {
        text = korvale::read_text_field(input, width, length);
    } catch (const korvale::InputEnded&) {
        require(stream.empty(), "InputEnded only when the input is empty");
        return 0;
    }
    require(!stream.empty(), "empty input throws InputEnded");

    const std::size_t line_end = typed.find('\n');
    const std::string line = typed.substr(0, line_end);
    require(text.size() == length, "the text has exactly `length` characters");
    require(text == expected_text(line, width, length), "the text is the field of the first line");
    const std::size_t next_line = line_end == std::string::npos ? typed.size() : line_end + 1;
    require(input.position() == next_line, "the read ends right after the first line end");
    return 0;
}
