#include "platform/console_bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

namespace korvale {
namespace {

// A pipe that gets one byte each time the program is continued after a
// stop, so that a wait for typed input wakes up to draw the screen again.
// Both ends are non-blocking, and neither is passed to the screen commands.
int continuation_pipe[2] = {-1, -1};

extern "C" void note_continuation(int) {
    const int saved_errno = errno;
    const char note = 0;
    // A full pipe already holds a note: losing this one changes nothing.
    [[maybe_unused]] const ssize_t written = ::write(continuation_pipe[1], &note, 1);
    errno = saved_errno;
}

bool set_flags(int fd) {
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
           fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

// SA_RESTART: only the wait for typed input, which polls, wakes up; every
// other call goes on as it would without the handler. The keys that stop
// the program keep their own default action: only continuing is noted.
// The read end of the pipe, or -1 where continuations cannot be noted.
int note_continuations() {
    if (pipe(continuation_pipe) != 0) return -1;
    if (!set_flags(continuation_pipe[0]) || !set_flags(continuation_pipe[1])) return -1;
    struct sigaction action {};
    action.sa_handler = note_continuation;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGCONT, &action, nullptr) != 0) return -1;
    return continuation_pipe[0];
}

// Set up once for the process, whatever reads its input.
int continuation_notes() {
    static const int notes = note_continuations();
    return notes;
}

bool take_notes(int notes) {
    bool any = false;
    char drained[64];
    while (::read(notes, drained, sizeof drained) > 0) any = true;
    return any;
}

// Continued in the background (bg), a drawing would land amid the shell's
// own work. Output that is no terminal, or not the program's own terminal,
// counts as the front.
bool in_foreground() {
    const pid_t front = tcgetpgrp(STDOUT_FILENO);
    return front < 0 || front == getpgrp();
}

}  // namespace

// Every byte as it comes: a carriage return is an ordinary character.
class StandardInput::Reader {
public:
    Reader() : notes_(continuation_notes()) {}

    std::optional<unsigned char> read_byte() {
        if (next_ == size_ && !fill()) return std::nullopt;
        const auto byte = static_cast<unsigned char>(buffer_[next_++]);
        line_begun_ = byte != '\n';
        return byte;
    }

private:
    bool fill() {
        wait_for_input();
        ssize_t got;
        do {
            got = ::read(STDIN_FILENO, buffer_, sizeof buffer_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw ReadFailed(errno);
        size_ = static_cast<std::size_t>(got);
        next_ = 0;
        return got > 0;
    }

    // Waits until standard input has something to tell, a line or its end
    // or a failure that the read then reports. A continuation is passed on
    // only between lines: a line that has begun is read to its end first.
    // The terminal holds back a line until Enter, so a line being typed
    // is still there after the screen is drawn again.
    void wait_for_input() {
        if (notes_ < 0) return;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {notes_, POLLIN, 0}};
        bool stopped_again = false;
        for (;;) {
            if (continued_ && !line_begun_) {
                if (in_foreground()) {
                    take_notes(notes_);  // one drawing for every note so far
                    continued_ = false;
                    throw ContinuedAfterStop();
                }
                // Continued in the background (bg): stopped again at once, as
                // a read of the terminal would stop it, so that the fg that
                // brings it to the front continues it and it draws. Once
                // per note: where the stop does not take, the read decides.
                if (!stopped_again) {
                    stopped_again = true;
                    kill(0, SIGTTIN);
                    continue;
                }
            }
            if (::poll(waits, 2, -1) < 0) {
                if (errno == EINTR) continue;  // a resize, say: the line goes on
                return;
            }
            if (waits[1].revents != 0 && take_notes(notes_)) {
                continued_ = true;
                stopped_again = false;
                continue;
            }
            if (waits[0].revents != 0) return;
        }
    }

    const int notes_;
    bool continued_ = false;
    bool line_begun_ = false;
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
