// A typed line edited and echoed as a terminal's own line mode does it, for
// a terminal whose editing and echo the program has turned off: each key is
// then echoed when the program takes it into an answer, after the prompt,
// and not when it arrives, wherever the cursor happens to be.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvale {

// The terminal's editing keys and echo modes, as its settings give them. A
// key that is nullopt is disabled.
struct EditingKeys {
    std::optional<unsigned char> erase;         // one character back
    std::optional<unsigned char> kill;          // the whole line back
    std::optional<unsigned char> word_erase;    // one word back
    std::optional<unsigned char> literal_next;  // the next key as it is
    std::optional<unsigned char> reprint;       // the line shown again on a new row
    std::optional<unsigned char> end_of_file;   // passes the line on without its end
    std::optional<unsigned char> end_of_line;   // ends the line like Enter, and is kept
    std::optional<unsigned char> end_of_line2;
    bool echo = true;                 // keys are echoed
    bool echo_erase = true;           // erase as backspace, blank, backspace
    bool echo_kill = true;            // a line end after an echoed kill key
    bool echo_kill_erase = true;      // kill erases the line on the screen
    bool echo_control = true;         // control characters as a caret and a letter
    bool echo_line_end_only = false;  // Enter echoed even without echo
    bool utf8 = false;                // erase takes a whole UTF-8 character
    // The output processing, as far as it moves the cursor.
    bool output_processed = true;            // the four below apply
    bool line_feed_with_return = true;       // a line feed goes out as CR LF
    bool return_as_line_feed = false;        // a carriage return goes out as LF
    bool line_feed_returns = false;          // a line feed also ends at the first column
    bool no_return_in_first_column = false;  // a carriage return there is not sent
};

// What one key did to the line.
enum class KeyOutcome {
    Editing,     // the line goes on
    LineEnded,   // the line is complete, its end included
    PassedOn,    // the end-of-file key passed on the characters typed so far
    InputEnded,  // the end-of-file key at the start of a line
};

// The longest line the editor holds, as a terminal's line buffer: past it,
// keys other than a line end are dropped.
inline constexpr std::size_t longest_line = 4095;

class LineEditor {
public:
    explicit LineEditor(const EditingKeys& keys) : keys_(keys) {}

    // The settings read again (after a stop, say); the line typed so far
    // stays.
    void use_keys(const EditingKeys& keys) { keys_ = keys; }

    // Takes one key into the line and appends to `echo` what the terminal
    // shows for it. `column` is the cursor's column (0 for the first) before
    // that echo, as column_after() counts the output and the echo so far.
    KeyOutcome take(unsigned char key, unsigned column, std::string& echo);

    // The characters that the last LineEnded or PassedOn completed; the
    // line then starts afresh.
    std::string take_line();

    // The echo of the line typed so far, to show it again after its prompt
    // has been drawn again at `column` (counted as for take()).
    std::string shown_again(unsigned column);

private:
    KeyOutcome edit(unsigned char key, std::string& echo);
    void insert(unsigned char key, std::string& echo);
    void erase_back(unsigned char key, std::string& echo);
    void kill_line(std::string& echo);
    void reprint(unsigned char key, std::string& echo);
    enum class Erasing { Character, Word, Line };
    bool erase_one(Erasing erasing, std::string& echo, bool* seen_word = nullptr);
    void show_line(std::string& echo);
    void echo_erasure(unsigned char erased, std::size_t at, std::string& echo);
    bool is_key(std::optional<unsigned char> key, unsigned char typed) const {
        return key && *key == typed;
    }

    // The echo written as the terminal's line mode writes it, and counted
    // as it counts it: show() as it echoes a typed character, show_as_is()
    // as it echoes its own bytes, back_over_tab() as it backs over an
    // erased tab.
    void show(unsigned char key, std::string& echo);
    void show_as_is(unsigned char byte, std::string& echo);
    void back_over_tab(unsigned columns, std::string& echo);
    void show_literal_next(std::string& echo);
    void begin_echo(unsigned column);
    void end_echo(unsigned column);

    EditingKeys keys_;
    std::string line_;
    std::string completed_;
    // The terminal's count of columns while a key is echoed, and where the
    // echo of the line began by that count: a tab is erased from there.
    unsigned column_ = 0;
    unsigned start_column_ = 0;
    // Without output processing the count of the output stands still, but
    // the terminal's own count goes on for some of its echo: by how much.
    int unprocessed_columns_ = 0;
    bool literal_next_ = false;
};

// A typed character as a terminal echoes it: a control character other
// than a tab as a caret and a letter (DEL as "^?"), so that it moves
// nothing on the screen; any other byte as it is.
std::string echoed(unsigned char typed);
std::string echoed(std::string_view typed);

// The column (0 for the first) after `shown` is written from `column`, as
// a terminal's line mode counts it through its output processing: a line
// feed or carriage return to the first column as the output flags send
// it, a backspace back one, a tab to the next multiple of eight, other
// control characters nowhere, and in UTF-8 a continuation byte of a
// character nowhere either. Without output processing nothing moves.
unsigned column_after(unsigned column, std::string_view shown, const EditingKeys& keys);

}  // namespace korvale
