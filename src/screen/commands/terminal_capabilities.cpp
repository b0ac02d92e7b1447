#include "terminal_capabilities.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdio>

namespace korvale::screen_commands {
namespace {

// tigetstr's answer for a name that is not a string capability at all.
char* const not_a_string = reinterpret_cast<char*>(-1);

Control present(const char* text) {
    if (text == nullptr || text == not_a_string) return std::nullopt;
    return std::string(text);
}

int put_byte(int byte) {
    return std::putchar(byte);
}

}  // namespace

bool load_terminal() {
    // With a status to fill in, setupterm reports an unknown TERM instead of
    // printing a message and exiting.
    int status = 0;
    return setupterm(nullptr, STDOUT_FILENO, &status) == OK;
}

Control capability(const char* name) {
    return present(tigetstr(name));
}

Control capability_with(const char* name, int first, int second) {
    const Control pattern = capability(name);
    if (!pattern) return std::nullopt;
    // Passing both parameters is safe: tiparm reads only as many as the
    // pattern uses.
    return present(tiparm(pattern->c_str(), first, second));
}

Control either(Control preferred, const Control& fallback) {
    return preferred ? preferred : fallback;
}

Control joined(std::initializer_list<Control> parts) {
    std::string whole;
    for (const Control& part : parts) {
        if (!part) return std::nullopt;
        whole += *part;
    }
    return whole;
}

Control top_left() {
    return either(capability("home"), capability_with("cup", 0, 0));
}

Control blank_screen() {
    return either(capability("clear"), joined({top_left(), capability("ed")}));
}

void write_control(const Control& control) {
    // tputs rather than a plain write: it honours the padding the entry asks for.
    if (control) tputs(control->c_str(), 1, put_byte);
    std::fflush(stdout);
}

}  // namespace korvale::screen_commands
