// The process's standard input and output, as the console's bytes.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "screen/console.h"
#include "screen/screen.h"

namespace korvale {

// Typed bytes from standard input, read in blocks, with the line ends of
// the system. Throws ReadFailed. Where the system can stop and continue the
// program, a continuation wakes a wait for input and is reported as
// ContinuedAfterStop. Where a terminal echoes keys as they arrive, the
// program edits and echoes each line itself as it reads it, so that keys
// typed ahead show only once their prompt does, and a half-typed line is
// kept through a stop and shown again at the next read.
class StandardInput : public ConsoleInput {
public:
    // `answer_rows`: how many rows of the window the echo of one line may
    // take, from the row it begins on, where the program echoes for the
    // terminal; a key that would go further rings the bell instead.
    explicit StandardInput(unsigned answer_rows = korvale::answer_rows);
    ~StandardInput() override;
    std::optional<unsigned char> read_byte() override;
    unsigned continuations() override;

private:
    class Reader;  // each system's own
    std::unique_ptr<Reader> reader_;
};

// Writes every byte to standard output, unchanged, before it returns.
// Throws WriteFailed.
class StandardOutput : public ConsoleOutput {
public:
    StandardOutput();
    void write(std::string_view bytes) override;
    void stop_while_in_background() override;
};

}  // namespace korvale
