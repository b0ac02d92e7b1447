#include "dialogue/dialogue.h"

#include <algorithm>

#include "entry/entry.h"
#include "geodesy/geodesy.h"
#include "platform/console_bytes.h"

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

// One look at the window. The count is read first, so that a change that
// comes while the screen is drawn after this look is seen at the next one.
struct WindowLook {
    unsigned resizes;
    std::optional<WindowSize> size;
};

WindowLook look_at(ConsoleWindow& window) {
    const unsigned resizes = window.resizes();
    return {resizes, window.size()};
}

// A window of unknown size (a pipe, a file) never asks for a new screen.
bool screen_outdated(const WindowLook& drawn_for, const WindowLook& now) {
    return now.size && (now.size != drawn_for.size || now.resizes != drawn_for.resizes);
}

bool too_small(const WindowLook& look) {
    return look.size && !fits_the_screen(*look.size);
}

// A screen drawn in a smaller window would scroll and land rows one off, so
// nothing is drawn, not even the start-up clearing, until the window is large
// enough: one line says so, and each answer other than q looks again. False
// when the user quits there. The line stands alone, written as the first
// record of a run, and the screen that follows begins as one too.
bool wait_for_a_large_enough_window(Console& console, ConsoleWindow& window, WindowLook& now) {
    console.writer.drop_owed_line_end();
    while (too_small(now)) {
        show_window_too_small(console.writer, now.size->columns, now.size->rows);
        if (is_quit(read_text_field(console.input, 1, 1).front())) return false;
        now = look_at(window);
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

// The screen as last drawn: for which look at the window, and whether the
// program has been continued after a stop since, which leaves on the
// terminal whatever was written there meanwhile.
struct DrawnScreen {
    WindowLook window;
    bool lost = false;
};

// At the start of a cycle: the whole screen when there is none yet, when it
// was lost or when the window has changed size since it was drawn, once the
// window is large enough. False when the user quits while waiting; the run
// then ends as a quit does, though before the first screen there is nothing
// to clear.
bool bring_screen_up_to_date(Console& console, ConsoleWindow& window, const Fixes& fixes,
                             std::optional<DrawnScreen>& drawn) {
    WindowLook now = look_at(window);
    if (drawn && !drawn->lost && !screen_outdated(drawn->window, now)) return true;
    // A window that shrank has cut or rewrapped the screen drawn so far;
    // without it, the line about the size shows alone, at the top.
    if (drawn && too_small(now)) console.commands.run_screen_command(ScreenCommand::Cls);
    if (!wait_for_a_large_enough_window(console, window, now)) {
        if (drawn) {
            quit(console);
        } else {
            console.writer.finish_output();
        }
        return false;
    }
    draw_whole_screen(console, fixes);
    drawn = DrawnScreen{now};
    return true;
}

// The console's input as the dialogue reads its answers. A continuation
// after a stop reaches the cycle only where the screen can be drawn again,
// in a window of known size; elsewhere, as over a pipe, the read goes on
// as if nothing had happened, and the bytes written stay the same.
class AnswerInput : public ConsoleInput {
public:
    AnswerInput(ConsoleInput& input, ConsoleWindow& window) : input_(input), window_(window) {}

    std::optional<unsigned char> read_byte() override {
        for (;;) {
            try {
                return input_.read_byte();
            } catch (const ContinuedAfterStop&) {
                if (window_.size()) throw;
            }
        }
    }

private:
    ConsoleInput& input_;
    ConsoleWindow& window_;
};

// One cycle: the screen brought up to date, the result block, then the menu
// or the chosen field's entry. False once the run is over.
bool run_cycle(DialogueState& state, Console& console, ConsoleWindow& window,
               std::optional<DrawnScreen>& drawn) {
    if (!bring_screen_up_to_date(console, window, state.fixes, drawn)) return false;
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
    ConsoleWriter writer(output);
    AnswerInput answers(input, window);
    Console console{answers, writer, commands};
    DialogueState state;

    std::optional<DrawnScreen> drawn;  // nothing until the screen is first drawn
    for (;;) {
        try {
            if (!run_cycle(state, console, window, drawn)) return;
        } catch (const ContinuedAfterStop&) {
            // Nothing was answered: the next cycle draws the whole screen
            // and asks the same question again.
            if (drawn) drawn->lost = true;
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
