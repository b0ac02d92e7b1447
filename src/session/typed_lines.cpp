/*
 * Hands out the input byte by byte in three layers: fill() refills the buffer, next_raw_byte()
 * takes any byte read ahead before the buffer's next, and read_byte() applies the line-end and
 * Ctrl-Z rules.
 */
#include "session/typed_lines.h"

#include <utility>

namespace korvale {

TypedLines::TypedLines(ReadBlock read_block, bool at_console, std::size_t block_size)
    : read_block_(std::move(read_block)), at_console_(at_console), buffer_(block_size) {}

bool TypedLines::fill() {
    size_ = ended_ ? 0 : read_block_(buffer_);
    next_ = 0;
    if (size_ == 0) ended_ = true;
    return size_ > 0;
}

std::optional<unsigned char> TypedLines::next_raw_byte() {
    if (read_ahead_) return std::exchange(read_ahead_, std::nullopt);
    if (next_ == size_ && !fill()) return std::nullopt;
    return static_cast<unsigned char>(buffer_[next_++]);
}

std::optional<unsigned char> TypedLines::read_byte() {
    auto byte = next_raw_byte();
    if (!byte) return std::nullopt;
    if (at_console_ && at_line_start_ && *byte == ctrl_z) {
        ended_ = true;
        // next_raw_byte() meets ended_ only through fill(), so the buffer must be emptied too.
        size_ = next_ = 0;
        return std::nullopt;
    }
    if (*byte == '\r') {
        // May refill the buffer; in CR CR LF the second CR waits here, then joins the LF.
        read_ahead_ = next_raw_byte();
        if (read_ahead_ == '\n') {
            read_ahead_.reset();
            byte = '\n';
        }
    }
    at_line_start_ = *byte == '\n';
    return byte;
}

}  // namespace korvale
