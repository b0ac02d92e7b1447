// The size of the window that shows the console.
#pragma once

#include <optional>

namespace korvale {

struct WindowSize {
    int columns;
    int rows;
};

// The size of the console window that standard output shows, or nothing
// when standard output is not a console or the size is unknown.
std::optional<WindowSize> console_window_size();

}  // namespace korvale
