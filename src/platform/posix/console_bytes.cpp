#include "platform/console_bytes.h"

#include <unistd.h>

#include <cerrno>

namespace korvale {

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
