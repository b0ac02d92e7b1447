#include "session/terminal_session.h"

#include <utility>

#include "common/dialogue_state.h"
#include "common/fatal_error.h"

namespace korvale {
namespace {

// The terminal's bell, as its line mode rings it for a key that finds its
// line full.
constexpr std::string_view bell = "\a";

InputEvent byte_event(unsigned char byte) {
    return {InputEvent::Kind::Byte, byte};
}

}  // namespace

TerminalSession::TerminalSession(InputSource& input, ConsoleOutput& output,
                                 ScreenCommandRunner& commands, unsigned answer_rows)
    : input_(input),
      output_(output),
      commands_(commands),
      answer_rows_(answer_rows),
      answer_(input.editing_keys()) {}

std::optional<unsigned char> TerminalSession::read_byte() {
    for (;;) {
        if (over_) return '\n';
        const InputEvent event = next_of_answer();
        switch (event.kind) {
            case InputEvent::Kind::Byte: return event.byte;
            case InputEvent::Kind::EndOfInput: return std::nullopt;
            case InputEvent::Kind::ContinuedAfterStop: go_on_after_stop(); break;
        }
    }
}

std::optional<char> TerminalSession::read_first_character_unless_continued() {
    std::optional<char> first;
    for (;;) {
        const InputEvent event = next_of_answer();
        if (event.kind == InputEvent::Kind::ContinuedAfterStop) {
            // The part passed on is read again by the next question, after
            // its prompt, as the part still in the editor is.
            answer_.read_again = std::exchange(answer_.passed_on, {});
            answer_.show_read_again = !answer_.read_again.empty();
            answer_.show_editor_again = true;
            return std::nullopt;
        }
        if (event.kind == InputEvent::Kind::EndOfInput) {
            if (!first) throw InputEnded();
            return first;
        }
        if (event.byte == '\n') return first.value_or(' ');
        if (!first) first = static_cast<char>(event.byte);
    }
}

void TerminalSession::write(std::string_view bytes) {
    output_.stop_while_in_background();
    if (over_ || screen_lost()) return;
    output_.write(bytes);
    note_written(bytes);
}

void TerminalSession::run_screen_command(ScreenCommand command) {
    output_.stop_while_in_background();
    if (over_ || screen_lost()) return;
    commands_.run_screen_command(command);
}

void TerminalSession::drawing_begins(bool in_a_known_window, unsigned sigconts) {
    drawn_after_ = sigconts;
    in_a_known_window_ = in_a_known_window;
}

bool TerminalSession::screen_lost() {
    return in_a_known_window_ && input_.sigcont_count() != drawn_after_;
}

// The part read again after a question cut short, then the rest of a line
// the editor completed, then the keys as they come.
InputEvent TerminalSession::next_of_answer() {
    Answer& answer = answer_;
    if (answer.show_read_again) {
        answer.show_read_again = false;
        write(echoed(answer.read_again));
    }
    if (!answer.read_again.empty()) {
        const auto byte = static_cast<unsigned char>(answer.read_again.front());
        answer.read_again.erase(0, 1);
        note_passed_on(byte);
        return byte_event(byte);
    }
    if (answer.next_completed < answer.completed.size()) {
        const auto byte = static_cast<unsigned char>(answer.completed[answer.next_completed++]);
        note_passed_on(byte);
        return byte_event(byte);
    }
    const InputEvent event = next_key();
    if (event.kind == InputEvent::Kind::Byte) note_passed_on(event.byte);
    return event;
}

// Keys are taken until a line is complete or passed on; its first byte is
// returned, the rest kept for the reads after it. Where the session does
// not edit (a pipe, a file, a console that edits its own lines, or a
// terminal left out of its line mode by another program) each byte is
// passed on as it comes, but a line begun in the raw mode is finished in
// it.
InputEvent TerminalSession::next_key() {
    Answer& answer = answer_;
    answer.editor.use_keys(input_.editing_keys());
    if (answer.show_editor_again) {
        answer.show_editor_again = false;
        echo(answer.editor.shown_again(output_column_));
    }
    for (;;) {
        const InputEvent event = input_.next();
        if (event.kind != InputEvent::Kind::Byte) return event;
        if (!answer.line_begun && !input_.in_raw_mode()) return event;
        answer.editor.use_keys(input_.editing_keys());
        const KeyOutcome outcome = take_key(event.byte);
        if (outcome == KeyOutcome::InputEnded) return {};
        answer.line_begun = outcome == KeyOutcome::Editing;
        if (answer.line_begun) continue;
        answer.completed = answer.editor.take_line();
        answer.next_completed = 1;
        return byte_event(static_cast<unsigned char>(answer.completed.front()));
    }
}

// No answer takes more than the first answer_length characters of its
// line; the rest is read and dropped, so it needs no keeping.
void TerminalSession::note_passed_on(unsigned char byte) {
    if (byte == '\n') {
        answer_.passed_on.clear();
    } else if (answer_.passed_on.size() < answer_length) {
        answer_.passed_on.push_back(static_cast<char>(byte));
    }
}

// A key whose echo would run past the rows of the answer is not taken: the
// bell rings instead, so that what is shown is what is read. A line end is
// always taken.
KeyOutcome TerminalSession::take_key(unsigned char key) {
    const LineEditor before = answer_.editor;
    std::string shown;
    const KeyOutcome outcome = answer_.editor.take(key, output_column_, shown);
    if (outcome == KeyOutcome::Editing && !fits_the_answer(shown)) {
        answer_.editor = before;
        input_.echo(bell);
        return outcome;
    }
    echo(shown);
    return outcome;
}

void TerminalSession::echo(std::string_view shown) {
    if (shown.empty()) return;
    input_.echo(shown);
    const EditingKeys keys = input_.editing_keys();
    output_column_ = column_after(output_column_, shown, keys);
    answer_place_ = place_after(answer_place_, shown, input_.window_width(), keys.utf8);
}

void TerminalSession::note_written(std::string_view bytes) {
    const EditingKeys keys = input_.editing_keys();
    output_column_ = column_after(output_column_, bytes, keys);
    answer_place_ = place_after_own_output(answer_place_, bytes, input_.window_width(), keys.utf8);
}

// Whether the echo leaves the cursor on the rows of the answer, so that
// nothing is written past the last column of its last row and the screen
// never scrolls.
bool TerminalSession::fits_the_answer(std::string_view shown) {
    const bool utf8 = input_.editing_keys().utf8;
    return place_after(answer_place_, shown, input_.window_width(), utf8).row < answer_rows_;
}

// Whatever the terminal showed while the program was stopped has taken the
// screen's place. The answer typed so far is set aside while the dialogue
// draws the screen again (a line about a window now too small asks its own
// question), then shown after the prompt asked again; the read goes on.
// Where the screen's place is not known, only the part in the editor is
// shown again, where the cursor stands.
void TerminalSession::go_on_after_stop() {
    if (!in_a_known_window_ || !redraw_) {
        answer_.show_editor_again = true;
        return;
    }
    Answer kept = std::exchange(answer_, Answer(input_.editing_keys()));
    const bool going_on = redraw_();
    answer_ = std::move(kept);
    if (!going_on) {
        over_ = true;
        return;
    }
    show_answer_again();
}

void TerminalSession::show_answer_again() {
    if (!answer_.passed_on.empty()) write(echoed(answer_.passed_on));
    answer_.show_editor_again = true;
}

}  // namespace korvale
