// home: puts the cursor in the top-left corner and changes nothing on the
// screen.
#include "console_screen.h"

int main() {
    korvale::screen_commands::ConsoleScreen().home();
    return 0;
}
