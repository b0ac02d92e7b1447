#pragma once

#include <cstddef>
#include <initializer_list>

// What the four screen commands share: the terminal's control strings, read
// from the terminfo entry named by TERM, and the writing of them.
//
// The program starts a command before every prompt, so a command's start is
// what the user waits for. The commands therefore use only the C library and
// the parts of C++ that need no run-time library of their own (no strings,
// streams, exceptions or heap), and libstdc++ is never loaded.
namespace korvale::screen_commands {

// A control string of the terminal, or a missing one when the terminal
// lacks it or a part of it.
class Control {
public:
    // The room for a control string and the null that ends it: far more
    // than any control string a command puts together. A longer one, of
    // capacity characters or more, counts as missing.
    static constexpr std::size_t capacity = 256;

    // Missing.
    Control() = default;
    // A copy of `text`; missing when `text` is null or does not fit.
    explicit Control(const char* text);

    bool present() const { return present_; }
    const char* text() const { return text_; }

    // Appends `part`; the whole is missing once any part is, or once the
    // whole does not fit.
    void append(const Control& part);

private:
    bool present_ = false;
    std::size_t length_ = 0;
    char text_[capacity] = {};
};

// Loads the terminfo entry named by TERM; false when TERM is unset or unknown.
bool load_terminal();

// The string capability with the terminfo name `name`, such as "home".
Control capability(const char* name);

// The parameterised capability `name` with its parameters filled in.
Control capability_with(const char* name, int first, int second = 0);

// `preferred` when the terminal has it, otherwise `fallback`.
Control either(const Control& preferred, const Control& fallback);

// All the parts one after another, or missing when any part is.
Control joined(std::initializer_list<Control> parts);

// Moves the cursor to the top-left corner.
Control top_left();

// Blanks the whole screen and leaves the cursor in the top-left corner.
Control blank_screen();

// Writes the control to standard output; nothing at all when it is missing.
void write_control(const Control& control);

}  // namespace korvale::screen_commands
