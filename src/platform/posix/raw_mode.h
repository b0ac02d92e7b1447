// The program's raw mode on a terminal: canonical mode and echo off, so
// that keys typed ahead wait unechoed until the program reads them, and
// the terminal's own termios settings put back whenever the program leaves
// it. The interrupt, quit and suspend keys still send their signals.
#pragma once

#include <signal.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "session/line_editor.h"

namespace korvale {

class RawMode {
public:
    // Every signal that ends a process by default, but SIGKILL, and SIGTSTP.
    static constexpr std::size_t handled_signals = 20;

    // Where standard input is a terminal: installs the handlers of every
    // signal that ends a process by default and of the suspend key, keeping
    // the ones it finds, and sets the raw mode where the terminal is in line
    // mode and the process in its front. From then on the suspend key puts
    // the settings back before the program stops (and sets the raw mode
    // again at once when no stop follows), and every ending signal puts them
    // back and then ends the process as it would have (dumping core where it
    // would have).
    RawMode();
    // The terminal's own settings again, from the background too, then the
    // handlers that were there before.
    ~RawMode();
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

    // Sets the raw mode again wherever it is not set: the terminal is in
    // line mode (a shell after a stop, stty from elsewhere), whose settings
    // then become the ones to put back, or in the front again; or another
    // program has changed the settings the program set. A terminal out of
    // line mode by another program's doing is left alone. True when the
    // raw mode is set now.
    bool set_again();

    // Whether the raw mode is set now.
    bool active() const;

    // The terminal's editing keys, echo modes and output flags, as the
    // termios settings found in line mode give them.
    EditingKeys editing_keys() const { return keys_; }

    // Writes the echo of typed keys to the terminal that standard input is.
    void echo(std::string_view shown) const;

    // Whether standard input's terminal has the process in its front; input
    // that is no terminal, or not the process's controlling one, counts as
    // the front.
    static bool input_in_foreground();

private:
    void save_settings_from_line_mode();

    EditingKeys keys_;
    bool handled_ = false;
    std::array<struct sigaction, handled_signals> handlers_before_{};
};

}  // namespace korvale
