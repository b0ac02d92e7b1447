#include "session/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvale {
namespace {

// A terminal's usual settings: DEL erases, ^U kills, ^W erases a word, ^V
// takes the next key literally, ^R reprints and ^D ends the input, every
// echo mode on, in UTF-8.
EditingKeys usual_keys() {
    // end_of_line is not set here; a newline ends a line without it.
    EditingKeys keys;
    keys.erase = 0x7f;
    keys.kill = 0x15;
    keys.word_erase = 0x17;
    keys.literal_next = 0x16;
    keys.reprint = 0x12;
    keys.end_of_file = 0x04;
    keys.utf8 = true;
    return keys;
}

// Every key typed from `column`, as the terminal would be told it.
struct Edited {
    std::vector<std::string> lines;  // completed or passed on, in order
    std::string echo;
    // Stays true once set, even if more keys follow.
    bool input_ended = false;
};

Edited edit(const EditingKeys& keys, std::string_view typed, unsigned column = 0) {
    LineEditor editor(keys);
    Edited result;
    for (const char c : typed) {
        std::string shown;
        const KeyOutcome outcome = editor.take(static_cast<unsigned char>(c), column, shown);
        column = column_after(column, shown, keys);
        result.echo += shown;
        if (outcome == KeyOutcome::LineEnded || outcome == KeyOutcome::PassedOn)
            result.lines.push_back(editor.take_line());
        if (outcome == KeyOutcome::InputEnded) result.input_ended = true;
    }
    return result;
}

TEST(LineEditor, EditsAndEchoesEachKeyAsTheTerminalWould) {
    struct Case {
        const char* name;
        EditingKeys keys;
        std::string typed;
        std::vector<std::string> lines;
        std::string echo;
        unsigned column = 0;
    };
    EditingKeys erase_is_backspace = usual_keys();
    erase_is_backspace.erase = '\b';
    EditingKeys bytes = usual_keys();
    bytes.utf8 = false;
    EditingKeys kill_shown_as_key = usual_keys();
    kill_shown_as_key.echo_kill_erase = false;
    EditingKeys no_caret = usual_keys();
    no_caret.echo_control = false;
    EditingKeys erase_shown_as_key = usual_keys();
    erase_shown_as_key.echo_erase = false;
    EditingKeys silent = usual_keys();
    silent.echo = false;
    EditingKeys only_line_end = silent;
    only_line_end.echo_line_end_only = true;
    EditingKeys other_line_end = usual_keys();
    other_line_end.end_of_line = ';';
    EditingKeys control_line_end = usual_keys();
    control_line_end.end_of_line = 0x0f;       // stty eol ^O
    EditingKeys no_extensions = usual_keys();  // -iexten
    no_extensions.word_erase.reset();
    no_extensions.literal_next.reset();
    no_extensions.reprint.reset();
    EditingKeys unprocessed = usual_keys();  // -opost
    unprocessed.output_processed = false;
    EditingKeys bare_line_feed = usual_keys();  // -onlcr
    bare_line_feed.line_feed_with_return = false;
    EditingKeys line_feed_returns = bare_line_feed;  // -onlcr onlret
    line_feed_returns.line_feed_returns = true;
    EditingKeys return_dropped = no_caret;  // onocr
    return_dropped.no_return_in_first_column = true;
    EditingKeys return_as_line_feed = no_caret;  // ocrnl
    return_as_line_feed.return_as_line_feed = true;
    EditingKeys return_as_returning_line_feed = return_as_line_feed;  // ocrnl onlret
    return_as_returning_line_feed.line_feed_returns = true;

    const std::vector<Case> cases = {
        {"a line as typed", usual_keys(), "40 26 46.3\n", {"40 26 46.3\n"}, "40 26 46.3\n"},
        {"DEL erases one character",
         usual_keys(),
         "12\x7f"
         "3\n",
         {"13\n"},
         "12\b \b3\n"},
        {"the erase key is the terminal's: ^H",
         erase_is_backspace,
         "12\b3\n",
         {"13\n"},
         "12\b \b3\n"},
        {"DEL is a character where ^H erases", erase_is_backspace, "1\x7f\n", {"1\x7f\n"}, "1^?\n"},
        {"erase on an empty line does nothing",
         usual_keys(),
         "\x7f"
         "1\n",
         {"1\n"},
         "1\n"},
        {"a control character erased takes back its caret too",
         usual_keys(),
         "1\x1b\x7f\n",
         {"1\n"},
         "1^[\b \b\b \b\n"},
        {"with UTF-8 erase takes the whole character",
         usual_keys(),
         "1\xc3\xa9\x7f\n",
         {"1\n"},
         "1\xc3\xa9\b \b\n"},
        {"without UTF-8 erase takes one byte",
         bytes,
         "1\xc3\xa9\x7f\n",
         {"1\xc3\n"},
         "1\xc3\xa9\b \b\n"},
        {"kill erases the line on the screen",
         usual_keys(),
         "12 34\x15"
         "5\n",
         {"5\n"},
         "12 34\b \b\b \b\b \b\b \b\b \b5\n"},
        {"kill without its erasure shows the key and a line end",
         kill_shown_as_key,
         "12\x15"
         "5\n",
         {"5\n"},
         "12^U\n5\n"},
        {"word erase takes the last word",
         usual_keys(),
         "40 26\x17"
         "27\n",
         {"40 27\n"},
         "40 26\b \b\b \b27\n"},
        {"word erase takes the blanks after the word too",
         usual_keys(),
         "40 26 \x17\n",
         {"40 \n"},
         "40 26 \b \b\b \b\b \b\n"},
        {"literal next takes the erase key as a character",
         usual_keys(),
         "1\x16\x7f\n",
         {"1\x7f\n"},
         "1^\b^?\n"},
        {"literal next takes a line end as a character",
         usual_keys(),
         "1\x16\n\n",
         {"1\n\n"},
         "1^\b^J\n"},
        {"reprint shows the line again on the next row",
         usual_keys(),
         "12\x12"
         "3\n",
         {"123\n"},
         "12^R\n123\n"},
        {"end of file passes on what was typed, unechoed",
         usual_keys(),
         "07\x04"
         "40\n",
         {"07", "40\n"},
         "0740\n"},
        {"a tab is echoed as it is", usual_keys(), "07\t40\n", {"07\t40\n"}, "07\t40\n"},
        // A tab typed right after a 33-column prompt took 7 columns.
        {"a tab erased goes back as far as the tab went",
         usual_keys(),
         "\t\x7f\n",
         {"\n"},
         "\t\b\b\b\b\b\b\b\n",
         33},
        {"a tab after a tab goes back a whole tab",
         usual_keys(),
         "\t\t\x7f\n",
         {"\t\n"},
         "\t\t\b\b\b\b\b\b\b\b\n",
         33},
        {"a tab after a control character counts its caret",
         usual_keys(),
         "\x1b\t\x7f\n",
         {"\x1b\n"},
         "^[\t\b\b\b\b\b\b\n"},
        {"without carets a control character is echoed raw and erased unseen",
         no_caret,
         "1\x1b\x7f\n",
         {"1\n"},
         "1\x1b\n"},
        {"without the erasure the erase key is shown",
         erase_shown_as_key,
         "12\x7f"
         "3\n",
         {"13\n"},
         "12^?3\n"},
        {"without echo nothing is shown",
         silent,
         "12\x7f"
         "3\n",
         {"13\n"},
         ""},
        {"echo of the line end alone", only_line_end, "12\n", {"12\n"}, "\n"},
        {"another line end ends the line and is kept",
         other_line_end,
         "12;3\n",
         {"12;", "3\n"},
         "12;3\n"},
        {"a line end set to a control key is shown with a caret",
         control_line_end,
         "12\x0f",
         {"12\x0f"},
         "12^O"},
        {"without echo reprint is a character and shows nothing",
         silent,
         "12\x12"
         "3\n",
         {"12\x12"
          "3\n"},
         ""},
        {"without carets literal next shows nothing",
         no_caret,
         "1\x16\x7f\n",
         {"1\x7f\n"},
         "1\x7f\n"},
        {"without the erasure the kill key is shown, with a line end",
         erase_shown_as_key,
         "12\x15"
         "5\n",
         {"5\n"},
         "12^U\n5\n"},
        {"without the extensions word erase, literal next and reprint are characters",
         no_extensions,
         "1\x17\x16\x12\n",
         {"1\x17\x16\x12\n"},
         "1^W^V^R\n"},
        {"the underscore is a word character",
         usual_keys(),
         "ab_cd\x17\n",
         {"\n"},
         "ab_cd\b \b\b \b\b \b\b \b\b \b\n"},
        {"a UTF-8 character is a letter by its first byte",
         usual_keys(),
         "ab \xc3\xa9\x17\n",
         {"ab \n"},
         "ab \xc3\xa9\b \b\n"},
        {"a Latin-1 letter is a word character",
         bytes,
         "ab \xc0\x17\n",
         {"ab \n"},
         "ab \xc0\b \b\n"},
        {"the multiplication and division signs are not",
         bytes,
         "ab \xd7\xf7\x17\n",
         {"\n"},
         "ab \xd7\xf7\b \b\b \b\b \b\b \b\b \b\n"},
        {"a UTF-8 character erased leaves nothing",
         usual_keys(),
         "\xc3\xa9\x7f\n",
         {"\n"},
         "\xc3\xa9\b \b\n"},
        // The first byte passed on: the line holds only the second.
        {"the tail of a UTF-8 character is not erased",
         usual_keys(),
         "\xc3\x04\xa9\x7f\x15\x17\n",
         {"\xc3", "\xa9\n"},
         "\xc3\xa9\n"},
        // The line feed after ^R took the terminal's count to column 0.
        {"after reprint a tab is erased from where the line is shown again",
         usual_keys(),
         "1\t\x12\x7f\n",
         {"1\n"},
         "1\t^R\n1\t\b\b\b\b\b\b\b\n",
         68},
        {"a carriage return echoed as it is starts the count for a tab again",
         no_caret,
         "ab\rc\t\x7f\n",
         {"ab\rc\n"},
         "ab\rc\t\b\b\b\b\b\n",
         33},
        {"one sent as a line feed does not",
         return_as_line_feed,
         "ab\rc\t\x7f\n",
         {"ab\rc\n"},
         "ab\rc\t\b\b\b\b\n",
         33},
        {"one sent as a line feed that returns does",
         return_as_returning_line_feed,
         "ab\rc\t\x7f\n",
         {"ab\rc\n"},
         "ab\rc\t\b\b\b\b\b\n",
         33},
        // ^H echoed as it is took the cursor to column 0, where the terminal
        // drops a carriage return.
        {"a carriage return dropped in the first column does not",
         return_dropped,
         "\b\rx\t\x7f\n",
         {"\b\rx\n"},
         "\b\rx\t\b\b\b\b\b\b\n",
         1},
        {"a bare line feed leaves the column where it was",
         bare_line_feed,
         "a\nb\t\x7f\n",
         {"a\n", "b\n"},
         "a\nb\t\b\b\b\n",
         3},
        {"a line feed that returns goes to the first column",
         line_feed_returns,
         "a\nb\t\x7f\n",
         {"a\n", "b\n"},
         "a\nb\t\b\b\b\b\b\b\b\n",
         3},
        // Without output processing the terminal counts only its own echo:
        // two columns for each caret, one for byte 255, and the backspaces
        // of an erased tab, down to the first column.
        {"without output processing a caret still counts",
         unprocessed,
         "\x01\n\x02"
         "b\t\x7f\n",
         {"\x01\n",
          "\x02"
          "b\n"},
         "^A\n^Bb\t\b\b\b\n",
         0},
        {"and byte 255",
         unprocessed,
         "\xff\n\x02"
         "b\t\x7f\n",
         {"\xff\n",
          "\x02"
          "b\n"},
         "\xff\n^Bb\t\b\b\b\b\n",
         0},
        {"and an erased tab down to the first column",
         unprocessed,
         "\x01\t\x7f\x7f"
         "b\t\x7f\n",
         {"b\n"},
         "^A\t\b\b\b\b\b\b\b \b\b \bb\t\b\b\b\b\b\b\b\n",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Edited edited = edit(c.keys, c.typed, c.column);
        EXPECT_EQ(edited.lines, c.lines);
        EXPECT_EQ(edited.echo, c.echo);
        EXPECT_FALSE(edited.input_ended);
    }
}

TEST(LineEditor, EndOfFileAtTheStartOfALineEndsTheInput) {
    // In the second string the first ^D passes on "07" and leaves the line empty, so it is the
    // second ^D that ends the input.
    for (const std::string typed : {"\x04", "07\x04\x04", "1\n\x04"}) {
        SCOPED_TRACE(typed);
        EXPECT_TRUE(edit(usual_keys(), typed).input_ended);
    }
    EXPECT_FALSE(edit(usual_keys(), "07\x04").input_ended);
}

// A disabled key is an ordinary character, and so is NUL, the byte a
// terminal's settings hold for a disabled key.
TEST(LineEditor, ADisabledKeyIsACharacter) {
    using namespace std::literals;
    EditingKeys keys = usual_keys();
    keys.word_erase.reset();
    keys.end_of_file.reset();
    keys.reprint.reset();
    // The sv and s literals carry their length, so the NUL and the newline after it are kept; a
    // plain character pointer would end at the NUL.
    EXPECT_EQ(edit(keys, "1\x17\x04\0\n"sv).lines, std::vector<std::string>{"1\x17\x04\0\n"s});
}

// As a terminal's line buffer, the line holds a bounded number of keys;
// the line end still ends it.
TEST(LineEditor, AnOverlongLineIsCutAndStillEnds) {
    // The ten keys over the limit are neither kept nor echoed. The newline is still added to a
    // full line, so the line taken is longest_line + 1 bytes long.
    const Edited edited = edit(usual_keys(), std::string(longest_line + 10, '1') + "\n");
    EXPECT_EQ(edited.lines, std::vector<std::string>{std::string(longest_line, '1') + "\n"});
    EXPECT_EQ(edited.echo, std::string(longest_line, '1') + "\n");
}

// After a stop the prompt is drawn again: the line so far is shown after
// it, and a tab erased afterwards counts from the new place.
TEST(LineEditor, TheLineSoFarIsShownAgainAfterItsPrompt) {
    LineEditor editor(usual_keys());
    std::string echo;
    for (const char c : std::string("07\x1b")) editor.take(static_cast<unsigned char>(c), 0, echo);
    // 33 is the column where the prompt leaves the cursor; the four columns shown here put the
    // next key at 37.
    EXPECT_EQ(editor.shown_again(33), "07^[");
    std::string after;
    editor.take('\t', 37, after);
    editor.take(0x7f, 40, after);
    EXPECT_EQ(after, "\t\b\b\b");  // the tab went from column 37 to 40
}

// A literal next still pending keeps its caret, backed over as when it was
// typed, and without carets nothing shows it.
TEST(LineEditor, ALiteralNextPendingAtAStopIsShownAgain) {
    EditingKeys no_caret = usual_keys();
    no_caret.echo_control = false;
    for (const auto& [keys, shown] :
         {std::pair{usual_keys(), "07^\b"}, std::pair{no_caret, "07"}}) {
        LineEditor editor(keys);
        std::string echo;
        for (const char c : std::string("07\x16"))
            editor.take(static_cast<unsigned char>(c), 0, echo);
        EXPECT_EQ(editor.shown_again(33), shown);
        std::string after;
        editor.take(0x7f, 35, after);
        editor.take('\n', 37, after);
        EXPECT_EQ(editor.take_line(), "07\x7f\n");  // the erase key taken as it is
    }
}

// Once the output is processed again (stty opost from elsewhere while the
// program waits), the count of the output holds again: what the echo
// added to the terminal's count without it is not added any more.
TEST(LineEditor, WithOutputProcessingBackTheCountOfTheOutputHolds) {
    EditingKeys unprocessed = usual_keys();
    unprocessed.output_processed = false;
    LineEditor editor(unprocessed);
    std::string echo;
    editor.take(0x01, 0, echo);  // two columns that the count of the output leaves out
    editor.take('\n', 0, echo);
    editor.use_keys(usual_keys());
    std::string after;
    editor.take('b', 0, after);
    editor.take('\t', 1, after);
    editor.take(0x7f, 8, after);
    EXPECT_EQ(after, "b\t\b\b\b\b\b\b\b");
}

// The character after the caret is the control byte with bit 0x40 flipped: 0x01 gives A, 0x1f
// gives _ and 0x7f gives ?. A tab and the bytes of a UTF-8 character come through unchanged.
TEST(Echoed, ShowsControlCharactersWithACaret) {
    EXPECT_EQ(echoed("07\x1b"
                     "40"),
              "07^[40");
    EXPECT_EQ(echoed("\x7f\x01\x1f"), "^?^A^_");
    EXPECT_EQ(echoed("\t \xc3\xa9~"), "\t \xc3\xa9~");
}

TEST(ColumnAfter, CountsAsTheTerminalsLineModeDoes) {
    const EditingKeys bytes;
    EditingKeys utf8;
    utf8.utf8 = true;
    EditingKeys unprocessed;  // -opost
    unprocessed.output_processed = false;
    EditingKeys bare_line_feed;  // -onlcr
    bare_line_feed.line_feed_with_return = false;
    EditingKeys line_feed_returns = bare_line_feed;  // -onlcr onlret
    line_feed_returns.line_feed_returns = true;
    EditingKeys return_as_line_feed;  // ocrnl
    return_as_line_feed.return_as_line_feed = true;
    EditingKeys return_as_returning_line_feed = return_as_line_feed;  // ocrnl onlret
    return_as_returning_line_feed.line_feed_returns = true;
    EditingKeys return_dropped;  // onocr
    return_dropped.no_return_in_first_column = true;
    struct Case {
        unsigned from;
        std::string shown;
        const EditingKeys& keys;
        unsigned to;
    } const cases[] = {
        {0, "Enter: ", bytes, 7},
        {10, "\r", bytes, 0},
        {10, "ab\n", bytes, 0},
        {3, "\b\b\b\b", bytes, 0},
        {33, "\t", bytes, 40},
        {40, "\t", bytes, 48},
        {5, "\x1b[H", bytes, 7},  // the escape itself takes no column
        {0, "\xc3\xa9", utf8, 1},
        {0, "\xc3\xa9", bytes, 2},
        {0, "\xff\x80", bytes, 2},  // bytes 128 to 159 are no control characters
        {3, "abc\n\t\r\xff", unprocessed, 3},
        {10, "ab\n", bare_line_feed, 12},
        {10, "ab\n", line_feed_returns, 0},
        {10, "ab\r", return_as_line_feed, 12},
        {10, "ab\r", return_as_returning_line_feed, 0},
        {10, "ab\r", return_dropped, 0},  // dropped only in the first column
    };
    for (const Case& c : cases) EXPECT_EQ(column_after(c.from, c.shown, c.keys), c.to) << c.shown;
}

}  // namespace
}  // namespace korvale
