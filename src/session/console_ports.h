// The ports of the terminal session. The dialogue reads its answers and
// writes the screen through the ports at the bottom of this file; the
// session in turn reads and writes the system's console through the ports
// above them, which each system implements (and the tests fake), so that
// the whole dialogue runs in-process in tests.
#pragma once

#include <optional>
#include <string_view>

#include "common/types.h"
#include "session/line_editor.h"

namespace korvale {

struct WindowSize {
    int columns;
    int rows;

    bool operator==(const WindowSize&) const = default;
};

// The window that shows the console, asked for its size before the screen
// is drawn and at the start of every cycle.
class ConsoleWindow {
public:
    virtual ~ConsoleWindow() = default;
    // Nothing when the console is not a window or its size is unknown.
    virtual std::optional<WindowSize> size() = 0;
    // A count that moves on each time the window changes size, even when
    // it comes back to the size it had; stays put where that is not known.
    virtual unsigned resizes() = 0;
};

// Where the console's characters go. write() returns only when every byte
// has reached the console, because the screen commands write to the same
// console between two records.
class ConsoleOutput {
public:
    virtual ~ConsoleOutput() = default;
    virtual void write(std::string_view bytes) = 0;
    // Where the console is a terminal whose foreground is another process
    // group (the program was sent to the background), stops the program as
    // the terminal stops a writer in the background, until it is in front
    // again. Returns at once elsewhere.
    virtual void stop_while_in_background() {}
};

// Runs one screen command on the console and returns when it has ended.
class ScreenCommandRunner {
public:
    virtual ~ScreenCommandRunner() = default;
    virtual void run_screen_command(ScreenCommand command) = 0;
};

// What one wait for standard input ends with.
struct InputEvent {
    enum class Kind {
        Byte,                // a byte typed or read, in `byte`
        EndOfInput,          // the end of a file or a pipe, or an end-of-file key
        ContinuedAfterStop,  // a SIGCONT came while the program waited
    };
    Kind kind = Kind::EndOfInput;
    unsigned char byte = 0;
};

// Standard input as the system hands it over: bytes from a pipe or a file,
// or keys from a terminal. Where the terminal is in the program's raw mode,
// nothing is echoed or edited by the terminal: the session does both, by
// the terminal's own editing keys.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Waits for the next byte, the end of the input or a SIGCONT. A failed
    // read throws ReadFailed.
    virtual InputEvent next() = 0;
    // How many SIGCONTs the program has had; it moves on before the event
    // that reports one. Stays 0 where the system has no stops.
    virtual unsigned sigcont_count() { return 0; }
    // Whether standard input is a terminal that the program has in its raw
    // mode now, so that a line is edited and echoed by the session.
    virtual bool in_raw_mode() { return false; }
    // The terminal's editing keys, echo modes and output flags, as it had
    // them in its own line mode.
    virtual EditingKeys editing_keys() { return {}; }
    // Writes the echo of typed keys to the terminal that standard input is.
    virtual void echo(std::string_view) {}
    // The width the terminal wraps its lines at; the screen's own where it
    // is not known.
    virtual unsigned window_width() { return 80; }
};

// Where the dialogue's answers come from, one byte at a time (0 to 255,
// none of them special). nullopt at the end of input; a failed read throws
// ReadFailed.
class ConsoleInput {
public:
    virtual ~ConsoleInput() = default;
    virtual std::optional<unsigned char> read_byte() = 0;
};

}  // namespace korvale
