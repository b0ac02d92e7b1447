#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "entry/entry.h"
#include "support/expected_screen.h"
#include "support/fake_console.h"

namespace korvale {
namespace {

using testing::FakeConsole;
using testing::ScreenRows;

const std::string menu_prompt =
    "ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit: ";

// A window looked at as each cycle begins and after each answer to the line
// about its size: each scripted size and count of changes in turn, then the
// last again and again. By default its size is unknown, as on a pipe.
class FakeWindow : public ConsoleWindow {
public:
    FakeWindow() = default;
    explicit FakeWindow(std::vector<std::optional<WindowSize>> sizes,
                        std::vector<unsigned> resizes = {0})
        : sizes_(std::move(sizes)), resizes_(std::move(resizes)) {}

    // The count is read just before the size of the same look.
    unsigned resizes() override { return resizes_[std::min(asked_, resizes_.size() - 1)]; }
    std::optional<WindowSize> size() override {
        ++asked_;
        return sizes_[std::min(asked_, sizes_.size()) - 1];
    }
    std::size_t times_asked() const { return asked_; }

private:
    std::vector<std::optional<WindowSize>> sizes_{std::nullopt};
    std::vector<unsigned> resizes_{0};
    std::size_t asked_ = 0;
};

// Runs a whole session on typed input; true when it ended by quitting.
bool run_session(FakeConsole& console, ConsoleWindow&& window = FakeWindow()) {
    try {
        run_dialogue(console, console, console, window);
        return true;
    } catch (const InputEnded&) {
        return false;
    }
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(Dialogue, StartsWithTheStartupCommandBeforeAnyOutput) {
    FakeConsole console("q\n");
    ASSERT_TRUE(run_session(console));
    EXPECT_EQ(console.transcript().rfind("{kor_scrn} \n\n\n", 0), 0u);
    EXPECT_EQ(console.commands_run(ScreenCommand::StartupScreen), 1u);
}

TEST(Dialogue, QuittingClearsTheScreenAndEndsTheOwedLine) {
    FakeConsole console("q\n");
    ASSERT_TRUE(run_session(console));
    const std::string& written = console.transcript();
    const std::string ending = "{clrcmd}\n" + menu_prompt + "{cls}\n";
    EXPECT_EQ(written.substr(written.size() - ending.size()), ending);
}

TEST(Dialogue, MenuAnswers) {
    struct Case {
        const char* line;
        bool quits;
        const char* next_prompt;  // after the answer, when it does not quit
    } const cases[] = {
        {"q", true, ""},
        {"Q", true, ""},
        {"Quit", true, ""},
        {"quit", true, ""},
        {"1x", false, "Enter FROM Latitude <ddmmss.s>: "},
        {"2", false, "Enter FROM Longitude <ddmmss.s>: "},
        {"3", false, "Enter TO Latitude <ddmmss.s>: "},
        {"4", false, "Enter TO Longitude <ddmmss.s>: "},
        {" 1", false, menu_prompt.c_str()},
        {"0", false, menu_prompt.c_str()},
        {"5", false, menu_prompt.c_str()},
        {"a", false, menu_prompt.c_str()},
        {"\t", false, menu_prompt.c_str()},
        {"", false, menu_prompt.c_str()},
    };
    for (const Case& c : cases) {
        FakeConsole console(std::string(c.line) + "\n");
        EXPECT_EQ(run_session(console), c.quits) << c.line;
        if (c.quits) continue;
        const std::string& written = console.transcript();
        const std::string after_answer =
            written.substr(written.find(menu_prompt) + menu_prompt.size());
        // The next cycle redraws the results, then clears the prompt row and asks.
        EXPECT_EQ(after_answer.substr(after_answer.rfind("{clrcmd}")),
                  "{clrcmd}\n" + std::string(c.next_prompt))
            << c.line;
        EXPECT_EQ(count_of(after_answer, "{home}"), 1u) << c.line;
        EXPECT_EQ(console.commands_run(ScreenCommand::Cls), 0u);
    }
}

TEST(Dialogue, ARejectedEntryAsksTheSameFieldAndAnEmptyOneReturnsToTheMenu) {
    FakeConsole console("3\n402660.0\n4026463\n\nq\n");
    ASSERT_TRUE(run_session(console));
    const std::string& written = console.transcript();
    EXPECT_EQ(count_of(written, "Enter TO Latitude <ddmmss.s>: "), 3u);
    EXPECT_EQ(count_of(written, menu_prompt), 2u);
    EXPECT_EQ(count_of(written, "<3> TO   lat"), 1u);  // never redrawn
}

// Worked example: 45N 100W to 46N 99W, 135.87 km at 35.12 degrees.
const char* const example_entries[] = {"1\n450000.0\n", "2\n1000000.0\n", "3\n460000.0\n",
                                       "4\n0990000.0\n"};

ScreenRows example_screen() {
    ScreenRows rows;
    rows.from_lat = "<1> FROM lat =   45. 0. 0.0";
    rows.from_lng = "<2> FROM lng =  100. 0. 0.0";
    rows.to_lat = "<3> TO   lat =   46. 0. 0.0";
    rows.to_lng = "<4> TO   lng =   99. 0. 0.0";
    rows.km = " Distance km =    135.87";
    rows.m = "          m  =        135872.44";
    rows.mi = "          mi =     84.45";
    rows.ft = "          ft =        445871.02";
    rows.bearing = " Bearing deg =     35.12";
    return rows;
}

TEST(Dialogue, FiguresAppearInTheCycleAfterTheFourthAcceptance) {
    FakeConsole three_set;
    for (int i = 0; i < 3; ++i) three_set.type(example_entries[i]);
    EXPECT_FALSE(run_session(three_set));
    EXPECT_EQ(three_set.screen().row(16).substr(0, 24), " Distance km =      0.00");

    FakeConsole four_set;
    for (const char* entry : example_entries) four_set.type(entry);
    EXPECT_FALSE(run_session(four_set));
    EXPECT_EQ(four_set.screen().all_rows(), example_screen().rows());
    EXPECT_EQ(four_set.screen().cursor_row(), 22);
    EXPECT_EQ(four_set.screen().cursor_column(), 69);
}

// A coordinate never entered reads as 0 degrees: computed with it, the
// figures would show a distance of thousands of kilometres. Whichever of the
// four is left out, the three others show and every figure stays 0.00.
TEST(Dialogue, FiguresStayZeroWhileAnyOneOfTheFourIsLeftOut) {
    struct Case {
        const char* left_out;
        std::size_t entry;  // in example_entries
        std::string ScreenRows::*row;
    } const cases[] = {
        {"FROM latitude", 0, &ScreenRows::from_lat},
        {"FROM longitude", 1, &ScreenRows::from_lng},
        {"TO latitude", 2, &ScreenRows::to_lat},
        {"TO longitude", 3, &ScreenRows::to_lng},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left_out);
        FakeConsole console;
        for (std::size_t i = 0; i < std::size(example_entries); ++i)
            if (i != c.entry) console.type(example_entries[i]);
        EXPECT_FALSE(run_session(console));
        ScreenRows expected;  // every figure 0.00
        const ScreenRows entered = example_screen();
        for (std::string ScreenRows::*row : {&ScreenRows::from_lat, &ScreenRows::from_lng,
                                             &ScreenRows::to_lat, &ScreenRows::to_lng})
            if (row != c.row) expected.*row = entered.*row;
        EXPECT_EQ(console.screen().all_rows(), expected.rows());
    }
}

TEST(Dialogue, TheLongerEntryPromptVanishesUnderTheMenuPrompt) {
    FakeConsole console("2\n1000000.0\n");
    EXPECT_FALSE(run_session(console));
    EXPECT_EQ(console.screen().row(22),
              "ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit:");
}

// An answer too long for row 22 wraps onto row 23 as it is echoed, and the
// line end takes the cursor to row 24; clrcmd must blank both before the
// next prompt, or the tail of the answer stays under it. What the field or
// the menu does not read of the line is dropped, so the answers still count.
TEST(Dialogue, TheNextPromptBlanksTheRowsALongAnswerWrappedOnto) {
    const std::string tail = "9876543210987654321098765432109876543210";
    ScreenRows from_lat_set;
    from_lat_set.from_lat = "<1> FROM lat =   45. 0. 0.0";
    struct Case {
        const char* what;
        std::string typed;
        ScreenRows expected;
    } const cases[] = {
        {"a coordinate, its field read and the rest dropped", "1\n450000.0    " + tail + "\n",
         from_lat_set},
        {"a menu answer that chooses nothing", "5" + tail + "\n", ScreenRows{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeConsole console(c.typed);
        EXPECT_FALSE(run_session(console));
        EXPECT_EQ(console.screen().all_rows(), c.expected.rows());
        EXPECT_EQ(console.screen().cursor_row(), 22);
        EXPECT_EQ(console.screen().cursor_column(), 69);
    }
}

TEST(Dialogue, EndOfInputAtTheMenuLeavesTheScreenAsItIs) {
    FakeConsole console;
    EXPECT_FALSE(run_session(console));
    EXPECT_EQ(console.commands_run(ScreenCommand::Cls), 0u);
    const std::string& written = console.transcript();
    EXPECT_EQ(written.substr(written.size() - menu_prompt.size()), menu_prompt);
}

TEST(Dialogue, AnInvalidCharacterEndsTheRunWithoutQuitting) {
    FakeConsole console("1\n40 26 46.3 N\nq\n");
    FakeWindow window;
    EXPECT_THROW(run_dialogue(console, console, console, window), InvalidCharacter);
    EXPECT_EQ(console.commands_run(ScreenCommand::Cls), 0u);
}

TEST(Dialogue, ACommandServiceFailureNamesTheServiceTheCommandAndTheErrorNumber) {
    const CommandServiceFailed failure(ScreenCommand::Home, 11);
    EXPECT_EQ(failure.exit_status(), 12);
    EXPECT_EQ(std::string(failure.what())
                  .rfind("the system command service could not run \"home\": system error 11 (", 0),
              0u);
}

std::string too_small(const std::string& size) {
    return "Window " + size + ", KORVALE needs 79x25 or more: enlarge it, press Enter; q quits: ";
}

// The screen needs 79 columns and 25 rows; in a window known to be smaller,
// one line instead of anything that would be garbled, and q quits at once.
TEST(WindowTooSmall, OnlyAKnownSizeUnder79By25StopsTheScreen) {
    struct Case {
        std::optional<WindowSize> size;
        const char* message;  // nullptr: the screen starts
    } const cases[] = {
        {std::nullopt, nullptr},       {WindowSize{79, 25}, nullptr},
        {WindowSize{80, 25}, nullptr}, {WindowSize{200, 60}, nullptr},
        {WindowSize{78, 25}, "78x25"}, {WindowSize{79, 24}, "79x24"},
        {WindowSize{80, 24}, "80x24"}, {WindowSize{1, 1}, "1x1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message ? c.message : "fits or unknown");
        FakeConsole console("q\n");
        EXPECT_TRUE(run_session(console, FakeWindow({c.size})));
        if (c.message) {
            // No screen command at all, not even the start-up clearing.
            EXPECT_EQ(console.transcript(), "\r" + too_small(c.message) + "\n");
        } else {
            EXPECT_EQ(console.transcript().rfind("{kor_scrn} \n\n\n", 0), 0u);
        }
    }
}

TEST(WindowTooSmall, EachAnswerChecksAgainAndTheScreenStartsOnceItFits) {
    FakeConsole console("\nx\n");
    FakeWindow window({WindowSize{80, 24}, WindowSize{78, 25}, WindowSize{80, 25}});
    EXPECT_THROW(run_dialogue(console, console, console, window), InputEnded);  // at the menu
    EXPECT_EQ(window.times_asked(), 3u);
    const std::string& written = console.transcript();
    const std::string messages = "\r" + too_small("80x24") + "\n" + too_small("78x25");
    EXPECT_EQ(written.substr(0, messages.size()), messages);
    // The screen begins as it does in a window that fits from the start.
    EXPECT_EQ(written.substr(messages.size()).rfind("{kor_scrn} \n\n\n\n ", 0), 0u);
    EXPECT_EQ(console.screen().all_rows(), ScreenRows().rows());
    EXPECT_EQ(console.screen().cursor_row(), 22);
    EXPECT_EQ(console.screen().cursor_column(), 69);
}

TEST(WindowTooSmall, QuitsWithEitherCaseOfQAndNothingElse) {
    // The last line of the input may end without a line end.
    for (const std::string typed : {"q\n", "Q\n", "quit\n", "q"}) {
        FakeConsole console(typed);
        EXPECT_TRUE(run_session(console, FakeWindow({WindowSize{80, 24}}))) << typed;
        EXPECT_EQ(console.transcript(), "\r" + too_small("80x24") + "\n") << typed;
    }
    FakeConsole console("1\nq\n");
    EXPECT_TRUE(run_session(console, FakeWindow({WindowSize{80, 24}})));
    EXPECT_EQ(count_of(console.transcript(), "Window 80x24"), 2u);
}

TEST(WindowTooSmall, EndOfInputAtTheMessageIsTheUsualInputEnded) {
    FakeConsole console;
    FakeWindow window({WindowSize{80, 24}});
    EXPECT_THROW(run_dialogue(console, console, console, window), InputEnded);
    EXPECT_EQ(console.transcript(), "\r" + too_small("80x24"));
    EXPECT_EQ(console.commands_run(ScreenCommand::StartupScreen), 0u);
}

// The bytes of a session: each cycle looks at the window before it draws.
std::string transcript_of(const std::string& typed, FakeWindow window) {
    FakeConsole console(typed);
    run_session(console, std::move(window));
    return console.transcript();
}

// The look that finds the window large enough is the one the screen is
// drawn for, its count of changes included: the next cycle, with the same
// size and count, draws nothing again.
TEST(WindowTooSmall, AWindowEnlargedDuringTheWaitIsDrawnOnce) {
    FakeConsole console("\nx\n");
    FakeWindow window({WindowSize{80, 24}, WindowSize{80, 25}}, {0, 1});
    EXPECT_THROW(run_dialogue(console, console, console, window), InputEnded);
    EXPECT_EQ(console.transcript(), "\r" + too_small("80x24") + transcript_of("x\n", FakeWindow()));
}

// Where the nth occurrence of `part` (from 1) ends.
std::size_t end_of(const std::string& text, const std::string& part, int nth) {
    std::size_t at = 0;
    for (int i = 0; i < nth; ++i) at = text.find(part, i == 0 ? 0 : at + 1);
    return at + part.size();
}

// The start-up drawing as a plain session writes it: "kor_scrn" and the
// opening screen, up to the first cycle's "home".
std::string start_up_drawing(const std::string& plain) {
    return plain.substr(0, end_of(plain, "{home}", 3) - std::string("{home}").size());
}

const std::string from_lat_zero = "<1> FROM lat =    0. 0. 0.0";
const std::string from_lat_45 = "<1> FROM lat =   45. 0. 0.0";

std::string with_from_lat_45(std::string drawing) {
    drawing.replace(drawing.find(from_lat_zero), from_lat_zero.size(), from_lat_45);
    return drawing;
}

// FROM latitude accepted, then the menu: the third cycle looks at the window
// a third time. A window found changed there is drawn whole before that
// cycle's results, exactly as at start-up but for the coordinate entered;
// anything else leaves the bytes of a pipe.
TEST(WindowChanges, ACycleDrawsTheWholeScreenOnlyWhenTheWindowChangedSize) {
    const std::string typed = "1\n450000.0\n2\n";
    const std::string plain = transcript_of(typed, FakeWindow());
    // The third cycle begins with the "home" after the FROM latitude line.
    const std::size_t third_cycle = plain.find("{home}", end_of(plain, from_lat_45, 1));
    const std::string redrawn = plain.substr(0, third_cycle) +
                                with_from_lat_45(start_up_drawing(plain)) +
                                plain.substr(third_cycle);

    const WindowSize fits{80, 25};
    struct Case {
        const char* name;
        std::optional<WindowSize> start, third;
        unsigned resizes_by_third;
        bool redraws;
    } const cases[] = {
        {"the same size", fits, fits, 0, false},
        {"unknown from the start, as on a pipe", std::nullopt, std::nullopt, 0, false},
        {"unknown from the start, though told of a change", std::nullopt, std::nullopt, 1, false},
        {"unknown now", fits, std::nullopt, 1, false},
        {"grown", fits, WindowSize{120, 40}, 1, true},
        {"narrowed to the least that fits", fits, WindowSize{79, 25}, 1, true},
        {"shrunk and back to the same size between two looks", fits, fits, 2, true},
        {"unknown at start-up, known now", std::nullopt, fits, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console(typed);
        EXPECT_FALSE(run_session(
            console, FakeWindow({c.start, c.start, c.third}, {0, 0, c.resizes_by_third})));
        EXPECT_EQ(console.transcript(), c.redraws ? redrawn : plain);
        ScreenRows rows;
        rows.from_lat = from_lat_45;
        rows.prompt_row = "Enter FROM Longitude <ddmmss.s>:";
        EXPECT_EQ(console.screen().all_rows(), rows.rows());
        EXPECT_EQ(console.screen().cursor_column(), 34);
    }
}

// The whole screen with FROM latitude 45 entered, and the cursor after the
// FROM longitude prompt.
void expect_whole_screen_at_from_lng_prompt(const FakeConsole& console) {
    ScreenRows rows;
    rows.from_lat = from_lat_45;
    rows.prompt_row = "Enter FROM Longitude <ddmmss.s>:";
    EXPECT_EQ(console.screen().all_rows(), rows.rows());
    EXPECT_EQ(console.screen().cursor_row(), 22);
    EXPECT_EQ(console.screen().cursor_column(), 34);
}

// Choosing field 2 in a window that has just shrunk: the screen cleared, the
// line about the size as at start-up, each Enter looks again, and once the
// window fits the whole screen comes back with the FROM longitude prompt
// still to answer.
TEST(WindowChanges, AWindowTooSmallMidSessionWaitsAsAtStartUpThenDrawsTheScreenAsItStands) {
    const std::string typed = "1\n450000.0\n2\n";
    const std::string plain = transcript_of(typed, FakeWindow());
    const std::size_t fourth_cycle = end_of(plain, menu_prompt, 2);

    FakeConsole console(typed);
    console.type("\nx\n");  // Enter at 80x22, any answer at 78x25
    FakeWindow window({WindowSize{80, 25}, WindowSize{80, 25}, WindowSize{80, 25},
                       WindowSize{80, 22}, WindowSize{78, 25}, WindowSize{80, 25}},
                      {0, 0, 0, 1, 2, 3});
    EXPECT_FALSE(run_session(console, std::move(window)));
    const std::string wait = "{cls}\r" + too_small("80x22") + "\n" + too_small("78x25");
    EXPECT_EQ(console.transcript(), plain.substr(0, fourth_cycle) + wait +
                                        with_from_lat_45(start_up_drawing(plain)) +
                                        plain.substr(fourth_cycle));
    expect_whole_screen_at_from_lng_prompt(console);
}

// q at the line quits as q at the menu does; an end of input there is the
// usual end of input, with no more commands.
TEST(WindowChanges, QAtTheLineMidSessionQuitsAndTheEndOfInputEndsTheRun) {
    const FakeWindow shrinks({WindowSize{80, 25}, WindowSize{80, 24}}, {0, 1});
    FakeConsole quits("x\nq\n");
    EXPECT_TRUE(run_session(quits, FakeWindow(shrinks)));
    EXPECT_TRUE(
        quits.transcript().ends_with(menu_prompt + "{cls}\r" + too_small("80x24") + "{cls}\n"));

    FakeConsole ends("x\n");
    EXPECT_FALSE(run_session(ends, FakeWindow(shrinks)));
    EXPECT_TRUE(ends.transcript().ends_with(menu_prompt + "{cls}\r" + too_small("80x24")));
    EXPECT_EQ(ends.commands_run(ScreenCommand::Cls), 1u);
}

// A program continued after a stop, while it waits at the menu or at a
// field prompt, in a window of 80x25: other lines have covered the screen,
// and without a key the whole screen comes back as the session stands, the
// same question asked again; the answer typed next goes on as usual.
TEST(ContinuedAfterStop, DrawsTheWholeScreenAtOnceAndAsksAgain) {
    const std::string typed = "1\n450000.0\n2\n";
    const std::string plain = transcript_of(typed, FakeWindow());
    const std::string lat_prompt = "Enter FROM Latitude <ddmmss.s>: ";
    struct Case {
        const char* name;
        std::size_t typed_before;  // bytes read before the stop
        std::size_t asked_until;   // where the pending question ends in `plain`
        std::size_t cycle;         // where that question's cycle begins
        bool with_from_lat;        // in the coordinates drawn again
    } const cases[] = {
        {"at the FROM latitude prompt", 2, end_of(plain, lat_prompt, 1),
         end_of(plain, menu_prompt, 1), false},
        {"at the menu", 11, end_of(plain, menu_prompt, 2),
         plain.find("{home}", end_of(plain, from_lat_45, 1)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console(typed.substr(0, c.typed_before));
        console.stop_and_continue();
        console.type(typed.substr(c.typed_before));
        EXPECT_FALSE(run_session(console, FakeWindow({WindowSize{80, 25}})));
        const std::string drawing = start_up_drawing(plain);
        EXPECT_EQ(console.transcript(),
                  plain.substr(0, c.asked_until) +
                      (c.with_from_lat ? with_from_lat_45(drawing) : drawing) +
                      plain.substr(c.cycle));
        expect_whole_screen_at_from_lng_prompt(console);
    }
}

const std::string from_lng_prompt = "Enter FROM Longitude <ddmmss.s>: ";
const std::string from_lng_74 = "<2> FROM lng =   74. 0.12.5";
const std::string from_lng_zero = "<2> FROM lng =    0. 0. 0.0";

// Stopped at the FROM longitude prompt and continued, the prompt asked again
// on the whole screen: what the screen shows of the answer is what is read.
// Nothing typed is dropped: a half-typed answer still held by the input is
// echoed after the prompt when it is read, and a part already read (passed
// on by Ctrl-D before the stop) is shown after the prompt, as the terminal
// echoed it; the answer goes on from there.
TEST(ContinuedAfterStop, TheScreenShowsWhatTheAnswerWillBe) {
    const std::string before = "1\n450000.0\n2\n";
    struct Case {
        const char* name;
        const char* read_before_the_stop;
        const char* held;  // typed without Enter, not read
        const char* typed_after;
        const char* shown_after_the_prompt;
        const std::string& from_lng_row;  // row 8 after the answer
        const std::string& asked_next;
    } const cases[] = {
        {"a half-typed answer, then the rest", "", "0740", "012.5\n", "", from_lng_74, menu_prompt},
        // Four digits are too few, so the answer is asked again.
        {"a half-typed answer, then Enter: the half read as the answer", "", "0740", "\n", "",
         from_lng_zero, from_lng_prompt},
        {"a part read before the stop, then the rest", "0740", "", "012.5\n", "0740", from_lng_74,
         menu_prompt},
        // No answer reads more than the first 12 characters of its line, so
        // no more of them is kept to be shown again.
        {"a part read longer than any answer, shown as far as an answer reaches", "0740012.5abcd",
         "", "\n", "0740012.5abc", from_lng_74, menu_prompt},
        {"a part read and more held, then the rest", "0740", "01", "2.5\n", "0740", from_lng_74,
         menu_prompt},
        // The control character counts in the nine columns, so the answer is
        // one character short and asked again.
        {"a part read with a control character, shown as the terminal echoes it",
         "07\x1b"
         "40",
         "", "012.5\n", "07^[40", from_lng_zero, from_lng_prompt},
        // Blanks are the documented separator and stay blanks; two of them
        // leave too few digits in nine columns, so the answer is asked again.
        {"a part read with blanks, shown as blanks", "74 00 ", "", "12\n", "74 00 ", from_lng_zero,
         from_lng_prompt},
        // A tab moves the cursor on the terminal as its echo did.
        {"a part read with a tab, shown as a tab", "07\t40", "", "012.5\n", "07\t40", from_lng_zero,
         from_lng_prompt},
        // DEL typed literally (Ctrl-V BackSpace) is read as a character, so
        // written raw it would erase the 7 on the screen that is still read.
        // Five characters are too few, so the answer is asked again.
        {"a part read with a literal DEL, shown as ^?",
         "07\x7f"
         "40",
         "", "\n", "07^?40", from_lng_zero, from_lng_prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console(before + c.read_before_the_stop);
        console.stop_and_continue(c.held);
        console.type(c.typed_after);
        EXPECT_FALSE(run_session(console, FakeWindow({WindowSize{80, 25}})));
        // The prompt asked again on the screen drawn again, and what follows it.
        const std::string& written = console.transcript();
        ASSERT_EQ(count_of(written, "{kor_scrn}"), 2u);
        const std::size_t asked_again = end_of(written, from_lng_prompt, 2);
        EXPECT_GT(asked_again, written.rfind("{kor_scrn}"));
        EXPECT_EQ(written.substr(asked_again, written.find('{', asked_again) - asked_again),
                  c.shown_after_the_prompt);
        EXPECT_EQ(console.screen().row(8).substr(0, from_lng_74.size()), c.from_lng_row);
        EXPECT_EQ(console.screen().row(22) + " ", c.asked_next);
    }
}

// Two stops within one answer, each after a part passed on by Ctrl-D: the
// part read before the first stop is still there after the second, so the
// prompt shows 07 and then 0740, and the whole answer is read.
TEST(ContinuedAfterStop, TwoStopsWithinOneAnswerKeepEveryPartRead) {
    FakeConsole console("1\n450000.0\n2\n07");
    console.stop_and_continue();
    console.type("40");
    console.stop_and_continue();
    console.type("012.5\n");
    EXPECT_FALSE(run_session(console, FakeWindow({WindowSize{80, 25}})));
    const std::string& written = console.transcript();
    ASSERT_EQ(count_of(written, "{kor_scrn}"), 3u);
    for (const auto& [asked, shown] : {std::pair{2, "07"}, std::pair{3, "0740"}}) {
        const std::size_t after = end_of(written, from_lng_prompt, asked);
        EXPECT_EQ(written.substr(after, written.find('{', after) - after), shown);
    }
    EXPECT_EQ(console.screen().row(8).substr(0, from_lng_74.size()), from_lng_74);
    EXPECT_EQ(console.screen().row(22) + " ", menu_prompt);
}

// Stopped while the screen is drawn (here in the "home" that starts the
// cycle after 2 was chosen) and continued: the rest of that drawing is not
// written, nor its commands run, and the whole screen is drawn once, with
// the FROM longitude prompt.
TEST(ContinuedAfterStop, WhileDrawingTheRestIsDroppedAndTheScreenDrawnOnce) {
    const std::string typed = "1\n450000.0\n2\n";
    const std::string plain = transcript_of(typed, FakeWindow());
    const std::size_t menu_read = end_of(plain, menu_prompt, 2);
    const std::size_t stopped_in = plain.find("{home}", menu_read) + std::string("{home}").size();
    FakeConsole console(typed);
    console.stop_and_continue_in_command(count_of(plain.substr(0, stopped_in), "{"));
    EXPECT_FALSE(run_session(console, FakeWindow({WindowSize{80, 25}})));
    EXPECT_EQ(console.transcript(), plain.substr(0, stopped_in) +
                                        with_from_lat_45(start_up_drawing(plain)) +
                                        plain.substr(menu_read));
    expect_whole_screen_at_from_lng_prompt(console);
}

// Over a pipe the window's size is unknown: nothing could be drawn where it
// belongs, so a continuation changes no byte and the answer is still read.
TEST(ContinuedAfterStop, InAWindowOfUnknownSizeChangesNoByte) {
    const std::string typed = "1\n450000.0\n2\n";
    for (const std::size_t stopped_after : {std::size_t{11}, std::size_t{6}}) {
        SCOPED_TRACE(stopped_after == 11 ? "between two lines" : "in the middle of a line");
        FakeConsole console(typed.substr(0, stopped_after));
        console.stop_and_continue();
        console.type(typed.substr(stopped_after));
        EXPECT_FALSE(run_session(console));
        EXPECT_EQ(console.transcript(), transcript_of(typed, FakeWindow()));
    }
}

// A screen drawn while the window's size was unknown (a terminal that
// reported 0x0) is never counted as lost. Continued there, with lines typed
// ahead, and then sized, the screen is drawn again for the new size, but the
// lines typed ahead are still read: nothing drawn was counted as lost.
TEST(ContinuedAfterStop, LinesTypedAheadInAWindowOfUnknownSizeAreKept) {
    FakeConsole console;
    console.stop_and_continue("1\n450000.0\n");
    EXPECT_FALSE(run_session(console, FakeWindow({std::nullopt, WindowSize{80, 25}})));
    EXPECT_EQ(console.screen().row(6).substr(0, from_lat_45.size()), from_lat_45);
}

// Continued in a window that is now too small, as after a shrink: the screen
// cleared and the line about the size, then the whole screen once it fits.
// Continued while the line stands before the first screen: the line again,
// still without any screen command.
TEST(ContinuedAfterStop, AWindowTooSmallGetsTheLineAboutTheSize) {
    const std::string typed = "1\n450000.0\n";
    const std::string plain = transcript_of(typed + "2\n", FakeWindow());
    const WindowSize fits{80, 25}, short_window{80, 24};
    FakeConsole console(typed);
    console.stop_and_continue();
    console.type("\n2\n");  // Enter at the line, once the window fits again
    // Three cycles' looks, the look after the stop that finds the window
    // too small and the one after Enter.
    EXPECT_FALSE(run_session(console, FakeWindow({fits, fits, fits, short_window, fits})));
    EXPECT_EQ(console.transcript(),
              plain.substr(0, end_of(plain, menu_prompt, 2)) + "{cls}\r" + too_small("80x24") +
                  with_from_lat_45(start_up_drawing(plain)) +
                  plain.substr(plain.find("{home}", end_of(plain, from_lat_45, 1))));

    FakeConsole before_the_screen;
    before_the_screen.stop_and_continue();
    before_the_screen.type("q\n");
    EXPECT_TRUE(run_session(before_the_screen, FakeWindow({short_window})));
    EXPECT_EQ(before_the_screen.transcript(),
              "\r" + too_small("80x24") + "\r" + too_small("80x24") + "\n");

    // Continued while answers from a pipe wait in the input's buffer, which
    // reports the continuation only once they are read: each answer still
    // gets the line again, as the window stays too small.
    FakeConsole buffered("\n");
    buffered.stop_and_continue_with_buffered("\nq\n");
    EXPECT_TRUE(run_session(buffered, FakeWindow({short_window})));
    EXPECT_EQ(buffered.transcript(), "\r" + too_small("80x24") + "\n" + too_small("80x24") + "\n" +
                                         too_small("80x24") + "\n");
}

// q at the line about the size, asked while the screen is drawn again after
// a stop at a question, quits as q at the menu does: the screen cleared, and
// nothing more read of the question the stop cut short, nor written, not
// even for a whole answer passed on before the stop.
TEST(ContinuedAfterStop, QAtTheLineAboutTheSizeQuitsAndReadsNoMore) {
    const std::string plain = transcript_of("1\n450000.0\n2\n", FakeWindow());
    const WindowSize fits{80, 25}, short_window{80, 24};
    struct Case {
        const char* name;
        std::string read_before_the_stop;
        std::size_t cycles;       // looks that find the window fitting
        std::size_t asked_until;  // where the question cut short ends in `plain`
    } const cases[] = {
        {"at the menu", "1\n450000.0\n", 3, end_of(plain, menu_prompt, 2)},
        {"a whole answer passed on", "1\n450000.0\n2\n0740012.5", 4,
         end_of(plain, from_lng_prompt, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConsole console(c.read_before_the_stop);
        console.stop_and_continue();
        console.type("q\n");
        std::vector<std::optional<WindowSize>> looks(c.cycles, fits);
        looks.push_back(short_window);
        EXPECT_TRUE(run_session(console, FakeWindow(looks)));
        EXPECT_EQ(console.transcript(),
                  plain.substr(0, c.asked_until) + "{cls}\r" + too_small("80x24") + "{cls}\n");
    }
}

// A part of a line read at the line about the size (passed on by Ctrl-D)
// when a stop cuts it short is shown after the line asked again, as the
// terminal echoes it, and read again, through a second stop too; the part
// of an answer typed before a stop at its prompt stays apart from it, and
// is shown only after the prompt asked again.
TEST(ContinuedAfterStop, APartReadAtTheLineAboutTheSizeIsShownAndReadAgain) {
    const std::string line = "\r" + too_small("80x24");
    FakeConsole at_the_line("q\x1b");
    at_the_line.stop_and_continue();
    at_the_line.stop_and_continue();
    at_the_line.type("\n");
    EXPECT_TRUE(run_session(at_the_line, FakeWindow({WindowSize{80, 24}})));
    EXPECT_EQ(at_the_line.transcript(), line + line + "q^[" + line + "q^[\n");

    const WindowSize fits{80, 25}, short_window{80, 24};
    FakeConsole at_the_prompt("1\n450000.0\n2\n0740");
    at_the_prompt.stop_and_continue();
    at_the_prompt.stop_and_continue();  // at the line about the size
    at_the_prompt.type("\n012.5\n");
    EXPECT_FALSE(run_session(
        at_the_prompt, FakeWindow({fits, fits, fits, fits, short_window, short_window, fits})));
    const std::string& written = at_the_prompt.transcript();
    EXPECT_EQ(written.substr(end_of(written, too_small("80x24"), 2), 1), "{");
    const std::size_t asked_again = end_of(written, from_lng_prompt, 2);
    EXPECT_EQ(written.substr(asked_again, written.find('{', asked_again) - asked_again), "0740");
    EXPECT_EQ(at_the_prompt.screen().row(8).substr(0, from_lng_74.size()), from_lng_74);
}

struct RecomputeFixture : ::testing::Test {
    DialogueState state;
    void set_all(double from_lat, double from_lng, double to_lat, double to_lng) {
        state.fixes[FieldId::from_lat].decimal_degrees = from_lat;
        state.fixes[FieldId::from_lng].decimal_degrees = from_lng;
        state.fixes[FieldId::to_lat].decimal_degrees = to_lat;
        state.fixes[FieldId::to_lng].decimal_degrees = to_lng;
    }
};

TEST_F(RecomputeFixture, NothingIsComputedUntilAllFourAreSet) {
    set_all(45.0, 100.0, 46.0, 0.0);
    recompute_if_due(state);
    EXPECT_EQ(state.route.distance_km, 0.0);
    EXPECT_EQ(state.last_computed, (std::array<double, 4>{}));
}

TEST_F(RecomputeFixture, OnlyAChangedValueIsComputedAgain) {
    set_all(45.0, 100.0, 46.0, 99.0);
    recompute_if_due(state);
    EXPECT_EQ(state.last_computed, (std::array<double, 4>{45.0, 100.0, 46.0, 99.0}));
    const double first = state.route.distance_km;
    EXPECT_GT(first, 135.0);

    state.route.distance_km = -1.0;  // would be overwritten by a computation
    set_all(45.0, 100.0, 46.0, 99.0);
    recompute_if_due(state);
    EXPECT_EQ(state.route.distance_km, -1.0);

    set_all(45.0, 100.0, 46.0, 99.00000000000001);  // one bit apart is a change
    recompute_if_due(state);
    EXPECT_NE(state.route.distance_km, -1.0);
}

}  // namespace
}  // namespace korvale
