#include "commands/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace korvale::screen_commands {
namespace {

constexpr std::size_t capacity = Control::capacity;

// No terminfo entry has a control string this long, so only here is the
// bound ever reached. A string fits with its null in the last place; one
// character more is refused, where a copy would write past the buffer.
TEST(TerminalControl, AStringFitsOnlyWithRoomForItsNull) {
    struct Case {
        std::size_t length;
        bool present;
    } const cases[] = {
        {0, true},
        {capacity - 1, true},
        {capacity, false},
        {capacity + 1, false},
    };
    for (const Case& c : cases) {
        const std::string text(c.length, 'x');
        const Control control(text.c_str());
        EXPECT_EQ(control.present(), c.present) << c.length;
        EXPECT_EQ(control.text(), c.present ? text : std::string()) << c.length;
    }
    EXPECT_FALSE(Control(nullptr).present());
}

// The same bound for a control put together from parts, and a part that is
// missing makes the whole missing.
TEST(TerminalControl, AJoinedStringFitsOnlyWithRoomForItsNull) {
    struct Case {
        std::size_t first, second;
        bool present;
    } const cases[] = {
        {capacity - 2, 1, true},  {0, capacity - 1, true},  {capacity - 1, 0, true},
        {capacity - 1, 1, false}, {1, capacity - 1, false}, {capacity / 2, capacity / 2, false},
    };
    for (const Case& c : cases) {
        const std::string first(c.first, 'a');
        const std::string second(c.second, 'b');
        const Control whole = joined({Control(first.c_str()), Control(second.c_str())});
        EXPECT_EQ(whole.present(), c.present) << c.first << " + " << c.second;
        EXPECT_EQ(whole.text(), c.present ? first + second : std::string())
            << c.first << " + " << c.second;
    }
    EXPECT_FALSE(joined({Control("a"), Control(), Control("b")}).present());
    EXPECT_STREQ(joined({Control("\x1b[m"), Control("\x1b[H"), Control("\x1b[J")}).text(),
                 "\x1b[m\x1b[H\x1b[J");
}

}  // namespace
}  // namespace korvale::screen_commands
