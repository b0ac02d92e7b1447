// Whether a process is in the front of its terminal, and the terminal's own
// rule for a writer in the background: shared by the program and its
// screen commands, which run in its process group.
#pragma once

#include <signal.h>
#include <unistd.h>

namespace korvale::foreground {

// Output that is no terminal, or not the process's own terminal, counts as
// the front.
inline bool in_foreground() {
    const pid_t front = tcgetpgrp(STDOUT_FILENO);
    return front < 0 || front == getpgrp();
}

// SIGTTOU to the whole process group while it is in the background, as a
// terminal with the tostop mode sends it to a writer there, whatever the
// terminal's mode: the stop returns when the group is continued, and a
// continuation that leaves it in the background (bg) stops it again.
// `continuations()` counts the continuations the process has had; where the
// stop does not take (SIGTTOU ignored, or a group that no shell controls),
// the count stays put and the writer goes on as the terminal lets it.
template <typename Count>
void stop_while_in_background(Count continuations) {
    while (!in_foreground()) {
        const auto before = continuations();
        kill(0, SIGTTOU);
        if (continuations() == before) return;
    }
}

}  // namespace korvale::foreground
