#include "platform/console_bytes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>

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

// A line that has begun is read to its end: a continuation in the middle
// is reported before the next line, so the answer is never cut in two.
TEST_F(PipedStandardInput, ALineBegunIsReadToItsEndBeforeTheContinuationIsReported) {
    StandardInput input;
    type("45");
    EXPECT_EQ(input.read_byte(), '4');
    EXPECT_EQ(input.read_byte(), '5');
    continue_after_stop();
    type("0000.0\n");
    std::string line;
    for (char byte = 0; byte != '\n';) line.push_back(byte = static_cast<char>(*input.read_byte()));
    EXPECT_EQ(line, "0000.0\n");
    EXPECT_THROW(input.read_byte(), ContinuedAfterStop);
    type("q\n");
    end_input();
    EXPECT_EQ(rest(input), "q\n");
}

}  // namespace
}  // namespace korvale
