#include "platform/console_bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/posix/foreground.h"

namespace korvale {
namespace {

// A pipe that gets one byte each time the program is continued after a
// stop, so that a wait for typed input wakes up to draw the screen again,
// and the count of those continuations. Both ends of the pipe are
// non-blocking, and neither is passed to the screen commands.
int continuation_pipe[2] = {-1, -1};
std::atomic<unsigned> continued_count{0};
static_assert(std::atomic<unsigned>::is_always_lock_free, "counted inside a signal handler");

extern "C" void note_continuation(int) {
    const int saved_errno = errno;
    continued_count.fetch_add(1, std::memory_order_relaxed);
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

unsigned continuations_so_far() {
    return continued_count.load(std::memory_order_relaxed);
}

bool take_notes(int notes) {
    bool any = false;
    char drained[64];
    while (::read(notes, drained, sizeof drained) > 0) any = true;
    return any;
}

}  // namespace

// Every byte as it comes: a carriage return is an ordinary character.
class StandardInput::Reader {
public:
    Reader() : notes_(continuation_notes()) {}

    std::optional<unsigned char> read_byte() {
        if (next_ == size_ && !fill()) return std::nullopt;
        return static_cast<unsigned char>(buffer_[next_++]);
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
    // or a failure that the read then reports, or the program has been
    // continued after a stop. Only a read that has used up every byte read
    // so far waits, so a continuation never skips a byte: the read after
    // it goes on where the input stood.
    void wait_for_input() {
        if (notes_ < 0) return;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {notes_, POLLIN, 0}};
        bool stopped_again = false;
        for (;;) {
            if (continued_) {
                if (foreground::in_foreground()) {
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
                if (errno == EINTR) continue;  // a resize, say: the wait goes on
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
    char buffer_[4096];
    std::size_t size_ = 0;
    std::size_t next_ = 0;
};

StandardInput::StandardInput() : reader_(std::make_unique<Reader>()) {}
StandardInput::~StandardInput() = default;

std::optional<unsigned char> StandardInput::read_byte() {
    return reader_->read_byte();
}

unsigned StandardInput::continuations() {
    return continuations_so_far();
}

// The terminal's own queue: a line being typed, and lines typed ahead. What
// the program has read already is not the terminal's to drop.
void StandardInput::drop_unread_typing() {
    if (isatty(STDIN_FILENO)) tcflush(STDIN_FILENO, TCIFLUSH);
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

// The screen commands that run in the program's process group stop with
// it.
void StandardOutput::stop_while_in_background() {
    continuation_notes();  // so that a continuation is counted
    foreground::stop_while_in_background(continuations_so_far);
}

}  // namespace korvale
