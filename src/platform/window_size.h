// The size of the window that shows the console.
#pragma once

#include <optional>

namespace korvale {

struct WindowSize {
    int columns;
    int rows;

    bool operator==(const WindowSize&) const = default;
};

// The size of the console window that standard output shows, or nothing
// when standard output is not a console or the size is unknown.
std::optional<WindowSize> console_window_size();

// How many times the system has told the program that its console window
// changed size (wrapping round), counted from the first call. A window can
// shrink and grow back between two looks at its size; this tells it. Where
// the system tells nothing while a line is read, it stays 0.
unsigned console_window_resizes();

}  // namespace korvale
