#include "platform/standard_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_size.h"
#include "screen/screen.h"
#include "session/terminal_session.h"

namespace korvale {
namespace {

// Standard input is a pipe of the test's own while the test runs, so that
// the test types into it; SIGCONT is raised as a shell's fg sends it.
class PipedStandardInput : public ::testing::Test {
protected:
    void SetUp() override {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        saved_ = dup(STDIN_FILENO);
        ASSERT_GE(saved_, 0);
        ASSERT_EQ(dup2(ends[0], STDIN_FILENO), STDIN_FILENO);
        close(ends[0]);
        typing_ = ends[1];
    }
    void TearDown() override {
        close(typing_);
        dup2(saved_, STDIN_FILENO);
        close(saved_);
    }

    void type(std::string_view bytes) {
        ASSERT_EQ(write(typing_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void end_input() {
        close(typing_);
        typing_ = -1;
    }
    static void continue_after_stop() { ASSERT_EQ(std::raise(SIGCONT), 0); }

    // Everything left, up to the end of input.
    static std::string rest(InputSource& input) {
        std::string bytes;
        for (InputEvent event = input.next(); event.kind == InputEvent::Kind::Byte;
             event = input.next())
            bytes.push_back(static_cast<char>(event.byte));
        return bytes;
    }
    static bool reports_a_sigcont(InputSource& input) {
        return input.next().kind == InputEvent::Kind::ContinuedAfterStop;
    }
    static std::optional<unsigned char> byte_of(InputSource& input) {
        const InputEvent event = input.next();
        if (event.kind != InputEvent::Kind::Byte) return std::nullopt;
        return event.byte;
    }

    // In a forked child: a session of its own whose terminal is standard
    // output, with another process group in front of it. Continued there,
    // where the stop again does not take (SIGTTIN ignored), the program
    // reads what comes over the pipe; once in front, its next wait reports
    // the continuation before it reads on. 0 when it does.
    int continued_behind_then_in_front() {
        if (setsid() < 0) return 10;
        const int screen = posix_openpt(O_RDWR | O_NOCTTY);
        if (screen < 0 || grantpt(screen) != 0 || unlockpt(screen) != 0) return 11;
        const int terminal = open(ptsname(screen), O_RDWR);  // the session's own
        if (terminal < 0 || dup2(terminal, STDOUT_FILENO) != STDOUT_FILENO) return 12;
        const pid_t front = fork();
        if (front == 0) {
            setpgid(0, 0);
            pause();
            _exit(0);
        }
        setpgid(front, front);
        std::signal(SIGTTIN, SIG_IGN);
        std::signal(SIGTTOU, SIG_IGN);
        if (tcsetpgrp(terminal, front) != 0) return 13;
        int result = 0;
        {
            StandardConsole input;
            std::raise(SIGCONT);
            type("1");
            if (byte_of(input) != '1') {
                result = 1;
            } else if (tcsetpgrp(terminal, getpgrp()) != 0) {
                result = 14;
            } else {
                type("2");
                if (!reports_a_sigcont(input)) result = 2;
            }
        }
        kill(front, SIGKILL);
        return result;
    }

private:
    int saved_ = -1;
    int typing_ = -1;
};

// The wait wakes up with nothing typed, and only once per continuation.
TEST_F(PipedStandardInput, AContinuationWakesTheWaitForALineOnceAndTheLineIsReadWhole) {
    StandardConsole input;
    continue_after_stop();
    EXPECT_TRUE(reports_a_sigcont(input));
    type("450000.0\n");
    end_input();
    EXPECT_EQ(rest(input), "450000.0\n");
}

// A continuation in the middle of a line is reported at the next wait, as
// between lines (the terminal passes on a line begun with Ctrl-D), and
// nothing of the line is lost: the read after it goes on where it stood.
TEST_F(PipedStandardInput, AContinuationMidLineIsReportedAndTheLineGoesOn) {
    StandardConsole input;
    type("45");
    EXPECT_EQ(byte_of(input), '4');
    EXPECT_EQ(byte_of(input), '5');
    const unsigned before = input.sigcont_count();
    continue_after_stop();
    EXPECT_EQ(input.sigcont_count(), before + 1);
    type("0000.0\n");
    EXPECT_TRUE(reports_a_sigcont(input));
    end_input();
    EXPECT_EQ(rest(input), "0000.0\n");
}

// Continued in the background of its output's terminal, the program reads
// the pipe all the same, and keeps the continuation until it is in front.
TEST_F(PipedStandardInput, AContinuationInTheBackgroundIsKeptThroughAReadUntilTheFront) {
    if (std::getenv("KORVALE_UNDER_EMULATOR") != nullptr)
        GTEST_SKIP() << "under qemu-user a forked child can spin in the emulator before it "
                        "runs; the build machine tests it";
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(continued_behind_then_in_front());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

// The SIGCONT handler is the console's only while the console is there.
TEST_F(PipedStandardInput, TheSigcontHandlerGoesWithTheConsole) {
    struct sigaction before_the_console {};
    ASSERT_EQ(sigaction(SIGCONT, nullptr, &before_the_console), 0);
    { StandardConsole input; }
    struct sigaction after_it {};
    ASSERT_EQ(sigaction(SIGCONT, nullptr, &after_it), 0);
    EXPECT_EQ(after_it.sa_handler, before_the_console.sa_handler);
}

// The program's standard input and output as the dialogue reads and writes
// them, through a terminal session in a window of known size. After a
// SIGCONT the screen counts as drawn again at once: nothing is drawn.
class ReadingSession : public ConsoleInput {
public:
    explicit ReadingSession(unsigned rows = answer_rows)
        : session_(console_, console_, no_commands_, rows) {
        session_.drawing_begins(true, console_.sigcont_count());
        session_.redraw_with([this] {
            ++redrawn_;
            session_.drawing_begins(true, console_.sigcont_count());
            return true;
        });
    }
    std::optional<unsigned char> read_byte() override { return session_.read_byte(); }
    // The answer to the line about a window too small.
    std::optional<char> first_character() {
        return session_.read_first_character_unless_continued();
    }
    void write(std::string_view text) { session_.write(text); }
    unsigned times_redrawn() const { return redrawn_; }

private:
    struct NoCommands : ScreenCommandRunner {
        void run_screen_command(ScreenCommand) override {}
    };
    StandardConsole console_;
    NoCommands no_commands_;
    TerminalSession session_;
    unsigned redrawn_ = 0;
};

// Standard input is a terminal of the test's own, in its usual line mode,
// with the keyboard at the other end: what is typed there, and what the
// terminal shows back.
class TerminalStandardInput : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = dup(STDIN_FILENO);
        new_terminal();
    }
    // Standard input a new terminal, in its first column.
    void new_terminal() {
        if (keyboard_ >= 0) close(keyboard_);
        keyboard_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(keyboard_, 0);
        ASSERT_EQ(grantpt(keyboard_), 0);
        ASSERT_EQ(unlockpt(keyboard_), 0);
        const int terminal = open(ptsname(keyboard_), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(dup2(terminal, STDIN_FILENO), STDIN_FILENO);
        close(terminal);
    }
    void TearDown() override {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        close(keyboard_);
    }

    void type(std::string_view keys) {
        ASSERT_EQ(write(keyboard_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    // Writes `text` as the program writes its screen, to the terminal.
    static void write_output(ReadingSession& input, std::string_view text) {
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(STDIN_FILENO, STDOUT_FILENO);
        input.write(text);
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    // Everything the terminal has shown back so far.
    std::string shown() {
        std::string bytes;
        char block[256];
        pollfd ready{keyboard_, POLLIN, 0};
        while (poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0) {
            const ssize_t got = read(keyboard_, block, sizeof block);
            if (got <= 0) break;
            bytes.append(block, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    // Waits until the terminal has shown `count` bytes back, and gives them.
    // In short waits: under an emulator a wait without end on the
    // keyboard's side of a terminal may never see its output.
    std::string shown_once(std::size_t count) {
        std::string bytes(count, '\0');
        std::size_t got = 0;
        pollfd ready{keyboard_, POLLIN, 0};
        while (got < count && poll(&ready, 1, poll_step_ms) >= 0) {
            if ((ready.revents & POLLIN) == 0) continue;
            const ssize_t more = read(keyboard_, bytes.data() + got, count - got);
            if (more <= 0) break;
            got += static_cast<std::size_t>(more);
        }
        bytes.resize(got);
        return bytes;
    }
    static termios settings() {
        termios now{};
        EXPECT_EQ(tcgetattr(STDIN_FILENO, &now), 0);
        return now;
    }
    static void set(const termios& settings) {
        ASSERT_EQ(tcsetattr(STDIN_FILENO, TCSANOW, &settings), 0);
    }
    // Another process watches the terminal and continues the program once
    // `count` bytes have been echoed, as a shell's fg would after a stop,
    // then types `rest` once as many are shown again, while the program
    // reads; seen_by_the_watcher() waits for it and gives what it saw.
    void continue_once_shown(std::size_t count, std::string_view rest) {
        ASSERT_EQ(pipe(report_), 0);
        watcher_ = fork();
        ASSERT_GE(watcher_, 0);
        if (watcher_ == 0) {
            std::string seen = shown_once(count);
            kill(getppid(), SIGCONT);
            seen += shown_once(count);
            [[maybe_unused]] const ssize_t told = write(report_[1], seen.data(), seen.size());
            type(rest);
            _exit(0);
        }
        close(report_[1]);
    }
    std::string seen_by_the_watcher() {
        EXPECT_EQ(waitpid(watcher_, nullptr, 0), watcher_);
        std::string seen(64, '\0');
        seen.resize(static_cast<std::size_t>(
            std::max<ssize_t>(0, read(report_[0], seen.data(), seen.size()))));
        close(report_[0]);
        return seen;
    }
    static std::string line(ConsoleInput& input) {
        std::string bytes;
        while (const auto byte = input.read_byte()) {
            bytes.push_back(static_cast<char>(*byte));
            if (*byte == '\n') break;
        }
        return bytes;
    }

private:
    static constexpr int poll_step_ms = 10;
    int keyboard_ = -1;
    int saved_ = -1;
    pid_t watcher_ = -1;
    int report_[2] = {-1, -1};
};

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// Lines typed ahead are not echoed when they arrive: each shows when it is
// read, as the terminal would have echoed it.
TEST_F(TerminalStandardInput, EachLineTypedAheadIsEchoedWhenItIsRead) {
    ReadingSession input;
    type("1\n0404512.3\n");
    EXPECT_EQ(line(input), "1\n");
    EXPECT_EQ(shown(), "1\r\n");
    EXPECT_EQ(line(input), "0404512.3\n");
    EXPECT_EQ(shown(), "0404512.3\r\n");
}

// The editing keys are the terminal's own, read from its settings.
TEST_F(TerminalStandardInput, TheEraseKeyIsTheTerminalsOwn) {
    termios backspace_erases = settings();
    backspace_erases.c_cc[VERASE] = '\b';
    set(backspace_erases);
    ReadingSession input;
    type("12\b3\x7f\n");
    EXPECT_EQ(line(input), "13\x7f\n");
    EXPECT_EQ(shown(), "12\b \b3^?\r\n");
}

// The editing keys and the echo follow each of the terminal's settings,
// and the column that an erased tab goes back to follows its output
// processing, over what the program wrote before the keys.
TEST_F(TerminalStandardInput, TheEditingAndItsEchoFollowTheTerminalsSettings) {
    struct Case {
        const char* name;
        void (*change)(termios&);
        std::string output;  // written before the keys are read
        std::string typed;
        std::string line;
        std::string shown;  // the output and the echo as the terminal sends them
    };
    const Case cases[] = {
        {"-iexten: word erase, literal next and reprint are characters",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN); }, "", "1\x17\x16\x12\n",
         "1\x17\x16\x12\n", "1^W^V^R\r\n"},
        {"-iexten: the kill key erases the whole line",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN); }, "",
         "12 34\x15"
         "5\n",
         "5\n", "12 34\b \b\b \b\b \b\b \b\b \b5\r\n"},
        {"-iexten: a kill key that is also the word-erase key erases a word",
         [](termios& t) {
             t.c_lflag &= ~static_cast<tcflag_t>(IEXTEN);
             t.c_cc[VWERASE] = t.c_cc[VKILL];
         },
         "", "12 34\x15\n", "12 \n", "12 34\b \b\b \b\r\n"},
        {"iutf8: erase takes a whole character", [](termios& t) { t.c_iflag |= IUTF8; }, "",
         "\xc3\xa9\x7f\n", "\n", "\xc3\xa9\b \b\r\n"},
        {"-iutf8: erase takes a byte",
         [](termios& t) { t.c_iflag &= ~static_cast<tcflag_t>(IUTF8); }, "", "\xc3\xa9\x7f\n",
         "\xc3\n", "\xc3\xa9\b \b\r\n"},
        {"-echoctl: a control character echoed as it is",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL); }, "", "1\x1b\n", "1\x1b\n",
         "1\x1b\r\n"},
        {"-echo echonl: only the line end is echoed",
         [](termios& t) {
             t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
             t.c_lflag |= ECHONL;
         },
         "", "12\n", "12\n", "\r\n"},
        {"-echoe: the erase key is shown",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHOE); }, "", "12\x7f\n", "1\n",
         "12^?\r\n"},
        {"-echok: the kill key is shown without a line end",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHOK); }, "",
         "12\x15"
         "5\n",
         "5\n", "12^U5\r\n"},
        {"-echoke: the kill key is shown with a line end",
         [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHOKE); }, "",
         "12\x15"
         "5\n",
         "5\n", "12^U\r\n5\r\n"},
        // The erase after a line end finds nothing to erase.
        {"eol ^O ends a line and is shown with a caret", [](termios& t) { t.c_cc[VEOL] = 0x0f; },
         "",
         "12\x0f\x7f"
         "3\n",
         "12\x0f"
         "3\n",
         "12^O3\r\n"},
        {"eol2 ends a line too", [](termios& t) { t.c_cc[VEOL2] = ';'; }, "",
         "1;\x7f"
         "2\n",
         "1;2\n", "1;2\r\n"},
        {"-opost: the output moves no column",
         [](termios& t) { t.c_oflag &= ~static_cast<tcflag_t>(OPOST); }, "abc", "\t\x7f\n", "\n",
         "abc\t\b\b\b\b\b\b\b\b\n"},
        {"-onlcr: a line feed leaves the column",
         [](termios& t) { t.c_oflag &= ~static_cast<tcflag_t>(ONLCR); }, "abc\n", "b\t\x7f\n",
         "b\n", "abc\nb\t\b\b\b\b\n"},
        {"-onlcr onlret: a line feed goes to the first column",
         [](termios& t) {
             t.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
             t.c_oflag |= ONLRET;
         },
         "ab\n", "\t\x7f\n", "\n", "ab\n\t\b\b\b\b\b\b\b\b\n"},
        {"ocrnl: a carriage return sent as a line feed leaves the column",
         [](termios& t) { t.c_oflag |= OCRNL; }, "ab\r", "\t\x7f\n", "\n",
         "ab\n\t\b\b\b\b\b\b\r\n"},
        // ^H echoed as it is takes the cursor to column 0, where the
        // carriage return is not sent and the count does not start again.
        {"onocr: a carriage return in the first column is not sent",
         [](termios& t) {
             t.c_oflag |= ONOCR;
             t.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
             t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
         },
         "p", "\b\rx\t\x7f\n", "\b\rx\n", "p\bx\t\b\b\b\b\b\b\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        new_terminal();
        termios changed = settings();
        c.change(changed);
        set(changed);
        ReadingSession input;
        write_output(input, c.output);
        type(c.typed);
        EXPECT_EQ(line(input), c.line);
        EXPECT_EQ(shown(), c.shown);
    }
}

// Standard input opened for reading only still gets its echo, on the
// terminal it reads.
TEST_F(TerminalStandardInput, AReadOnlyInputIsEchoedOnItsTerminal) {
    const int read_only = open(ttyname(STDIN_FILENO), O_RDONLY | O_NOCTTY);
    ASSERT_GE(read_only, 0);
    ASSERT_EQ(dup2(read_only, STDIN_FILENO), STDIN_FILENO);
    close(read_only);
    ReadingSession input;
    type("1\n");
    EXPECT_EQ(line(input), "1\n");
    EXPECT_EQ(shown(), "1\r\n");
}

// The end-of-file key at the start of an answer ends the input; after some
// characters it passes them on.
TEST_F(TerminalStandardInput, TheEndOfFileKeyEndsTheInputOnlyAtTheStartOfALine) {
    ReadingSession input;
    type("07\x04");
    EXPECT_EQ(input.read_byte(), '0');
    EXPECT_EQ(input.read_byte(), '7');
    type("\x04");
    EXPECT_EQ(input.read_byte(), std::nullopt);
}

// A tab is erased as far as it went, counted from where its part of the
// line began: after a part passed on by the end-of-file key, from the end
// of that part's echo.
TEST_F(TerminalStandardInput, ATabAfterAPartPassedOnIsErasedAsFarAsItWent) {
    ReadingSession input;
    type("07\x04\t\x7f\n");
    EXPECT_EQ(input.read_byte(), '0');
    EXPECT_EQ(input.read_byte(), '7');
    EXPECT_EQ(line(input), "\n");
    EXPECT_EQ(shown(), "07\t\b\b\b\b\b\b\r\n");  // from column 2 to 8 and back
}

// Every signal whose default action ends the program, but SIGKILL.
constexpr int ending_signals[] = {SIGINT,  SIGQUIT,   SIGTERM, SIGHUP,  SIGPIPE, SIGUSR1, SIGUSR2,
                                  SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGABRT, SIGSEGV,
                                  SIGBUS,  SIGFPE,    SIGILL,  SIGSYS,  SIGTRAP};

// The handlers of the ending signals and the suspend key, in that order.
std::vector<void (*)(int)> handlers_now() {
    std::vector<void (*)(int)> handlers;
    for (const int signal_number : ending_signals) {
        struct sigaction now {};
        sigaction(signal_number, nullptr, &now);
        handlers.push_back(now.sa_handler);
    }
    struct sigaction suspend {};
    sigaction(SIGTSTP, nullptr, &suspend);
    handlers.push_back(suspend.sa_handler);
    return handlers;
}

// While the program reads, the terminal neither edits nor echoes; once
// the input is done with, the terminal has its own settings again, and
// each signal the handler it had.
TEST_F(TerminalStandardInput, TheTerminalsSettingsComeBack) {
    const termios before = settings();
    const auto handlers_before = handlers_now();
    {
        ReadingSession input;
        const termios reading = settings();
        EXPECT_EQ(reading.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(reading.c_lflag & ISIG, 0u);  // the interrupt keys still send signals
    }
    EXPECT_TRUE(same_settings(settings(), before));
    EXPECT_EQ(handlers_now(), handlers_before);
}

// A terminal already out of line mode is left as it is, and read as it
// comes.
TEST_F(TerminalStandardInput, ATerminalOutOfLineModeIsReadAsItComes) {
    termios raw = settings();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    set(raw);
    ReadingSession input;
    type("1\x7f\n");
    EXPECT_EQ(line(input), "1\x7f\n");
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(same_settings(settings(), raw));
}

// Continued while a line is half typed and echoed: the screen is drawn
// again, the part typed so far is kept and shown again after it, and the
// line goes on from there.
TEST_F(TerminalStandardInput, AHalfTypedLineIsKeptThroughAStopAndShownAgain) {
    if (std::getenv("KORVALE_UNDER_EMULATOR") != nullptr)
        GTEST_SKIP() << "under qemu-user the watcher never sees the terminal's output; the "
                        "terminal sessions test the same on the build machine";
    ReadingSession input;
    type("0740");
    continue_once_shown(4, "012.5\n");
    EXPECT_EQ(line(input), "0740012.5\n");
    EXPECT_EQ(seen_by_the_watcher(), "07400740");  // before the stop, and after it
    EXPECT_EQ(input.times_redrawn(), 1u);
    EXPECT_EQ(shown(), "012.5\r\n");
}

// Continued while the line about a window too small waits for its answer,
// a key typed: the question is cut short, without a drawing, and the key is
// shown again when the line is asked again, and read as its answer.
TEST_F(TerminalStandardInput, AKeyTypedAtTheLineAboutTheSizeIsShownAgainAfterAStop) {
    if (std::getenv("KORVALE_UNDER_EMULATOR") != nullptr)
        GTEST_SKIP() << "under qemu-user the watcher never sees the terminal's output; the "
                        "terminal sessions test the same on the build machine";
    ReadingSession input;
    type("q");
    continue_once_shown(1, "\n");
    EXPECT_EQ(input.first_character(), std::nullopt);
    EXPECT_EQ(input.first_character(), 'q');
    EXPECT_EQ(seen_by_the_watcher(), "qq");
    EXPECT_EQ(input.times_redrawn(), 0u);
}

// Keys behind the line the program reads stay in the terminal's queue, for
// whoever reads the terminal next (the shell after q), in its own mode.
TEST_F(TerminalStandardInput, KeysBehindTheLastLineReadStayInTheTerminalsQueue) {
    {
        ReadingSession input;
        type("q\necho behind\n");
        EXPECT_EQ(line(input), "q\n");
    }
    // They were typed before the line was read, so they are there at once.
    std::string next(64, '\0');
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    const ssize_t got = poll(&ready, 1, 0) == 1 ? read(STDIN_FILENO, next.data(), next.size()) : 0;
    next.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
    EXPECT_EQ(next, "echo behind\n");
}

// An answer's echo stays on its three rows of the window (80 columns where
// the width is unknown, as here): a key that would write past them rings
// the bell and is not taken, and the line end is taken all the same.
TEST_F(TerminalStandardInput, AKeyWhoseEchoWouldPassTheAnswersRowsRingsTheBell) {
    struct Case {
        const char* name;
        std::string typed, line, echo;
    };
    const std::string full(240, '7');
    const Case cases[] = {
        {"the 241st character", full + "8\n", full + "\n", full + "\a\r\n"},
        {"a control character with one column left", std::string(239, '7') + "\x01" + "8\n",
         std::string(239, '7') + "8\n", std::string(239, '7') + "\a8\r\n"},
        {"an erase after the bell still erases", full + "8\x7f\n", std::string(239, '7') + "\n",
         full + "\a\b \b\r\n"},
    };
    for (const Case& c : cases) {
        ReadingSession input;
        type(c.typed);
        EXPECT_EQ(line(input), c.line) << c.name;
        EXPECT_EQ(shown(), c.echo) << c.name;
    }
}

// Settings changed by another program while the program waits (stty sane
// from elsewhere, or another program's raw mode) are set again before the
// next key is read. Settings in line mode found then are the ones put back
// at the end.
TEST_F(TerminalStandardInput, TheModeIsSetAgainWhereAnotherProgramChangedIt) {
    const termios before = settings();
    termios line_mode = before;
    line_mode.c_cc[VERASE] = '\b';
    {
        ReadingSession input;
        set(line_mode);
        type("1\n");
        EXPECT_EQ(line(input), "1\n");
        EXPECT_EQ(settings().c_lflag & (ICANON | ECHO), 0u);
        shown();  // that line, echoed as it arrived and as it was read
        type("4x\b5\n");
        EXPECT_EQ(line(input), "45\n");
        EXPECT_EQ(shown(), "4x\b \b5\r\n");
    }
    EXPECT_TRUE(same_settings(settings(), line_mode));
    set(before);
    {
        // A line editor's raw mode, which maps no carriage return: only its
        // input flags differ from the program's mode.
        ReadingSession input;
        termios raw = settings();
        raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        set(raw);
        type("2\n");
        EXPECT_EQ(line(input), "2\n");
        EXPECT_NE(settings().c_iflag & ICRNL, 0u);  // the program's own mode again
    }
    EXPECT_TRUE(same_settings(settings(), before));
}

// The mode is looked at before every key, not once a line: settings changed
// in the middle of an answer are the program's again before its next key.
TEST_F(TerminalStandardInput, TheModeIsSetAgainInTheMiddleOfAnAnswer) {
    if (std::getenv("KORVALE_UNDER_EMULATOR") != nullptr)
        GTEST_SKIP() << "under qemu-user the watcher never sees the terminal's output; the "
                        "terminal sessions test the same on the build machine";
    const termios before = settings();
    ReadingSession input;
    type("4");
    // Another process, once the 4 is echoed, sets the terminal's line mode,
    // as stty from another shell would, and types the rest.
    const pid_t watcher = fork();
    ASSERT_GE(watcher, 0);
    if (watcher == 0) {
        shown_once(1);
        tcsetattr(STDIN_FILENO, TCSANOW, &before);
        type("5\n");
        _exit(0);
    }
    EXPECT_EQ(line(input), "45\n");
    ASSERT_EQ(waitpid(watcher, nullptr, 0), watcher);
    EXPECT_EQ(settings().c_lflag & (ICANON | ECHO), 0u);
}

// Every signal whose default action ends the program puts the terminal's
// settings back first, and the program then ends by that signal; those
// that dump core still do.
TEST_F(TerminalStandardInput, EverySignalThatEndsTheProgramPutsTheSettingsBack) {
    if (std::getenv("KORVALE_UNDER_EMULATOR") != nullptr)
        GTEST_SKIP() << "under qemu-user a forked child can spin in the emulator before it "
                        "runs; the build machine tests every signal";
    const termios before = settings();
    for (const int signal_number : ending_signals) {
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            ReadingSession input;
            kill(getpid(), signal_number);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << strsignal(signal_number) << ": status " << status;
        EXPECT_TRUE(same_settings(settings(), before)) << strsignal(signal_number);
        set(before);
    }
}

// Standard output is the given descriptor only while the size is asked for,
// so that a failure is still reported where the test's output goes.
std::optional<WindowSize> size_seen_through(int descriptor) {
    std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    dup2(descriptor, STDOUT_FILENO);
    const std::optional<WindowSize> seen = console_window_size();
    dup2(saved, STDOUT_FILENO);
    close(saved);
    return seen;
}

// The size a terminal of the test's own reports, set to columns x rows.
std::optional<WindowSize> size_of_a_terminal(unsigned short columns, unsigned short rows) {
    const int screen = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(screen, 0);
    EXPECT_EQ(grantpt(screen), 0);
    EXPECT_EQ(unlockpt(screen), 0);
    const int terminal = open(ptsname(screen), O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    EXPECT_EQ(ioctl(terminal, TIOCSWINSZ, &size), 0);
    const std::optional<WindowSize> seen = size_seen_through(terminal);
    close(terminal);
    close(screen);
    return seen;
}

TEST(ConsoleWindowSize, IsTheTerminalsOwnOnlyWhenItKnowsBothSides) {
    struct Case {
        unsigned short columns, rows;
        std::optional<WindowSize> expected;
    };
    const Case cases[] = {
        {80, 25, WindowSize{80, 25}},
        {132, 43, WindowSize{132, 43}},
        // A terminal that does not know its size reports zero for it.
        {0, 0, std::nullopt},
        {0, 25, std::nullopt},
        {80, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(size_of_a_terminal(c.columns, c.rows), c.expected)
            << c.columns << " x " << c.rows;
}

TEST(ConsoleWindowSize, IsUnknownThroughAPipe) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    EXPECT_EQ(size_seen_through(ends[1]), std::nullopt);
    close(ends[0]);
    close(ends[1]);
}

// Each change the system tells adds one while the window is there; its
// handler goes with it.
TEST(ConsoleWindowResizes, EachChangeTheSystemTellsCountsOnce) {
    struct sigaction before_the_window {};
    ASSERT_EQ(sigaction(SIGWINCH, nullptr, &before_the_window), 0);
    {
        SystemConsoleWindow window;
        const unsigned before = window.resizes();
        ASSERT_EQ(std::raise(SIGWINCH), 0);
        ASSERT_EQ(std::raise(SIGWINCH), 0);
        EXPECT_EQ(window.resizes(), before + 2);
    }
    struct sigaction after_it {};
    ASSERT_EQ(sigaction(SIGWINCH, nullptr, &after_it), 0);
    EXPECT_EQ(after_it.sa_handler, before_the_window.sa_handler);
}

}  // namespace
}  // namespace korvale
