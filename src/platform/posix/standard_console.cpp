#include "platform/standard_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <optional>

#include "common/fatal_error.h"
#include "platform/posix/foreground.h"
#include "platform/posix/raw_mode.h"
#include "platform/posix/sigcont_self_pipe.h"
#include "platform/window_size.h"
#include "session/input_wait.h"

namespace korvale {

// The SIGCONT self-pipe first, so that a stop while the raw mode is set is
// always noted; the raw mode, put back first, after it.
class StandardConsole::System {
public:
    InputEvent next() {
        if (next_ < size_) return byte_event(buffer_[next_++]);
        return on_a_terminal_ ? next_key() : next_block();
    }

    bool in_raw_mode() const { return raw_mode_.active(); }
    EditingKeys editing_keys() const { return raw_mode_.editing_keys(); }
    void echo(std::string_view shown) const { raw_mode_.echo(shown); }

    // The screen commands that run in the program's process group stop
    // with it.
    void stop_while_in_background() {
        foreground::stop_while_in_background(korvale::sigcont_count);
        raw_mode_.set_again();
    }

private:
    static InputEvent byte_event(char byte) {
        return {InputEvent::Kind::Byte, static_cast<unsigned char>(byte)};
    }

    // Over a pipe or from a file, read in blocks.
    InputEvent next_block() {
        if (wait_for_input() == WaitEnd::Continued) return {InputEvent::Kind::ContinuedAfterStop};
        if (!fill(sizeof buffer_)) return {};
        return byte_event(buffer_[next_++]);
    }

    // From a terminal, each key read alone, as the terminal's line mode
    // hands over no more than the line asked for. The raw mode is looked at
    // before each key; a wait that ends with the program come to the front
    // looks again.
    InputEvent next_key() {
        WaitEnd end;
        do {
            raw_mode_.set_again();
            end = wait_for_input();
        } while (end == WaitEnd::CameToFront);
        if (end == WaitEnd::Continued) return {InputEvent::Kind::ContinuedAfterStop};
        if (!fill(1)) return {};
        return byte_event(buffer_[next_++]);
    }

    // Reads up to `wanted` bytes into the buffer; false at the end of input.
    bool fill(std::size_t wanted) {
        ssize_t got;
        do {
            got = ::read(STDIN_FILENO, buffer_, wanted);
        } while (got < 0 && errno == EINTR);
        if (got < 0) throw ReadFailed(errno);
        size_ = static_cast<std::size_t>(got);
        next_ = 0;
        return got > 0;
    }

    enum class WaitEnd { Readable, Continued, CameToFront };

    // Waits until standard input has something to tell (a key, a line, its
    // end or a failure that the read then reports), or a SIGCONT has come.
    // Only a read that has used up every byte read so far waits, so a
    // continuation never skips a byte. What happens next is decided by
    // next_wait_step; this only looks and acts. A continuation that the
    // wait has not reported yet is kept for the next wait.
    WaitEnd wait_for_input() {
        if (sigcont_.read_end() < 0) return WaitEnd::Readable;
        WaitState state =
            continuation_kept_ ? WaitState::ContinuedInBackground : WaitState::Waiting;
        WaitLook look;
        for (;;) {
            look.output_in_front = foreground::in_foreground();
            look.input_in_front = RawMode::input_in_foreground();
            look.without_raw_mode = on_a_terminal_ && !raw_mode_.active();
            const WaitStep step = next_wait_step(state, look);
            state = step.next;
            continuation_kept_ = holds_a_continuation(state);
            std::optional<WaitLook> polled = WaitLook{};
            switch (step.action) {
                case WaitAction::Poll: polled = poll_once(-1); break;
                case WaitAction::PollBriefly: polled = poll_once(brief_wait_ms); break;
                case WaitAction::SleepBriefly: sleep_briefly(); break;
                case WaitAction::StopAgain: kill(0, SIGTTIN); break;
                case WaitAction::ReportContinued:
                    sigcont_.drain();  // one drawing for every SIGCONT so far
                    return WaitEnd::Continued;
                case WaitAction::Read: return WaitEnd::Readable;
                case WaitAction::SetRawMode: return WaitEnd::CameToFront;
            }
            if (!polled) return WaitEnd::Readable;
            look = *polled;
        }
    }

    // A poll of standard input and the self-pipe. A signal that cuts it
    // short (a resize, say) finds nothing; any other failure gives nothing
    // at all, which ends the wait, and the read that follows reports it.
    std::optional<WaitLook> poll_once(int timeout_ms) {
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {sigcont_.read_end(), POLLIN, 0}};
        WaitLook found;
        if (::poll(waits, 2, timeout_ms) < 0) {
            if (errno != EINTR) return std::nullopt;
            return found;
        }
        found.sigcont_noted = waits[1].revents != 0 && sigcont_.drain();
        found.input_ready = !found.sigcont_noted && waits[0].revents != 0;
        return found;
    }

    // The self-pipe alone: a SIGCONT still wakes it, and the next poll
    // finds the note.
    void sleep_briefly() {
        pollfd notes{sigcont_.read_end(), POLLIN, 0};
        ::poll(&notes, 1, brief_wait_ms);
    }

    SigcontSelfPipe sigcont_;
    RawMode raw_mode_;
    const bool on_a_terminal_ = isatty(STDIN_FILENO) == 1;
    bool continuation_kept_ = false;
    char buffer_[4096];  // bytes as read, not yet handed on
    std::size_t size_ = 0;
    std::size_t next_ = 0;
};

StandardConsole::StandardConsole() : system_(std::make_unique<System>()) {}
StandardConsole::~StandardConsole() = default;

InputEvent StandardConsole::next() {
    return system_->next();
}

unsigned StandardConsole::sigcont_count() {
    return korvale::sigcont_count();
}

bool StandardConsole::in_raw_mode() {
    return system_->in_raw_mode();
}

EditingKeys StandardConsole::editing_keys() {
    return system_->editing_keys();
}

void StandardConsole::echo(std::string_view shown) {
    system_->echo(shown);
}

// The width the terminal wraps at; the screen's own where it is not known.
unsigned StandardConsole::window_width() {
    const auto size = console_window_size();
    return size ? static_cast<unsigned>(size->columns) : 80;
}

void StandardConsole::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw WriteFailed(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void StandardConsole::stop_while_in_background() {
    system_->stop_while_in_background();
}

}  // namespace korvale
