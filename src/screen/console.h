// The console text layer: every character the program writes and every answer
// it reads passes through here.
//
// Output is a sequence of records. Position 1 of a record is its control
// character, never written; the line end of a record is owed until the next
// record begins, so a prompt leaves the cursor right after its last character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/fatal_error.h"
#include "session/console_ports.h"

namespace korvale {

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
// arrives. Throws InputEnded when the input ends before any character.
std::string read_text_field(ConsoleInput& input, std::size_t width, std::size_t length);

}  // namespace korvale
