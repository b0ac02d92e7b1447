// home: puts the cursor in the top-left corner and changes nothing on the
// screen.
#include "terminal_capabilities.h"

int main() {
    using namespace korvale::screen_commands;
    if (load_terminal()) write_control(top_left());
    return 0;
}
