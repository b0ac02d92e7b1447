// The wait for typed input, as states and one pure step between them. The
// system's side (poll on standard input and the SIGCONT self-pipe, the
// process groups in front of the terminals, the stop sent to the group)
// only looks and acts; what the program does next is decided here, so that
// every path can be tested from a table.
#pragma once

namespace korvale {

enum class WaitState {
    // For a key, a line, the end of input or a SIGCONT, as long as it takes.
    Waiting,
    // A SIGCONT came and the program is in front: the read reports it, so
    // that the screen is drawn again.
    ContinuedInFront,
    // A SIGCONT came and the program is in the background (bg): it stops
    // itself again, as a read of the terminal would stop it, so that the fg
    // that brings it to the front continues it and it draws.
    ContinuedInBackground,
    // Continued in the background, where the stop did not take: it looks
    // for the front now and then, as a shell's fg need not send a SIGCONT
    // to a job that is running.
    StoppedAgain,
    // Behind another job of its terminal, before it could set its raw mode:
    // it looks for the front now and then, so that the mode is set before
    // the keys typed there arrive.
    BehindWithoutRawMode,
};

// What one look found, after the poll that the last step asked for.
struct WaitLook {
    bool sigcont_noted = false;  // the self-pipe held a SIGCONT's note
    bool input_ready = false;    // standard input has something to tell
    // The process group is in front of standard output's terminal, and of
    // standard input's (anything that is no terminal counts as the front).
    bool output_in_front = true;
    bool input_in_front = true;
    // Standard input is a terminal that is not in the program's raw mode.
    bool without_raw_mode = false;
};

enum class WaitAction {
    Poll,             // standard input and the self-pipe, with no time limit
    PollBriefly,      // the same, for a tenth of a second at most
    SleepBriefly,     // the self-pipe alone, a tenth of a second at most:
                      // the input that is ready is not the program's yet
    StopAgain,        // SIGTTIN to the program's process group
    ReportContinued,  // the self-pipe is drained and the read reports it
    Read,             // the read goes on: there is something to read
    SetRawMode,       // come to the front: the mode is set, and the wait
                      // begins again
};

struct WaitStep {
    WaitState next;
    WaitAction action;
};

// How long PollBriefly and SleepBriefly wait, in milliseconds.
inline constexpr int brief_wait_ms = 100;

// The next state and what to do, from the state and one look. Only a
// SIGCONT while the program is in front ends the wait with a report; a
// wait that goes on keeps its continuation for the next look.
WaitStep next_wait_step(WaitState state, const WaitLook& look);

// Whether the state holds a SIGCONT that has not been reported yet.
bool holds_a_continuation(WaitState state);

}  // namespace korvale
