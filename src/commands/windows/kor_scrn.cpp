// kor_scrn: run once at start-up; leaves a blank screen with the cursor in
// the top-left corner.
#include "console_screen.h"

int main() {
    korvale::screen_commands::ConsoleScreen().clear_buffer();
    return 0;
}
