// The process's standard input and output, as the console's bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "screen/console.h"

namespace korvale {

// Typed bytes from standard input, read in blocks. Throws ReadFailed.
class StandardInput : public ConsoleInput {
public:
    std::optional<unsigned char> read_byte() override;

private:
    char buffer_[4096];
    std::size_t size_ = 0;
    std::size_t next_ = 0;
};

// Writes every byte to standard output before it returns. Throws WriteFailed.
class StandardOutput : public ConsoleOutput {
public:
    void write(std::string_view bytes) override;
};

}  // namespace korvale
