#include "platform/console_bytes.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include "platform/posix/foreground.h"
#include "platform/posix/terminal_mode.h"
#include "platform/window_size.h"
#include "screen/cursor_place.h"
#include "screen/line_editor.h"
#include "screen/screen.h"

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

// The column of the terminal's cursor as its line mode counts it, over
// everything the program writes to it, so that the erasure of a tab goes
// back as far as the tab went; and where the cursor stands on the screen
// since the program last began a line, so that no echo runs past the rows
// of the answer.
unsigned output_column = 0;
CursorPlace answer_place;

constexpr std::string_view bell = "\a";

// The width the terminal wraps at; the screen's own where it is not known.
unsigned window_width() {
    const auto size = console_window_size();
    return size ? static_cast<unsigned>(size->columns) : 80;
}

void note_written(std::string_view bytes) {
    const EditingKeys keys = terminal_mode::editing_keys();
    output_column = column_after(output_column, bytes, keys);
    answer_place = place_after_own_output(answer_place, bytes, window_width(), keys.utf8);
}

void note_echoed(std::string_view shown) {
    const EditingKeys keys = terminal_mode::editing_keys();
    output_column = column_after(output_column, shown, keys);
    answer_place = place_after(answer_place, shown, window_width(), keys.utf8);
}

// Whether the echo of a key leaves the cursor on the rows of the answer, so
// that nothing is written past the last column of its last row and the
// screen never scrolls.
bool fits_the_answer(std::string_view shown, unsigned rows) {
    const bool utf8 = terminal_mode::editing_keys().utf8;
    return place_after(answer_place, shown, window_width(), utf8).row < rows;
}

// The terminal's mode is looked at before every key: taken when it is not
// the program's, and set again where another program has changed it (a
// stop that gave the terminal back, a shell's own mode after it, stty from
// elsewhere).
void keep_own_line_mode() {
    terminal_mode::take_over();
}

}  // namespace

