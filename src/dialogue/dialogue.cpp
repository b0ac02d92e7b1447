#include "dialogue/dialogue.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "entry/entry.h"
#include "geodesy/geodesy.h"
#include "platform/console_bytes.h"
#include "screen/line_editor.h"

namespace korvale {
namespace {

enum class MenuChoice { Quit, Stay, Chosen };

bool is_quit(char answer) {
    return answer == 'Q' || answer == 'q';
}

// Upper and lower case differ; anything not in the menu is ignored silently.
MenuChoice apply_menu_answer(DialogueState& state) {
    if (is_quit(state.menu_answer)) return MenuChoice::Quit;
    switch (state.menu_answer) {
        case '1': state.field = FieldId::from_lat; return MenuChoice::Chosen;
        case '2': state.field = FieldId::from_lng; return MenuChoice::Chosen;
        case '3': state.field = FieldId::to_lat; return MenuChoice::Chosen;
        case '4': state.field = FieldId::to_lng; return MenuChoice::Chosen;
        default: return MenuChoice::Stay;
    }
}

MenuChoice run_menu_step(DialogueState& state, Console& console) {
    console.commands.run_screen_command(ScreenCommand::ClrCmd);
    show_menu_prompt(console.writer);
    state.menu_answer = read_text_field(console.input, 1, 1).front();
    return apply_menu_answer(state);
}

void run_entry_step(DialogueState& state, Console& console) {
    if (enter_field(state, state.field, console) != EntryOutcome::Rejected)
        state.field = FieldId::menu;
}

void quit(Console& console) {
    console.commands.run_screen_command(ScreenCommand::Cls);
    console.writer.finish_output();
}

bool fits_the_screen(const WindowSize& size) {
    return size.columns >= screen_columns && size.rows >= screen_rows;
}

// One look at the window and at the program's stops. The counts are read
// first, so that a change that comes while the screen is drawn after this
// look is seen at the next one.
struct WindowLook {
    unsigned resizes;
    unsigned continuations;
    std::optional<WindowSize> size;
};

WindowLook look_at(ConsoleWindow& window, ConsoleInput& input) {
    const unsigned resizes = window.resizes();
    const unsigned continuations = input.continuations();
    return {resizes, continuations, window.size()};
}

// A window of unknown size (a pipe, a file) never asks for a new screen.
bool screen_outdated(const WindowLook& drawn_for, const WindowLook& now) {
    return now.size && (now.size != drawn_for.size || now.resizes != drawn_for.resizes ||
                        now.continuations != drawn_for.continuations);
}

bool too_small(const WindowLook& look) {
    return look.size && !fits_the_screen(*look.size);
}

// The console's output and screen commands as the dialogue uses them.
// Nothing is written and no command run while the program is in the
// background of its terminal. Once the program has been continued after a
// stop, a screen drawn in a window of known size is lost: whatever the
// terminal showed meanwhile has taken its place, and the whole screen is
// drawn again at the next look. Until that drawing begins, the rest of the
// drawing under way is dropped, so that the screen is drawn once. Over a
// pipe or into a file, every byte goes out as it would without the stop.
class ScreenOutput : public ConsoleOutput, public ScreenCommandRunner {
public:
    ScreenOutput(ConsoleOutput& output, ScreenCommandRunner& commands, ConsoleInput& input)
        : output_(output), commands_(commands), input_(input) {}

    void write(std::string_view bytes) override {
        output_.stop_while_in_background();
        if (!lost()) output_.write(bytes);
    }
    void run_screen_command(ScreenCommand command) override {
        output_.stop_while_in_background();
        if (!lost()) commands_.run_screen_command(command);
    }

    // A drawing from a blank screen begins, or the line about the size,
    // for the window as `look` found it.
    void drawing_begins(const WindowLook& look) {
        drawn_after_ = look.continuations;
        in_a_known_window_ = look.size.has_value();
    }
    bool in_a_known_window() const { return in_a_known_window_; }

private:
    bool lost() { return in_a_known_window_ && input_.continuations() != drawn_after_; }

