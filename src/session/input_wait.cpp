#include "session/input_wait.h"

namespace korvale {

bool holds_a_continuation(WaitState state) {
    return state == WaitState::ContinuedInBackground || state == WaitState::StoppedAgain;
}

WaitStep next_wait_step(WaitState state, const WaitLook& look) {
    // A new SIGCONT is placed afresh: the stop again is tried once for
    // each, so that a second bg gets its own.
    if (look.sigcont_noted) state = WaitState::ContinuedInBackground;
    const bool continued = holds_a_continuation(state);
    if (continued && look.output_in_front)
        return {WaitState::ContinuedInFront, WaitAction::ReportContinued};
    if (state == WaitState::ContinuedInBackground)
        return {WaitState::StoppedAgain, WaitAction::StopAgain};
    if (look.without_raw_mode && look.input_in_front && state == WaitState::BehindWithoutRawMode)
        return {WaitState::Waiting, WaitAction::SetRawMode};

    WaitState resting = WaitState::Waiting;
    if (continued) {
        resting = WaitState::StoppedAgain;
    } else if (look.without_raw_mode && !look.input_in_front) {
        resting = WaitState::BehindWithoutRawMode;
    }
    // Keys typed for the job in front are not the program's to read, and a
    // read in the background fails where SIGTTIN is ignored.
    if (look.input_ready)
        return {resting, look.input_in_front ? WaitAction::Read : WaitAction::SleepBriefly};
    return {resting, resting == WaitState::Waiting ? WaitAction::Poll : WaitAction::PollBriefly};
}

}  // namespace korvale
