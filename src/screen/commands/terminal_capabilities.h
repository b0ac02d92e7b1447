#pragma once

#include <initializer_list>
#include <optional>
#include <string>

// What the four screen commands share: the terminal's control strings, read
// from the terminfo entry named by TERM, and the writing of them.
namespace korvale::screen_commands {

// A control string of the terminal, or nothing when the terminal lacks it.
using Control = std::optional<std::string>;

// Loads the terminfo entry named by TERM; false when TERM is unset or unknown.
bool load_terminal();

// The string capability with the terminfo name `name`, such as "home".
Control capability(const char* name);

// The parameterised capability `name` with its parameters filled in.
Control capability_with(const char* name, int first, int second = 0);

// `preferred` when the terminal has it, otherwise `fallback`.
Control either(Control preferred, const Control& fallback);

// All the parts one after another, or nothing when any part is missing.
Control joined(std::initializer_list<Control> parts);

// Moves the cursor to the top-left corner.
Control top_left();

// Blanks the whole screen and leaves the cursor in the top-left corner.
Control blank_screen();

// Writes the control to standard output; nothing at all when it is missing.
void write_control(const Control& control);

}  // namespace korvale::screen_commands
