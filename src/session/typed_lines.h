// The bytes typed on Windows, where a line ends in CR LF. Pure standard C++,
// so the rules can be tested on any system.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace korvale {

// Reads the bytes of standard input as the dialogue wants them on Windows:
// - the whole CR LF is one line end, handed on as a single LF, so an empty
//   answer (Enter alone) is empty; a CR not followed by LF stays an ordinary
//   byte;
// - at the console, a line that begins with Ctrl-Z ends the input (the
//   Windows end of file, typed as Ctrl-Z and Enter); elsewhere Ctrl-Z is an
//   ordinary byte;
// - once the input has ended it stays ended.
class TypedLines {
public:
    // Fills the span with the next bytes and gives their count, 0 at the end
    // of the input. At the console one call gives at most one typed line.
    using ReadBlock = std::function<std::size_t(std::span<char>)>;

    static constexpr unsigned char ctrl_z = 0x1a;

    TypedLines(ReadBlock read_block, bool at_console, std::size_t block_size = 4096);

    // The next byte, or nothing at the end of the input.
    std::optional<unsigned char> read_byte();

private:
    std::optional<unsigned char> next_raw_byte();
    bool fill();

    ReadBlock read_block_;
    bool at_console_;
    std::vector<char> buffer_;
    std::size_t size_ = 0;
    std::size_t next_ = 0;
    bool ended_ = false;
    bool at_line_start_ = true;
    // The byte read ahead to see whether a CR ends a line.
    std::optional<unsigned char> read_ahead_;
};

}  // namespace korvale
