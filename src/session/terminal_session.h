// The terminal session: everything between the dialogue and the system's
// console while the program runs. It keeps the answer typed so far, edits
// and echoes it where the terminal is in the program's raw mode, keeps the
// echo on the answer's rows, and, after a stop (Ctrl-Z, then fg), has the
// dialogue draw the lost screen again and shows the answer after the
// prompt asked again. The dialogue reads and writes through it and never
// sees a stop.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/console_ports.h"
#include "session/cursor_place.h"
#include "session/line_editor.h"

namespace korvale {

class TerminalSession : public ConsoleInput, public ConsoleOutput, public ScreenCommandRunner {
public:
    // Draws the lost screen again, as it stands, and asks the question
    // that was waiting for its answer again; false when the user quit
    // meanwhile (at the line about a window too small), the run then being
    // over.
    using Redraw = std::function<bool()>;

    // `answer_rows`: how many rows of the window the echo of one line may
    // take, from the row it begins on; a key that would go further rings
    // the bell instead.
    TerminalSession(InputSource& input, ConsoleOutput& output, ScreenCommandRunner& commands,
                    unsigned answer_rows);

    void redraw_with(Redraw redraw) { redraw_ = std::move(redraw); }

    // The next byte of the answer. A SIGCONT while it waits, in a window of
    // known size, has the screen drawn again and the answer shown, and the
    // read goes on; elsewhere, as over a pipe, the read goes on as if
    // nothing had happened.
    std::optional<unsigned char> read_byte() override;

    // The answer to a question that a stop cuts short (the line about a
    // window too small, which looks at the window again after one): the
    // first character of its line, a blank for an empty line, or nothing
    // when a SIGCONT came first. The part typed so far is then shown and
    // read again at the next question. Throws InputEnded when the input
    // ends before any character.
    std::optional<char> read_first_character_unless_continued();

    // Nothing is written and no command run while the program is in the
    // background of its terminal, nor, after a SIGCONT, until the screen
    // is drawn again: the rest of a drawing under way is dropped, so that
    // the screen is drawn once.
    void write(std::string_view bytes) override;
    void run_screen_command(ScreenCommand command) override;

    // A drawing from a blank screen begins, or the line about the size, in
    // a window whose size is known or not, after `sigconts` SIGCONTs.
    // Only a screen drawn in a window of known size is lost to a stop:
    // over a pipe every byte goes out as it would without the stop.
    void drawing_begins(bool in_a_known_window, unsigned sigconts);
    unsigned sigcont_count() { return input_.sigcont_count(); }

    // Whether the user quit while the screen was drawn again after a stop:
    // the rest of the question read meanwhile is an empty line, and
    // nothing more is written.
    bool over() const { return over_; }

private:
    // The answer typed so far: the part already passed on to the dialogue
    // (by the end-of-file key, or as it came where the session does not
    // edit), as far as any answer reaches, and the rest in the editor.
    struct Answer {
        explicit Answer(const EditingKeys& keys) : editor(keys) {}
        LineEditor editor;
        bool line_begun = false;  // the editor holds a line not yet complete
        std::string passed_on;
        std::string completed;  // the edited line, passed on byte by byte
        std::size_t next_completed = 0;
        std::string read_again;  // the part passed on, after a question cut short
        bool show_read_again = false;
        bool show_editor_again = false;
    };

    InputEvent next_of_answer();
    InputEvent next_key();
    void note_passed_on(unsigned char byte);
    KeyOutcome take_key(unsigned char key);
    void echo(std::string_view shown);
    void note_written(std::string_view bytes);
    bool fits_the_answer(std::string_view shown);
    void go_on_after_stop();
    void show_answer_again();
    bool screen_lost();

    InputSource& input_;
    ConsoleOutput& output_;
    ScreenCommandRunner& commands_;
    const unsigned answer_rows_;
    Redraw redraw_;
    Answer answer_;
    // The column of the terminal's cursor as its line mode counts it, over
    // everything the program writes and echoes, so that the erasure of a
    // tab goes back as far as the tab went; and where the cursor stands
    // since the program last began a line, so that no echo runs past the
    // rows of the answer.
    unsigned output_column_ = 0;
    CursorPlace answer_place_;
    unsigned drawn_after_ = 0;
    bool in_a_known_window_ = false;
    bool over_ = false;
};

}  // namespace korvale
