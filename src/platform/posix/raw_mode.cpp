#include "platform/posix/raw_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace korvale {
namespace {

// Written by the program's own flow with the signals below blocked, and
// read by their handlers: the termios settings of the raw mode and the
// terminal's own, whether the raw mode is set, and where the echo goes.
termios own_settings{};
termios saved_settings{};
volatile std::sig_atomic_t raw_mode_set = 0;
int echo_to = -1;

// What a terminal in line mode echoes for the key that sends a signal.
struct KeyEcho {
    char text[2] = {};
    std::size_t size = 0;
};
KeyEcho interrupt_echo;
KeyEcho quit_echo;
KeyEcho suspend_echo;

// Every signal whose default action ends the process, but SIGKILL, which
// cannot be caught: the keys and the hang-up, the ones another process may
// send, the limits, and the faults (those that dump core still do, as the
// handler raises them again with their default action).
constexpr int ending_signals[] = {SIGINT,  SIGQUIT,   SIGTERM, SIGHUP,  SIGPIPE, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV,
                                  SIGBUS,  SIGFPE,    SIGILL,  SIGSYS,  SIGTRAP};

std::optional<unsigned char> key_of(const termios& settings, int index) {
    const cc_t key = settings.c_cc[index];
    if (key == _POSIX_VDISABLE) return std::nullopt;
    return key;
}

// Word erase, literal next, reprint and the second line end are extensions
// that the terminal honours only with IEXTEN; but a kill key that is also
// the word-erase key erases a word even without it.
EditingKeys keys_of(const termios& settings) {
    EditingKeys read;
    read.erase = key_of(settings, VERASE);
    read.kill = key_of(settings, VKILL);
    read.end_of_file = key_of(settings, VEOF);
    read.end_of_line = key_of(settings, VEOL);
    if ((settings.c_lflag & IEXTEN) != 0) {
        read.word_erase = key_of(settings, VWERASE);
        read.literal_next = key_of(settings, VLNEXT);
        read.reprint = key_of(settings, VREPRINT);
        read.end_of_line2 = key_of(settings, VEOL2);
    } else if (key_of(settings, VWERASE) == read.kill) {
        read.word_erase = read.kill;
    }
    read.echo = (settings.c_lflag & ECHO) != 0;
    read.echo_erase = (settings.c_lflag & ECHOE) != 0;
    read.echo_kill = (settings.c_lflag & ECHOK) != 0;
    read.echo_kill_erase = (settings.c_lflag & ECHOKE) != 0;
    read.echo_control = (settings.c_lflag & ECHOCTL) != 0;
    read.echo_line_end_only = (settings.c_lflag & ECHONL) != 0;
    read.utf8 = (settings.c_iflag & IUTF8) != 0;
    read.output_processed = (settings.c_oflag & OPOST) != 0;
    read.line_feed_with_return = (settings.c_oflag & ONLCR) != 0;
    read.return_as_line_feed = (settings.c_oflag & OCRNL) != 0;
    read.line_feed_returns = (settings.c_oflag & ONLRET) != 0;
    read.no_return_in_first_column = (settings.c_oflag & ONOCR) != 0;
    return read;
}

// The raw mode made from the terminal's settings: canonical mode and echo
// off, one key at a time. The interrupt, quit and suspend keys still send
// their signals.
termios own_settings_from(termios settings) {
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return settings;
}

KeyEcho echo_of_key(const termios& settings, int index) {
    KeyEcho shown;
    const auto key = key_of(settings, index);
    if (!key || (settings.c_lflag & ECHO) == 0) return shown;
    const std::string text =
        (settings.c_lflag & ECHOCTL) != 0 ? echoed(*key) : std::string(1, static_cast<char>(*key));
    shown.size = text.size();
    for (std::size_t i = 0; i < shown.size; ++i) shown.text[i] = text[i];
    return shown;
}

// A read-only standard input cannot carry the echo: the terminal it names
// is opened for writing instead.
int echo_descriptor() {
    const int flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY) return STDIN_FILENO;
    const char* name = ttyname(STDIN_FILENO);
    return name == nullptr ? -1 : open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

void write_all(int descriptor, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the read that follows reports a lost terminal
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// The set blocked while the settings change and while a handler runs: the
// handled signals; SIGTTOU, so that the settings can be put back from the
// background too; and SIGCONT, so that the suspend key's handler can tell
// whether a stop followed (a continuation waits, pending, until the
// handler returns).
sigset_t guarded_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals) sigaddset(&set, signal);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGTTOU);
    sigaddset(&set, SIGCONT);
    return set;
}

