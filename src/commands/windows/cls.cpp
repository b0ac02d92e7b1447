// cls: clears the whole screen and puts the cursor in the top-left corner,
// as cmd's own cls does (which cmd runs in its place).
#include "console_screen.h"

int main() {
    korvale::screen_commands::ConsoleScreen().clear_buffer();
    return 0;
}
