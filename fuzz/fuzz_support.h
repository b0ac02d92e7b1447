// Small pieces shared by the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "screen/console.h"

namespace korvale::fuzz {

// Ends the run when a property does not hold, so that libFuzzer keeps the
// input that broke it.
inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "property violated: %s\n", property);
    std::abort();
}

// Typed input taken from the fuzzer's bytes; remembers how far it was read.
class ByteInput : public ConsoleInput {
public:
    explicit ByteInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::optional<unsigned char> read_byte() override {
        ++reads_;
        if (next_ == bytes_.size()) return std::nullopt;
        return bytes_[next_++];
    }
    std::size_t position() const { return next_; }
    std::size_t reads() const { return reads_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    std::size_t reads_ = 0;
};

}  // namespace korvale::fuzz
