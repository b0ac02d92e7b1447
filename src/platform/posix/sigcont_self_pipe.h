// The SIGCONT self-pipe: a pipe that gets one byte each time the program is
// continued after a stop, so that a poll waiting for typed input wakes up to
// draw the screen again, and the count of those continuations.
#pragma once

#include <signal.h>

namespace korvale {

class SigcontSelfPipe {
public:
    // Makes the pipe (both ends non-blocking, neither passed to the screen
    // commands) and installs the SIGCONT handler, keeping the one it finds.
    SigcontSelfPipe();
    // The handler that was there before, then the pipe closed.
    ~SigcontSelfPipe();
    SigcontSelfPipe(const SigcontSelfPipe&) = delete;
    SigcontSelfPipe& operator=(const SigcontSelfPipe&) = delete;

    // The end to poll, or -1 where continuations cannot be noted.
    int read_end() const { return installed_ ? read_end_ : -1; }
    // Empties the pipe; true when it held a note.
    bool drain() const;

private:
    int read_end_ = -1;
    bool installed_ = false;
    struct sigaction before_ {};
};

// How many SIGCONTs the process has had since the pipe was made.
unsigned sigcont_count();

}  // namespace korvale
