#include "terminal_capabilities.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/posix/foreground.h"

namespace korvale::screen_commands {
namespace {

// tigetstr's answer for a name that is not a string capability at all.
char* const not_a_string = reinterpret_cast<char*>(-1);

const char* present_or_null(const char* text) {
    return text == not_a_string ? nullptr : text;
}

int put_byte(int byte) {
    return std::putchar(byte);
}

volatile std::sig_atomic_t continuations = 0;

extern "C" void count_continuation(int) {
    continuations = continuations + 1;
}

// The command runs in the program's process group. Sent to the background
// with it (bg), it stops the group and writes once it is continued in the
// front (fg), so that nothing lands amid the shell's work.
void wait_for_the_foreground() {
    struct sigaction action {};
    action.sa_handler = count_continuation;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGCONT, &action, nullptr) != 0) return;
    korvale::foreground::stop_while_in_background([] { return continuations; });
}

}  // namespace

Control::Control(const char* text) {
    if (text == nullptr) return;
    const std::size_t length = std::strlen(text);
    if (length >= capacity) return;
    std::memcpy(text_, text, length + 1);
    length_ = length;
    present_ = true;
}

void Control::append(const Control& part) {
    if (!present_ || !part.present_ || length_ + part.length_ >= capacity) {
        *this = Control();
        return;
    }
    std::memcpy(text_ + length_, part.text_, part.length_ + 1);
    length_ += part.length_;
}

bool load_terminal() {
    // With a status to fill in, setupterm reports an unknown TERM instead of
    // printing a message and exiting.
    int status = 0;
    return setupterm(nullptr, STDOUT_FILENO, &status) == OK;
}

Control capability(const char* name) {
    return Control(present_or_null(tigetstr(name)));
}

Control capability_with(const char* name, int first, int second) {
    const char* pattern = present_or_null(tigetstr(name));
    if (pattern == nullptr) return Control();
    // Passing both parameters is safe: tiparm reads only as many as the
    // pattern uses.
    return Control(tiparm(pattern, first, second));
}

Control either(const Control& preferred, const Control& fallback) {
    return preferred.present() ? preferred : fallback;
}

Control joined(std::initializer_list<Control> parts) {
    Control whole("");
    for (const Control& part : parts) whole.append(part);
    return whole;
}

Control top_left() {
    return either(capability("home"), capability_with("cup", 0, 0));
}

Control blank_screen() {
    return either(capability("clear"), joined({top_left(), capability("ed")}));
}

void write_control(const Control& control) {
    if (!control.present()) return;
    wait_for_the_foreground();
    // tputs rather than a plain write: it honours the padding the entry asks for.
    tputs(control.text(), 1, put_byte);
    std::fflush(stdout);
}

}  // namespace korvale::screen_commands
