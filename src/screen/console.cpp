#include "screen/console.h"

#include <unistd.h>

#include <cerrno>

namespace korvale {

ReadFailed::ReadFailed(int error_number)
    : FatalError("read error on standard input: " + system_error_text(error_number),
                 console_failure_status) {}

WriteFailed::WriteFailed(int error_number)
    : FatalError("write error on standard output: " + system_error_text(error_number),
                 console_failure_status) {}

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
        any_read = true;
        if (*byte == '\n') break;
        if (field.size() < width) field.push_back(static_cast<char>(*byte));
    }
    if (!any_read) throw InputEnded();
    field.resize(width, ' ');
    if (width >= length) return field.substr(width - length);
    field.resize(length, ' ');
    return field;
}

std::optional<unsigned char> StandardInput::read_byte() {
    if (next_ == size_) {
        ssize_t got;
        do {
            got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw ReadFailed(errno);
        if (got == 0) return std::nullopt;
        size_ = static_cast<std::size_t>(got);
        next_ = 0;
    }
    return static_cast<unsigned char>(buffer_[next_++]);
}

void StandardOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw WriteFailed(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

}  // namespace korvale
