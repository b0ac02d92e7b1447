// kor_scrn: run once at start-up; leaves a blank screen with the cursor in
// the top-left corner.
#include "terminal_capabilities.h"

int main() {
    using namespace korvale::screen_commands;
    if (load_terminal()) {
        // Attributes left on by whatever ran before would colour the cleared
        // screen, so they are reset first where the terminal can.
        const Control plain_attributes = either(capability("sgr0"), Control(""));
        write_control(joined({plain_attributes, blank_screen()}));
    }
    return 0;
}
