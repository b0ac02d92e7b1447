#include "platform/window_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace korvale {

std::optional<WindowSize> console_window_size() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return std::nullopt;
    // A terminal that does not know its size reports zero.
    if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

}  // namespace korvale