// From a terminal in line mode, each line edited and echoed as the
// terminal would, when the program reads it. Elsewhere, every byte as it
// comes: a carriage return is an ordinary character.
class StandardInput::Reader {
public:
    // The terminal is taken at once, so that keys typed before the first
    // read are not echoed, nor edited by the terminal's own rules. The
    // column is counted from here: nothing is written before the input is
    // made, and the screen begins with a carriage return.
    explicit Reader(unsigned answer_rows)
        : notes_(continuation_notes()), answer_rows_(answer_rows), editor_(EditingKeys{}) {
        output_column = 0;
        answer_place = {};
        keep_own_line_mode();
    }
    ~Reader() { terminal_mode::give_back(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    std::optional<unsigned char> read_byte() {
        if (next_in_line_ < line_.size()) return static_cast<unsigned char>(line_[next_in_line_++]);
        if (!on_a_terminal_) return piped_byte();
        try {
            return terminal_byte();
        } catch (const ContinuedAfterStop&) {
            show_again_ = true;  // the part typed so far, after the prompt asked again
            throw;
        }
    }

private:
    // Over a pipe or from a file, read in blocks.
    std::optional<unsigned char> piped_byte() {
        if (next_ == size_) {
            wait_for_input();
            if (!fill(sizeof buffer_)) return std::nullopt;
        }
        return static_cast<unsigned char>(buffer_[next_++]);
    }

    // From a terminal, each key read alone, as the terminal's line mode
    // hands over no more than the line asked for: what the program does not
    // take stays in the terminal's queue for whoever reads next (the shell
    // after q). The mode is looked at before each key; a wait that ends
    // with the program come to the front looks again.
    std::optional<unsigned char> next_key() {
        do {
            keep_own_line_mode();
        } while (!wait_for_input());
        if (!fill(1)) return std::nullopt;
        return static_cast<unsigned char>(buffer_[0]);
    }

    // Keys are taken until a line is complete or passed on; its first byte
    // is returned, the rest kept for the reads after it. A line begun where
    // the terminal is in a mode not the program's (out of line mode by
    // another program's doing) is passed on as it comes.
    std::optional<unsigned char> terminal_byte() {
        editor_.use_keys(terminal_mode::editing_keys());
        if (show_again_) {
            show_again_ = false;
            echo(editor_.shown_again(output_column));
        }
        for (;;) {
            const auto key = next_key();
            if (!key) return std::nullopt;
            if (!line_begun_ && !terminal_mode::taken()) return key;
            editor_.use_keys(terminal_mode::editing_keys());
            const auto outcome = take_key(*key);
            if (outcome == KeyOutcome::InputEnded) return std::nullopt;
            line_begun_ = outcome == KeyOutcome::Editing;
            if (line_begun_) continue;
            line_ = editor_.take_line();
            next_in_line_ = 1;
            return static_cast<unsigned char>(line_.front());
        }
    }

    // A key whose echo would run past the rows of the answer is not taken:
    // the terminal's bell rings instead, as the terminal's line mode rings
    // it for a key that finds its line full, so that what is shown is what
    // is read. A line end is always taken.
    KeyOutcome take_key(unsigned char key) {
        const LineEditor before = editor_;
        std::string shown;
        const KeyOutcome outcome = editor_.take(key, output_column, shown);
        if (outcome == KeyOutcome::Editing && !fits_the_answer(shown, answer_rows_)) {
            editor_ = before;
            terminal_mode::echo(bell);
            return outcome;
        }
        echo(shown);
        return outcome;
    }

    static void echo(std::string_view shown) {
        if (shown.empty()) return;
        terminal_mode::echo(shown);
        note_echoed(shown);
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

    // Waits until standard input has something to tell, a line or its end
    // or a failure that the read then reports, or the program has been
    // continued after a stop. Only a read that has used up every byte read
    // so far waits, so a continuation never skips a byte: the read after
    // it goes on where the input stood. False when the program, waiting
    // behind another job in its terminal without its own mode, has come to
    // the front: a shell's fg need not continue a job that is running, so
    // the wait looks now and then, and the mode is taken before the keys
    // typed there arrive.
    bool wait_for_input() {
        if (notes_ < 0) return true;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {notes_, POLLIN, 0}};
        bool stopped_again = false;
        bool behind_without_mode = false;  // seen behind another job, not in the mode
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
                // per note: where the stop does not take, the wait below
                // goes on until fg.
                if (!stopped_again) {
                    stopped_again = true;
                    kill(0, SIGTTIN);
                    continue;
                }
            }
            if (on_a_terminal_ && !terminal_mode::taken()) {
                const bool in_front = terminal_mode::input_in_foreground();
                if (in_front && behind_without_mode) return false;
                behind_without_mode = !in_front;
            }
            // Continued in the background where the stop did not take, or
            // behind another job without the mode: a look now and then, as
            // a shell's fg need not continue a job that is already running.
            const bool looking = (continued_ && stopped_again) || behind_without_mode;
            if (::poll(waits, 2, looking ? background_look_ms : -1) < 0) {
                if (errno == EINTR) continue;  // a resize, say: the wait goes on
                return true;
            }
            if (waits[1].revents != 0 && take_notes(notes_)) {
                continued_ = true;
                stopped_again = false;
                continue;
            }
            if (waits[0].revents == 0) continue;
            if (terminal_mode::input_in_foreground()) return !behind_without_mode;
            // Keys typed for the shell in front are not the program's to
            // read, and a read in the background fails where SIGTTIN is
            // ignored: the program looks again now and then until it is
            // in front.
            pollfd notes{notes_, POLLIN, 0};
            ::poll(&notes, 1, background_look_ms);
        }
    }

    static constexpr int background_look_ms = 100;

    const int notes_;
    const unsigned answer_rows_;
    const bool on_a_terminal_ = isatty(STDIN_FILENO) == 1;
    bool continued_ = false;
    bool line_begun_ = false;  // the editor holds a line not yet complete
    char buffer_[4096];        // bytes as read, not yet taken
    std::size_t size_ = 0;
    std::size_t next_ = 0;
    LineEditor editor_;
    std::string line_;  // the edited line, passed on byte by byte
    std::size_t next_in_line_ = 0;
    bool show_again_ = false;
};

StandardInput::StandardInput(unsigned answer_rows)
    : reader_(std::make_unique<Reader>(answer_rows)) {}
StandardInput::~StandardInput() = default;

std::optional<unsigned char> StandardInput::read_byte() {
    return reader_->read_byte();
}

unsigned StandardInput::continuations() {
    return continuations_so_far();
}

StandardOutput::StandardOutput() = default;

void StandardOutput::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw WriteFailed(errno);
        }
        note_written(bytes.substr(0, static_cast<std::size_t>(written)));
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// The screen commands that run in the program's process group stop with
// it.
void StandardOutput::stop_while_in_background() {
    continuation_notes();  // so that a continuation is counted
    foreground::stop_while_in_background(continuations_so_far);
    keep_own_line_mode();
}

}  // namespace korvale
