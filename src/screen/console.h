// The console text layer: every character the program writes and every answer
// it reads passes through here.
//
// Output is a sequence of records. Position 1 of a record is its control
// character, never written; the line end of a record is owed until the next
// record begins, so a prompt leaves the cursor right after its last character.
#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/fatal_error.h"

namespace korvale {

// Where the console's characters go. write() returns only when every byte
// has reached the console, because the screen commands write to the same
// console between two records.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    // Where the console is a terminal whose foreground is another process
    // group (the program was sent to the background), stops the program as
    // the terminal stops a writer in the background, until it is in front
    // again. Returns at once elsewhere.
    virtual void stop_while_in_background() {}
};

// Thrown by a read that waits for more input when the program has been
// continued after a stop: whatever the terminal showed meanwhile has taken
// the screen's place. The bytes read before it stay read; the next read
// goes on from there.
class ContinuedAfterStop : public std::exception {
public:
    const char* what() const noexcept override { return "continued after a stop"; }
};

// Where typed characters come from, one byte at a time (0 to 255, none of
// them special). nullopt at the end of input; a failed read throws
// ReadFailed, and a wait for more input can throw ContinuedAfterStop.
class ConsoleInput {
public:
    virtual ~ConsoleInput() = default;
    virtual std::optional<unsigned char> read_byte() = 0;
    // How many times the program has been continued after a stop; it moves
    // on before the ContinuedAfterStop that reports it. Stays 0 where the
    // system has no stops.
    virtual unsigned continuations() { return 0; }
};

class ConsoleWriter {
public:
    explicit ConsoleWriter(ConsoleOutput& output) : output_(output) {}

    // Writes a record (control character first) after the owed line end, or,
    // for the first record of the run, after a carriage return; an empty first
    // record writes a single blank.
    void write_record(std::string_view record);
    // The record of a blank control character and `text`, whole.
    void write_text_line(std::string_view text);
    // Writes the line end still owed, if any; called once at the end of the run.
    void finish_output();
    // Drops the line end still owed, so that the next record is written as
    // the first of the run: for a screen drawn again from the top-left
    // corner, whose first record must land on row 1.
    void drop_owed_line_end() { line_open_ = false; }
    bool line_open() const { return line_open_; }

private:
    ConsoleOutput& output_;
    bool line_open_ = false;
};

// Reads one line and returns a text of exactly `length` characters made of
// its first `width` characters, blank-padded (or its last `length` of them
// when width exceeds length). The rest of the line is read and dropped as it
// arrives. Throws InputEnded when the input ends before any character, and
// passes on a ContinuedAfterStop.
std::string read_text_field(ConsoleInput& input, std::size_t width, std::size_t length);

}  // namespace korvale
