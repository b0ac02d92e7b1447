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

bool fits_the_screen(const WindowSize& size) {
    return size.columns >= screen_columns && size.rows >= screen_rows;
}

// A screen drawn in a smaller window would scroll and land rows one off, so
// nothing is drawn, not even the start-up clearing, until the window is large
// enough: one line says so, and each answer other than q checks again. False
// when the user quits there. The line has a writer of its own: the screen
// that follows begins as the first output of the run.
bool wait_for_a_large_enough_window(ConsoleInput& input, ConsoleOutput& output,
                                    ConsoleWindow& window) {
    ConsoleWriter writer(output);
    for (;;) {
        const std::optional<WindowSize> size = window.size();
        if (!size || fits_the_screen(*size)) return true;
        show_window_too_small(writer, size->columns, size->rows);
        if (is_quit(read_text_field(input, 1, 1).front())) {
            writer.finish_output();
            return false;
        }
    }
}

void quit(Console& console) {
    console.commands.run_screen_command(ScreenCommand::Cls);
    console.writer.finish_output();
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
    if (!wait_for_a_large_enough_window(input, output, window)) return;
    ConsoleWriter writer(output);
    Console console{input, writer, commands};
    DialogueState state;

    commands.run_screen_command(ScreenCommand::StartupScreen);
    draw_start_screen(console, state.fixes);
    for (;;) {
        recompute_if_due(state);
        draw_results(console, state.route);
        if (state.field != FieldId::menu) {
            run_entry_step(state, console);
        } else if (run_menu_step(state, console) == MenuChoice::Quit) {
            quit(console);
            return;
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
