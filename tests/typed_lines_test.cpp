/*
 * Feeds typed bytes through TypedLines and checks which bytes come out, where a line ends and when
 * the input counts as ended. A block source stands in for the pipe or console, and a table of
 * inputs is drained through it at three block sizes. Further tests count reads after the end, and
 * put the same reader under read_text_field to see what a prompt makes of it.
 */
#include "session/typed_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/console.h"

namespace korvale {
namespace {

// Typed bytes handed out in blocks of at most `block_size`, as a pipe or
// the console may split them; counts the reads.
struct Blocks {
    std::string bytes;
    std::size_t block_size;
    std::size_t taken = 0;
    int reads = 0;

    std::size_t operator()(std::span<char> block) {
        ++reads;
        // The last bound keeps `taken` within the string, so the subtraction cannot wrap; once all
        // is handed out the count is 0, which stands for the end of input. With "1\r\nq\r\n" and
        // blocks of 2 the reads give "1\r", "\nq", "\r\n", then nothing.
        const std::size_t count = std::min({block.size(), block_size, bytes.size() - taken});
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(taken), count, block.begin());
        taken += count;
        return count;
    }
};

// Every byte TypedLines gives until the end of the input.
std::string read_all(std::string_view typed, bool at_console, std::size_t block_size) {
    Blocks blocks{std::string(typed), block_size};
    // The lambda refers to `blocks` instead of copying it, so `blocks` has to outlive the reader.
    TypedLines lines([&](std::span<char> block) { return blocks(block); }, at_console);
    std::string got;
    while (const auto byte = lines.read_byte()) got.push_back(static_cast<char>(*byte));
    return got;
}

constexpr bool console = true;
constexpr bool pipe = false;

struct Case {
    const char* name;
    std::string_view typed;
    // In the table this decides only whether Ctrl-Z can end the input; CR LF becomes one LF either
    // way.
    bool at_console;
    std::string_view read;
};

const Case cases[] = {
    {"CR LF is one line end", "1\r\nq\r\n", pipe, "1\nq\n"},
    {"Enter alone is an empty line, not a CR", "1\r\n\r\n", console, "1\n\n"},
    {"a lone LF is a line end as before", "1\nq\n", pipe, "1\nq\n"},
    {"a CR before anything but LF stays a byte", "a\rb\r\r\n", pipe, "a\rb\r\n"},
    {"a CR that ends the input stays a byte", "q\r", pipe, "q\r"},
    {"CR CR LF: the first CR stays", "\r\r\n", console, "\r\n"},
    {"Ctrl-Z and Enter at the start ends the console input", "\x1a\r\nq\r\n", console, ""},
    {"Ctrl-Z at the start of a later line ends it there", "1\r\n\x1a\r\n2\r\n", console, "1\n"},
    {"Ctrl-Z at the start, without Enter, ends it too", "\x1a", console, ""},
    {"Ctrl-Z inside a line is an ordinary byte", "4\x1a\r\n", console, "4\x1a\n"},
    {"Ctrl-Z after a lone CR is not at a line start", "\r\x1a\n", console, "\r\x1a\n"},
    {"over a pipe Ctrl-Z is an ordinary byte", "\x1a\r\nq\r\n", pipe, "\x1a\nq\n"},
};

TEST(TypedLines, LineEndsAndEndOfInput) {
    // Block sizes 1 and 2 split CR LF between two reads.
    for (const std::size_t block_size : {std::size_t{1}, std::size_t{2}, std::size_t{4096}}) {
        // With blocks of 1 a CR arrives before the byte that decides its meaning, so the reader
        // must keep it until the next read, and still deliver it if that read finds the end, as
        // for "q\r".
        for (const Case& c : cases) {
            EXPECT_EQ(read_all(c.typed, c.at_console, block_size), c.read)
                << c.name << ", blocks of " << block_size;
        }
    }
}

TEST(TypedLines, TheInputStaysEndedWithoutReadingAgain) {
    for (const bool at_console : {console, pipe}) {
        Blocks blocks{at_console ? "q\r\n\x1a\r\nmore\r\n" : "q\r\n", 4096};
        TypedLines lines([&](std::span<char> block) { return blocks(block); }, at_console);
        while (lines.read_byte()) {
        }
        // Taken after the end is reached, so the test needs no fixed number of reads, only that it
        // grows no further.
        const int reads = blocks.reads;
        EXPECT_FALSE(lines.read_byte());
        EXPECT_FALSE(lines.read_byte());
        EXPECT_EQ(blocks.reads, reads) << (at_console ? "console" : "pipe");
    }
}

// The console layer over the Windows bytes, as the dialogue reads them.
class TypedInput : public ConsoleInput {
public:
    // The lambda holds `this`, so the object must stay where it was built.
    explicit TypedInput(std::string typed)
        : blocks_{std::move(typed), 4096},
          lines_([this](std::span<char> block) { return blocks_(block); }, true) {}
    std::optional<unsigned char> read_byte() override { return lines_.read_byte(); }

private:
    Blocks blocks_;
    TypedLines lines_;
};

TEST(TypedLines, EnterAloneAtAnEntryPromptGivesABlankAnswer) {
    // Read as a one-character answer, the CR would be asked for again for ever.
    TypedInput input("\r\n");
    EXPECT_EQ(read_text_field(input, 12, 12), std::string(12, ' '));
}

TEST(TypedLines, CtrlZAtTheMenuEndsTheInput) {
    TypedInput input("\x1a\r\n");
    // The Enter after Ctrl-Z must not pass for a blank answer.
    EXPECT_THROW(read_text_field(input, 1, 1), InputEnded);
}

}  // namespace
}  // namespace korvale
