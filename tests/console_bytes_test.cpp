#include "platform/console_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/window_size.h"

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
    static std::string rest(ConsoleInput& input) {
        std::string bytes;
        while (const auto byte = input.read_byte()) bytes.push_back(static_cast<char>(*byte));
        return bytes;
    }

private:
    int saved_ = -1;
    int typing_ = -1;
};

// The wait wakes up with nothing typed, and only once per continuation.
TEST_F(PipedStandardInput, AContinuationWakesTheWaitForALineOnceAndTheLineIsReadWhole) {
    StandardInput input;
    continue_after_stop();
    EXPECT_THROW(input.read_byte(), ContinuedAfterStop);
    type("450000.0\n");
    end_input();
    EXPECT_EQ(rest(input), "450000.0\n");
}

// A continuation in the middle of a line is reported at the next wait, as
// between lines (the terminal passes on a line begun with Ctrl-D), and
// nothing of the line is lost: the read after it goes on where it stood.
TEST_F(PipedStandardInput, AContinuationMidLineIsReportedAndTheLineGoesOn) {
    StandardInput input;
    type("45");
    EXPECT_EQ(input.read_byte(), '4');
    EXPECT_EQ(input.read_byte(), '5');
    const unsigned before = input.continuations();
    continue_after_stop();
    EXPECT_EQ(input.continuations(), before + 1);
    type("0000.0\n");
    EXPECT_THROW(input.read_byte(), ContinuedAfterStop);
    end_input();
    EXPECT_EQ(rest(input), "0000.0\n");
}

// Standard input is a terminal of the test's own, in its usual line mode:
// the terminal holds a line until Enter, as it does for a user typing.
class TerminalStandardInput : public ::testing::Test {
protected:
    void SetUp() override {
        keyboard_ = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(keyboard_, 0);
        ASSERT_EQ(grantpt(keyboard_), 0);
        ASSERT_EQ(unlockpt(keyboard_), 0);
        const int terminal = open(ptsname(keyboard_), O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        saved_ = dup(STDIN_FILENO);
        ASSERT_EQ(dup2(terminal, STDIN_FILENO), STDIN_FILENO);
        close(terminal);
    }
    void TearDown() override {
        dup2(saved_, STDIN_FILENO);
        close(saved_);
        close(keyboard_);
    }

    // Returns once the terminal has taken the keys, which it shows by
    // echoing them.
    void type(std::string_view keys) {
        ASSERT_EQ(write(keyboard_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
        std::string echoed;
        char byte;
        while (echoed.size() < keys.size() && read(keyboard_, &byte, 1) == 1) echoed += byte;
        ASSERT_EQ(echoed, keys);
    }
    void press_enter() { ASSERT_EQ(write(keyboard_, "\n", 1), 1); }

private:
    int keyboard_ = -1;
    int saved_ = -1;
};

// A half-typed answer that the terminal still holds is dropped; what is
// typed after it is read as it comes.
TEST_F(TerminalStandardInput, DroppingUnreadTypingEmptiesTheTerminalsLine) {
    StandardInput input;
    type("0740");
    input.drop_unread_typing();
    type("1");
    press_enter();
    EXPECT_EQ(input.read_byte(), '1');
    EXPECT_EQ(input.read_byte(), '\n');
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

// The count begins at the first call; each change the system tells adds one.
TEST(ConsoleWindowResizes, EachChangeTheSystemTellsCountsOnce) {
    const unsigned before = console_window_resizes();
    ASSERT_EQ(std::raise(SIGWINCH), 0);
    ASSERT_EQ(std::raise(SIGWINCH), 0);
    EXPECT_EQ(console_window_resizes(), before + 2);
}

}  // namespace
}  // namespace korvale
