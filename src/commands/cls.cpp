// cls: clears the whole screen and puts the cursor in the top-left corner.
#include "terminal_capabilities.h"

int main() {
    using namespace korvale::screen_commands;
    if (load_terminal()) write_control(blank_screen());
    return 0;
}
