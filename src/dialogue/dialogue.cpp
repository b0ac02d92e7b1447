#include "dialogue/dialogue.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "entry/entry.h"
#include "geodesy/geodesy.h"
#include "platform/standard_console.h"
#include "platform/window_size.h"
#include "session/terminal_session.h"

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

// The question of the cycle, its prompt after the prompt area is cleared.
void ask(Console& console, FieldId field) {
    console.commands.run_screen_command(ScreenCommand::ClrCmd);
    if (field == FieldId::menu) {
        show_menu_prompt(console.writer);
    } else {
        show_field_prompt(console.writer, field);
    }
}

MenuChoice run_menu_step(DialogueState& state, Console& console) {
    ask(console, FieldId::menu);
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
    unsigned sigconts;
    std::optional<WindowSize> size;
};

WindowLook look_at(ConsoleWindow& window, TerminalSession& session) {
    const unsigned resizes = window.resizes();
    const unsigned sigconts = session.sigcont_count();
    return {resizes, sigconts, window.size()};
}

// A window of unknown size (a pipe, a file) never asks for a new screen.
bool screen_outdated(const WindowLook& drawn_for, const WindowLook& now) {
    return now.size && (now.size != drawn_for.size || now.resizes != drawn_for.resizes ||
                        now.sigconts != drawn_for.sigconts);
}

bool too_small(const WindowLook& look) {
    return look.size && !fits_the_screen(*look.size);
}

// What the dialogue works with: the console as the session gives it, the
// window, and the screen as last drawn (nothing until it is first drawn).
struct Run {
    Console& console;
    TerminalSession& session;
    ConsoleWindow& window;
    std::optional<WindowLook> drawn;
};

void drawing_begins(Run& run, const WindowLook& look) {
    run.session.drawing_begins(look.size.has_value(), look.sigconts);
}

enum class WindowWait { Fits, Quit, Continued };

// A screen drawn in a smaller window would scroll and land rows one off, so
// nothing is drawn, not even the start-up clearing, until the window is large
// enough: one line says so, and each answer other than q looks again, as
// does a stop. The line stands alone, written as the first record of a run,
// and the screen that follows begins as one too.
WindowWait wait_for_a_large_enough_window(Run& run, WindowLook& now) {
    run.console.writer.drop_owed_line_end();
    while (too_small(now)) {
        drawing_begins(run, now);
        show_window_too_small(run.console.writer, now.size->columns, now.size->rows);
        const auto answer = run.session.read_first_character_unless_continued();
        if (!answer) return WindowWait::Continued;
        if (is_quit(*answer)) return WindowWait::Quit;
        now = look_at(run.window, run.session);
    }
    return WindowWait::Fits;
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
// stop since it was drawn, once the window is large enough. False when the
// user quits while waiting; the run then ends as a quit does, though before
// the first screen there is nothing to clear.
bool bring_screen_up_to_date(Run& run, const Fixes& fixes) {
    for (;;) {
        WindowLook now = look_at(run.window, run.session);
        if (run.drawn && !screen_outdated(*run.drawn, now)) return true;
        drawing_begins(run, now);
        // A window that shrank has cut or rewrapped the screen drawn so far;
        // without it, the line about the size shows alone, at the top.
        if (run.drawn && too_small(now))
            run.console.commands.run_screen_command(ScreenCommand::Cls);
        switch (wait_for_a_large_enough_window(run, now)) {
            case WindowWait::Continued: continue;
            case WindowWait::Quit:
                if (run.drawn) {
                    quit(run.console);
                } else {
                    run.console.writer.finish_output();
                }
                return false;
            case WindowWait::Fits: break;
        }
        drawing_begins(run, now);
        draw_whole_screen(run.console, fixes);
        run.drawn = now;
        return true;
    }
}

// After a stop has lost the screen while a question waits for its answer:
// the screen brought up to date as a cycle begins it, and the same question
// asked again. False when the user quits meanwhile.
bool ask_again(Run& run, DialogueState& state) {
    if (!bring_screen_up_to_date(run, state.fixes)) return false;
    draw_results(run.console, state.route);
    ask(run.console, state.field);
    return true;
}

// One cycle: the screen brought up to date, the result block, then the menu
// or the chosen field's entry. False once the run is over.
bool run_cycle(DialogueState& state, Run& run) {
    if (!bring_screen_up_to_date(run, state.fixes)) return false;
    recompute_if_due(state);
    draw_results(run.console, state.route);
    if (state.field != FieldId::menu) {
        run_entry_step(state, run.console);
    } else if (run_menu_step(state, run.console) == MenuChoice::Quit) {
        quit(run.console);
        return false;
    }
    return !run.session.over();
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

void run_dialogue(InputSource& input, ConsoleOutput& output, ScreenCommandRunner& commands,
                  ConsoleWindow& window) {
    TerminalSession session(input, output, commands, answer_rows);
    ConsoleWriter writer(session);
    Console console{session, writer, session};
    DialogueState state;
    Run run{console, session, window, std::nullopt};
    session.redraw_with([&] { return ask_again(run, state); });
    while (run_cycle(state, run)) {
    }
}

void run_dialogue() {
    put_command_directory_on_path();
    StandardConsole console;
    SystemScreenCommands commands;
    SystemConsoleWindow window;
    run_dialogue(console, console, commands, window);
}

}  // namespace korvale