// Keeps the handlers from running while the settings change.
class SignalsHeld {
public:
    SignalsHeld() {
        const sigset_t set = guarded_signals();
        sigprocmask(SIG_BLOCK, &set, &before_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_;
};

void restore_settings() {
    if (!raw_mode_set) return;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
    raw_mode_set = 0;
}

// Only a key typed at the terminal is echoed, not a signal sent by a
// process.
void echo_key(const siginfo_t* info, const KeyEcho& key) {
#ifdef SI_KERNEL
    if (raw_mode_set && echo_to >= 0 && info != nullptr && info->si_code == SI_KERNEL)
        write_all(echo_to, key.text, key.size);
#else
    (void)info;
    (void)key;
#endif
}

const KeyEcho& echo_for(int signal) {
    static const KeyEcho none;
    if (signal == SIGINT) return interrupt_echo;
    if (signal == SIGQUIT) return quit_echo;
    return none;
}

// Puts the terminal's own settings back and raises the signal again with
// its default action, which ends the process as soon as the handler
// returns and unblocks it.
extern "C" void restore_settings_and_end(int signal, siginfo_t* info, void*) {
    echo_key(info, echo_for(signal));
    restore_settings();
    struct sigaction by_default {};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(signal, &by_default, nullptr);
    raise(signal);
}

// Sets the raw mode with TCSANOW, so that keys typed ahead stay in the
// terminal's queue. It is safe in a handler, as tcsetattr is.
void set_own_settings() {
    raw_mode_set = tcsetattr(STDIN_FILENO, TCSANOW, &own_settings) == 0;
}

bool continuation_pending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Puts the terminal's own settings back, then stops as the suspend key
// asks; once continued, the program sets its raw mode again before it
// draws. Where no stop
// follows, because the process group is orphaned (the program is the
// terminal's own process, with no shell to continue it) and the system
// drops the stop, the program's mode is set again at once, so that nothing
// changes but the echo of the key.
extern "C" void restore_settings_and_stop(int, siginfo_t* info, void*) {
    const int saved_errno = errno;
    const bool was_taken = raw_mode_set;
    echo_key(info, suspend_echo);
    restore_settings();
    struct sigaction by_default {
    }, own{};
    by_default.sa_handler = SIG_DFL;
    sigemptyset(&by_default.sa_mask);
    sigaction(SIGTSTP, &by_default, &own);
    raise(SIGTSTP);
    sigset_t suspend;
    sigemptyset(&suspend);
    sigaddset(&suspend, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &suspend, nullptr);  // stopped here until continued
    sigprocmask(SIG_BLOCK, &suspend, nullptr);
    sigaction(SIGTSTP, &own, nullptr);
    if (was_taken && !continuation_pending()) set_own_settings();
    errno = saved_errno;
}

// A signal ignored when the program started (by nohup, or a shell running
// it in the background) stays ignored. `before` gets the handler found.
void handle(int signal, void (*handler)(int, siginfo_t*, void*), struct sigaction& before) {
    if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_sigaction = handler;
    action.sa_mask = guarded_signals();
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigaction(signal, &action, nullptr);
}

// The signals the raw mode handles: every ending one, then the suspend key's.
constexpr std::size_t handled_count = std::size(ending_signals) + 1;

int handled_signal(std::size_t index) {
    return index < std::size(ending_signals) ? ending_signals[index] : SIGTSTP;
}

// The settings the terminal has now, in line mode, become the ones to put
// back.
EditingKeys save_settings(const termios& now) {
    saved_settings = now;
    own_settings = own_settings_from(now);
    interrupt_echo = echo_of_key(now, VINTR);
    quit_echo = echo_of_key(now, VQUIT);
    suspend_echo = echo_of_key(now, VSUSP);
    return keys_of(now);
}

// Whether the terminal's settings are still the ones the program set, as
// another program may have set its own meanwhile: stty from another shell,
// or a shell whose fg sent no continuation.
bool still_own(const termios& now) {
    return now.c_iflag == own_settings.c_iflag && now.c_oflag == own_settings.c_oflag &&
           now.c_lflag == own_settings.c_lflag &&
           std::equal(std::begin(now.c_cc), std::end(now.c_cc), std::begin(own_settings.c_cc));
}

}  // namespace

static_assert(RawMode::handled_signals == handled_count);

RawMode::RawMode() {
    if (isatty(STDIN_FILENO) != 1) return;
    for (std::size_t i = 0; i < handled_count; ++i)
        handle(handled_signal(i),
               i + 1 < handled_count ? restore_settings_and_end : restore_settings_and_stop,
               handlers_before_[i]);
    handled_ = true;
    set_again();
}

RawMode::~RawMode() {
    {
        const SignalsHeld held;
        if (raw_mode_set) {
            // TCSADRAIN: the last of the output goes out in the program's mode.
            tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_settings);
            raw_mode_set = 0;
        }
    }
    // A signal left ignored gets its own disposition back, which changes
    // nothing.
    if (handled_) {
        for (std::size_t i = 0; i < handled_count; ++i)
            sigaction(handled_signal(i), &handlers_before_[i], nullptr);
    }
    if (echo_to > STDIN_FILENO) close(echo_to);
    echo_to = -1;
}

bool RawMode::input_in_foreground() {
    const pid_t front = tcgetpgrp(STDIN_FILENO);
    return front < 0 || front == getpgrp();
}

bool RawMode::set_again() {
    if (!handled_ || !input_in_foreground()) return raw_mode_set;
    const SignalsHeld held;
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0) return raw_mode_set;
    if ((now.c_lflag & ICANON) != 0) {
        keys_ = save_settings(now);
        if (!raw_mode_set) {
            if (echo_to > STDIN_FILENO) close(echo_to);
            echo_to = echo_descriptor();
        }
    } else if (!raw_mode_set || still_own(now)) {
        // Out of line mode by another program's doing, which is not the
        // program's to take; or in the program's mode still.
        return raw_mode_set;
    }
    set_own_settings();
    return raw_mode_set;
}

bool RawMode::active() const {
    return raw_mode_set;
}

void RawMode::echo(std::string_view shown) const {
    if (echo_to >= 0) write_all(echo_to, shown.data(), shown.size());
}

}  // namespace korvale
