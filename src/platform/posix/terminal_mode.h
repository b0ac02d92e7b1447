// The program's own line mode on a terminal: canonical mode and echo off,
// so that keys typed ahead wait unechoed until the program reads them, and
// the terminal's own settings put back whenever the program leaves it.
#pragma once

#include "screen/line_editor.h"

namespace korvale::terminal_mode {

// Takes the line editing and echo of standard input over, when it is a
// terminal in line mode and the process is in its front, and sets the mode
// again wherever another program has changed the settings since (a shell
// after a stop, stty from elsewhere); the settings found in line mode are
// then the ones to put back. True when the mode is the program's now. From
// the first take on, the suspend key gives the settings back before the
// program stops (and takes the mode again at once when no stop follows),
// and every signal that ends a process by default gives them back and then
// ends it as it would have (dumping core where it would have).
bool take_over();

// Whether the mode is the program's now.
bool taken();

// The terminal's editing keys and echo modes as the last take found them.
EditingKeys editing_keys();

// The terminal's own settings again, as the first take found them, or as
// the take after a stop found them. From the background too.
void give_back();

// Writes the echo of typed keys to the terminal that standard input reads.
void echo(std::string_view shown);

// Whether standard input's terminal has the process in its front; input
// that is no terminal, or not the process's controlling one, counts as the
// front.
bool input_in_foreground();

}  // namespace korvale::terminal_mode
