#include "platform/console_bytes.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace korvale {

// Every byte as it comes: a carriage return is an ordinary character.
class StandardInput::Reader {
public:
    std::optional<unsigned char> read_byte() {
        if (next_ == size_ && !fill()) return std::nullopt;
        return static_cast<unsigned char>(buffer_[next_++]);
    }

private:
    bool fill() {
        ssize_t got;
        do {
            got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw ReadFailed(errno);
        size_ = static_cast<std::size_t>(got);
        next_ = 0;
        return got > 0;
    }

    char buffer_[4096];
    std::size_t size_ = 0;
    std::size_t next_ = 0;
};

StandardInput::StandardInput() : reader_(std::make_unique<Reader>()) {}
StandardInput::~StandardInput() = default;

std::optional<unsigned char> StandardInput::read_byte() {
    return reader_->read_byte();
}

StandardOutput::StandardOutput() = default;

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
