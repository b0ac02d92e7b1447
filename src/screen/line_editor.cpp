#include "screen/line_editor.h"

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

const std::string_view rub_out = "\b \b";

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

unsigned column_after(unsigned column, std::string_view shown, bool utf8) {
    for (const char c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n' || byte == '\r') {
            column = 0;
        } else if (byte == '\b') {
            if (column > 0) --column;
        } else if (byte == '\t') {
            // From column 5 this gives 8, and from column 8 it gives 16, so a tab moves at least
            // one column.
            column = (column | 7) + 1;
        } else if (!is_control(byte) && !is_continuation(byte, utf8)) {
            ++column;
        }
    }
    return column;
}

KeyOutcome LineEditor::take(unsigned char key, unsigned column, std::string& echo) {
    // The flag is cleared as it is read, so just one key skips the tests below; even a line feed
    // or the erase key then goes to insert.
    if (std::exchange(literal_next_, false)) {
        insert(key, column, echo);
        return KeyOutcome::Editing;
    }
    if (is_key(keys_.erase, key) || is_key(keys_.word_erase, key)) {
        erase_back(key, echo);
    } else if (is_key(keys_.kill, key)) {
        kill_line(echo);
    } else if (is_key(keys_.literal_next, key)) {
        literal_next_ = true;
        // The caret is shown and stepped back over, so that the echo of the next key covers it.
        if (keys_.echo && keys_.echo_control) echo += "^\b";
    } else if (is_key(keys_.reprint, key) && keys_.echo) {
        reprint(key, echo);
    } else if (key == '\n') {
        if (keys_.echo || keys_.echo_line_end_only) echo += '\n';
        // Line ends do not pass through insert and its length check, so a full line can still be
        // completed.
        line_ += static_cast<char>(key);
        completed_ = std::exchange(line_, {});
        return KeyOutcome::LineEnded;
    } else if (is_key(keys_.end_of_file, key)) {
        completed_ = std::exchange(line_, {});
        return completed_.empty() ? KeyOutcome::InputEnded : KeyOutcome::PassedOn;
    } else if (is_key(keys_.end_of_line, key) || is_key(keys_.end_of_line2, key)) {
        line_ += static_cast<char>(key);
        if (keys_.echo) echo += key_echo(key);
        completed_ = std::exchange(line_, {});
        return KeyOutcome::LineEnded;
    } else {
        insert(key, column, echo);
    }
    return KeyOutcome::Editing;
}

std::string LineEditor::key_echo(unsigned char key) const {
    return keys_.echo_control ? echoed(key) : std::string(1, static_cast<char>(key));
}

std::string LineEditor::take_line() {
    return std::exchange(completed_, {});
}

std::string LineEditor::shown_again(unsigned column) {
    // The prompt may now end in another column, and erasing a tab later counts from here.
    start_column_ = column;
    if (!keys_.echo) return {};
    std::string shown = line_echo();
    if (literal_next_ && keys_.echo_control) shown += "^\b";
    return shown;
}

void LineEditor::insert(unsigned char key, unsigned column, std::string& echo) {
    if (line_.size() >= longest_line) return;
    if (keys_.echo) {
        if (line_.empty()) start_column_ = column;
        echo += key_echo(key);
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
    // Needs a line that is not empty; each caller checks this first.
    std::size_t at = line_.size() - 1;
    while (at > 0 && is_continuation(static_cast<unsigned char>(line_[at]), keys_.utf8)) --at;
    const auto erased = static_cast<unsigned char>(line_[at]);
    // The walk back reached the start of the line without finding a character's first byte, so the
    // line is left as it is.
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
            // The erase key is set here, because erase_back asks for Erasing::Character only after
            // matching it.
            echo += key_echo(*keys_.erase);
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
void LineEditor::echo_erasure(unsigned char erased, std::size_t at, std::string& echo) const {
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
        // With the echo begun in column 10 and "ab" before the tab, columns is 12, and 8 - 4 gives
        // the 4 backspaces from column 16 back to 12.
        echo.append(8 - (columns & 7), '\b');
        return;
    }
    // A control character shown as "^C" needs two rub-outs, this one and the next; one echoed as
    // it is needs none.
    if (is_control(erased) && keys_.echo_control) echo += rub_out;
    if (!is_control(erased) || keys_.echo_control) echo += rub_out;
}

void LineEditor::kill_line(std::string& echo) {
    if (line_.empty()) return;
    if (!keys_.echo) {
        line_.clear();
        return;
    }
    // Rubbing the line out on the screen needs all three modes; otherwise the line is just emptied
    // and the kill key echoed.
    if (!keys_.echo_kill || !keys_.echo_kill_erase || !keys_.echo_erase) {
        line_.clear();
        echo += key_echo(*keys_.kill);
        if (keys_.echo_kill) echo += '\n';
        return;
    }
    while (!line_.empty() && erase_one(Erasing::Line, echo)) {
    }
}

void LineEditor::reprint(unsigned char key, std::string& echo) {
    echo += key_echo(key);
    echo += '\n';
    echo += line_echo();
}

std::string LineEditor::line_echo() const {
    std::string shown;
    for (const char c : line_) shown += key_echo(static_cast<unsigned char>(c));
    return shown;
}

}  // namespace korvale
