#include "session/line_editor.h"

#include <algorithm>
#include <utility>

namespace korvale {
namespace {

bool is_control(unsigned char c) {
    return c < 32 || c == 127;
}

bool is_continuation(unsigned char c, bool utf8) {
    return utf8 && (c & 0xC0) == 0x80;
}

// Letters, digits and the underscore make a word, as the terminal judges
// them: by the first byte of a character, Latin-1 letters included (the
// multiplication and division signs are not letters). So in UTF-8 nearly
// every character from U+0080 on counts as a letter: all but U+05C0 to
// U+05FF, whose first byte is the multiplication sign's. The word-erase
// key first erases whatever stands after the last word, then the word.
bool is_word_character(unsigned char c) {
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// One byte through the output processing, as the terminal's count of
// columns follows it: `line_start` is where the echo of the line being
// typed began, which each line feed or carriage return sent sets again.
void count(unsigned char byte, const EditingKeys& keys, unsigned& column, unsigned& line_start) {
    if (!keys.output_processed) return;
    switch (byte) {
        case '\n':
            if (keys.line_feed_returns || keys.line_feed_with_return) column = 0;
            line_start = column;
            break;
        case '\r':
            if (keys.no_return_in_first_column && column == 0) break;
            if (!keys.return_as_line_feed || keys.line_feed_returns) line_start = column = 0;
            break;
        case '\t': column = (column | 7) + 1; break;
        case '\b':
            if (column > 0) --column;
            break;
        default:
            if (!is_control(byte) && !is_continuation(byte, keys.utf8)) ++column;
    }
}

}  // namespace

std::string echoed(unsigned char typed) {
    if (typed == 127) return "^?";
    if (is_control(typed) && typed != '\t') return {'^', static_cast<char>(typed + 64)};
    return std::string(1, static_cast<char>(typed));
}

std::string echoed(std::string_view typed) {
    std::string shown;
    for (const char c : typed) shown += echoed(static_cast<unsigned char>(c));
    return shown;
}

unsigned column_after(unsigned column, std::string_view shown, const EditingKeys& keys) {
    unsigned line_start = 0;
    for (const char c : shown) count(static_cast<unsigned char>(c), keys, column, line_start);
    return column;
}

KeyOutcome LineEditor::take(unsigned char key, unsigned column, std::string& echo) {
    begin_echo(column);
    const KeyOutcome outcome = edit(key, echo);
    end_echo(column);
    return outcome;
}

KeyOutcome LineEditor::edit(unsigned char key, std::string& echo) {
    if (std::exchange(literal_next_, false)) {
        insert(key, echo);
        return KeyOutcome::Editing;
    }
    if (is_key(keys_.erase, key) || is_key(keys_.word_erase, key)) {
        erase_back(key, echo);
    } else if (is_key(keys_.kill, key)) {
        kill_line(echo);
    } else if (is_key(keys_.literal_next, key)) {
        literal_next_ = true;
        if (keys_.echo) show_literal_next(echo);
    } else if (is_key(keys_.reprint, key) && keys_.echo) {
        reprint(key, echo);
    } else if (key == '\n') {
        if (keys_.echo || keys_.echo_line_end_only) show_as_is('\n', echo);
        line_ += static_cast<char>(key);
        completed_ = std::exchange(line_, {});
        return KeyOutcome::LineEnded;
    } else if (is_key(keys_.end_of_file, key)) {
        completed_ = std::exchange(line_, {});
        return completed_.empty() ? KeyOutcome::InputEnded : KeyOutcome::PassedOn;
    } else if (is_key(keys_.end_of_line, key) || is_key(keys_.end_of_line2, key)) {
        line_ += static_cast<char>(key);
        if (keys_.echo) show(key, echo);
        completed_ = std::exchange(line_, {});
        return KeyOutcome::LineEnded;
    } else {
        insert(key, echo);
    }
    return KeyOutcome::Editing;
}

// The terminal echoes a typed control character other than a tab as a
// caret and a letter, and counts those two columns even without output
// processing.
void LineEditor::show(unsigned char key, std::string& echo) {
    if (keys_.echo_control && is_control(key) && key != '\t') {
        echo += echoed(key);
        column_ += 2;
        return;
    }
    show_as_is(key, echo);
}

// Byte 255 the terminal writes by a way of its own, which counts a column
// even without output processing.
void LineEditor::show_as_is(unsigned char byte, std::string& echo) {
    echo += static_cast<char>(byte);
    if (byte == 0xFF) {
        ++column_;
    } else {
        count(byte, keys_, column_, start_column_);
    }
}

// Counted as one column back each, even without output processing.
void LineEditor::back_over_tab(unsigned columns, std::string& echo) {
    echo.append(columns, '\b');
    column_ -= std::min(column_, columns);
}

// A caret, and the cursor back onto it, for the key that comes next.
void LineEditor::show_literal_next(std::string& echo) {
    if (!keys_.echo_control) return;
    show_as_is('^', echo);
    show_as_is('\b', echo);
}

void LineEditor::begin_echo(unsigned column) {
    if (keys_.output_processed) unprocessed_columns_ = 0;
    column_ = static_cast<unsigned>(static_cast<int>(column) + unprocessed_columns_);
}

void LineEditor::end_echo(unsigned column) {
    if (!keys_.output_processed)
        unprocessed_columns_ = static_cast<int>(column_) - static_cast<int>(column);
}

std::string LineEditor::take_line() {
    return std::exchange(completed_, {});
}

std::string LineEditor::shown_again(unsigned column) {
    begin_echo(column);
    start_column_ = column_;
    std::string shown;
    if (keys_.echo) {
        show_line(shown);
        if (literal_next_) show_literal_next(shown);
    }
    end_echo(column);
    return shown;
}

void LineEditor::insert(unsigned char key, std::string& echo) {
    if (line_.size() >= longest_line) return;
    if (keys_.echo) {
        if (line_.empty()) start_column_ = column_;
        show(key, echo);
    }
    line_ += static_cast<char>(key);
}

void LineEditor::erase_back(unsigned char key, std::string& echo) {
    if (is_key(keys_.erase, key)) {
        if (!line_.empty()) erase_one(Erasing::Character, echo);
        return;
    }
    bool seen_word = false;
    while (!line_.empty() && erase_one(Erasing::Word, echo, &seen_word)) {
    }
}

// Takes the last character off the line (a whole UTF-8 character in that
// mode) and echoes its erasure. False when nothing more is to be erased:
// the line holds only part of a character, or a word erase has reached
// the end of the word before it.
bool LineEditor::erase_one(Erasing erasing, std::string& echo, bool* seen_word) {
    std::size_t at = line_.size() - 1;
    while (at > 0 && is_continuation(static_cast<unsigned char>(line_[at]), keys_.utf8)) --at;
    const auto erased = static_cast<unsigned char>(line_[at]);
    if (is_continuation(erased, keys_.utf8)) return false;
    if (erasing == Erasing::Word) {
        if (is_word_character(erased)) {
            *seen_word = true;
        } else if (*seen_word) {
            return false;
        }
    }
    if (keys_.echo) {
        if (erasing == Erasing::Character && !keys_.echo_erase) {
            show(*keys_.erase, echo);
        } else {
            echo_erasure(erased, at, echo);
        }
    }
    line_.resize(at);
    return true;
}

// Backspaces over the columns the character's echo took: two for a
// control character shown with a caret, up to eight for a tab, counted
// from the previous tab or from where the line's echo began.
void LineEditor::echo_erasure(unsigned char erased, std::size_t at, std::string& echo) {
    if (erased == '\t') {
        unsigned columns = 0;
        bool after_tab = false;
        for (std::size_t i = at; i-- > 0;) {
            const auto before = static_cast<unsigned char>(line_[i]);
            if (before == '\t') {
                after_tab = true;
                break;
            }
            if (is_control(before)) {
                if (keys_.echo_control) columns += 2;
            } else if (!is_continuation(before, keys_.utf8)) {
                ++columns;
            }
        }
        if (!after_tab) columns += start_column_;
        back_over_tab(8 - (columns & 7), echo);
        return;
    }
    const unsigned rub_outs = is_control(erased) ? (keys_.echo_control ? 2 : 0) : 1;
    for (unsigned i = 0; i < rub_outs; ++i) {
        show_as_is('\b', echo);
        show_as_is(' ', echo);
        show_as_is('\b', echo);
    }
}

void LineEditor::kill_line(std::string& echo) {
    if (line_.empty()) return;
    if (!keys_.echo) {
        line_.clear();
        return;
    }
    if (!keys_.echo_kill || !keys_.echo_kill_erase || !keys_.echo_erase) {
        line_.clear();
        show(*keys_.kill, echo);
        if (keys_.echo_kill) show_as_is('\n', echo);
        return;
    }
    while (!line_.empty() && erase_one(Erasing::Line, echo)) {
    }
}

// The line shown again on the next row: its tabs are erased from where
// the line feed left the terminal's count.
void LineEditor::reprint(unsigned char key, std::string& echo) {
    show(key, echo);
    show_as_is('\n', echo);
    show_line(echo);
}

void LineEditor::show_line(std::string& echo) {
    for (const char c : line_) show(static_cast<unsigned char>(c), echo);
}

}  // namespace korvale