    ConsoleOutput& output_;
    ScreenCommandRunner& commands_;
    ConsoleInput& input_;
    unsigned drawn_after_ = 0;
    bool in_a_known_window_ = false;
};

// A screen drawn in a smaller window would scroll and land rows one off, so
// nothing is drawn, not even the start-up clearing, until the window is large
// enough: one line says so, and each answer other than q looks again. False
// when the user quits there. The line stands alone, written as the first
// record of a run, and the screen that follows begins as one too.
bool wait_for_a_large_enough_window(Console& console, ScreenOutput& screen, ConsoleWindow& window,
                                    WindowLook& now) {
    console.writer.drop_owed_line_end();
    while (too_small(now)) {
        screen.drawing_begins(now);
        show_window_too_small(console.writer, now.size->columns, now.size->rows);
        if (is_quit(read_text_field(console.input, 1, 1).front())) return false;
        now = look_at(window, console.input);
    }
    return true;
}

// The opening screen from a blank one, with the coordinates as they stand;
// the cycle then adds the result block and its prompt.
void draw_whole_screen(Console& console, const Fixes& fixes) {
    console.writer.drop_owed_line_end();
    console.commands.run_screen_command(ScreenCommand::StartupScreen);
    draw_start_screen(console, fixes);
}

// At the start of a cycle: the whole screen when there is none yet, or when
// the window has changed size or the program has been continued after a
// stop since it was drawn, once the window is large enough. What was typed
// meanwhile is kept: the input shows it after the prompt as it reads it.
// False when the user quits while waiting; the run then ends as a quit
// does, though before the first screen there is nothing to clear.
bool bring_screen_up_to_date(Console& console, ScreenOutput& screen, ConsoleWindow& window,
                             const Fixes& fixes, std::optional<WindowLook>& drawn) {
    WindowLook now = look_at(window, console.input);
    if (drawn && !screen_outdated(*drawn, now)) return true;
    screen.drawing_begins(now);
    // A window that shrank has cut or rewrapped the screen drawn so far;
    // without it, the line about the size shows alone, at the top.
    if (drawn && too_small(now)) console.commands.run_screen_command(ScreenCommand::Cls);
    if (!wait_for_a_large_enough_window(console, screen, window, now)) {
        if (drawn) {
            quit(console);
        } else {
            console.writer.finish_output();
        }
        return false;
    }
    screen.drawing_begins(now);
    draw_whole_screen(console, fixes);
    drawn = now;
    return true;
}

// The console's input as the dialogue reads its answers. A continuation
// after a stop reaches the cycle only where the screen can be drawn again,
// in a window of known size; elsewhere, as over a pipe, the read goes on
// as if nothing had happened, and the bytes written stay the same. The
// part of a line already read when the stop is reported (the terminal
// passes on what was typed before Ctrl-D) is shown again after the prompt
// asked again, and read again, so that the answer goes on from there.
class AnswerInput : public ConsoleInput {
public:
    AnswerInput(ConsoleInput& input, ScreenOutput& screen) : input_(input), screen_(screen) {}

    std::optional<unsigned char> read_byte() override {
        if (!replay_.empty()) return replayed_byte();
        for (;;) {
            try {
                const auto byte = input_.read_byte();
                if (byte) note_read(*byte);
                return byte;
            } catch (const ContinuedAfterStop&) {
                if (!screen_.in_a_known_window()) continue;
                replay_ = std::move(begun_);
                begun_.clear();
                echo_due_ = !replay_.empty();
                throw;
            }
        }
    }
    unsigned continuations() override { return input_.continuations(); }

private:
    // No answer takes more than the first answer_length characters of its
    // line; the rest is read and dropped, so it needs no keeping.
    void note_read(unsigned char byte) {
        if (byte == '\n') {
            begun_.clear();
        } else if (begun_.size() < answer_length) {
            begun_.push_back(static_cast<char>(byte));
        }
    }

    unsigned char replayed_byte() {
        if (echo_due_) {
            echo_due_ = false;
            screen_.write(echoed(replay_));
        }
        const auto byte = static_cast<unsigned char>(replay_.front());
        replay_.erase(0, 1);
        note_read(byte);
        return byte;
    }

    ConsoleInput& input_;
    ScreenOutput& screen_;
    std::string begun_;   // the line read so far
    std::string replay_;  // to be read again after a continuation
    bool echo_due_ = false;
};

// One cycle: the screen brought up to date, the result block, then the menu
// or the chosen field's entry. False once the run is over.
bool run_cycle(DialogueState& state, Console& console, ScreenOutput& screen, ConsoleWindow& window,
               std::optional<WindowLook>& drawn) {
    if (!bring_screen_up_to_date(console, screen, window, state.fixes, drawn)) return false;
    recompute_if_due(state);
    draw_results(console, state.route);
    if (state.field != FieldId::menu) {
        run_entry_step(state, console);
    } else if (run_menu_step(state, console) == MenuChoice::Quit) {
        quit(console);
        return false;
    }
    return true;
}

}  // namespace

void recompute_if_due(DialogueState& state) {
    std::array<double, 4> current{};
    std::transform(coordinate_fields.begin(), coordinate_fields.end(), current.begin(),
                   [&](FieldId k) { return state.fixes[k].decimal_degrees; });
    const bool changed = current != state.last_computed;  // exact, no tolerance
    const bool all_set =
        std::none_of(current.begin(), current.end(), [](double degrees) { return degrees == 0.0; });
    if (!changed || !all_set) return;
    state.last_computed = current;
    compute_route(current[0], current[1], current[2], current[3], state.route);
}

void run_dialogue(ConsoleInput& input, ConsoleOutput& output, ScreenCommandRunner& commands,
                  ConsoleWindow& window) {
    ScreenOutput screen(output, commands, input);
    ConsoleWriter writer(screen);
    AnswerInput answers(input, screen);
    Console console{answers, writer, screen};
    DialogueState state;

    std::optional<WindowLook> drawn;  // nothing until the screen is first drawn
    for (;;) {
        try {
            if (!run_cycle(state, console, screen, window, drawn)) return;
        } catch (const ContinuedAfterStop&) {
            // Nothing was answered: the next cycle draws the whole screen
            // and asks the same question again.
        }
    }
}

void run_dialogue() {
    put_command_directory_on_path();
    StandardInput input;
    StandardOutput output;
    SystemScreenCommands commands;
    SystemConsoleWindow window;
    run_dialogue(input, output, commands, window);
}

}  // namespace korvale
