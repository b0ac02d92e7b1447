/*
 * Writes records so that a line end goes out just before the next record, and reads one input line
 * into a blank-padded field of fixed length.
 */
#include "screen/console.h"

namespace korvale {

void ConsoleWriter::write_record(std::string_view record) {
    const std::string_view visible = record.empty() ? record : record.substr(1);
    std::string bytes;
    if (line_open_) {
        bytes = "\n";
        bytes += visible;
    } else if (visible.empty()) {
        bytes = " ";
    } else {
        bytes = "\r";
        bytes += visible;
    }
    line_open_ = true;
    output_.write(bytes);
}

void ConsoleWriter::write_text_line(std::string_view text) {
    std::string record = " ";
    record += text;
    write_record(record);
}

void ConsoleWriter::finish_output() {
    if (line_open_) output_.write("\n");
}

std::string read_text_field(ConsoleInput& input, std::size_t width, std::size_t length) {
    std::string field;
    field.reserve(width);
    bool any_read = false;
    while (const auto byte = input.read_byte()) {
        // Enter alone counts as an answer; only an end of input before any byte throws.
        any_read = true;
        if (*byte == '\n') break;
        if (field.size() < width) field.push_back(static_cast<char>(*byte));
    }
    if (!any_read) throw InputEnded();
    field.resize(width, ' ');
    // With width 10 and length 8 the first two characters are dropped.
    if (width >= length) return field.substr(width - length);
    field.resize(length, ' ');
    return field;
}

}  // namespace korvale
