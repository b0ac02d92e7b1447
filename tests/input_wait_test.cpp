/*
 * Checks the decisions of a wait for input as plain values: next_wait_step takes the current state
 * and one look, and gives the next state and the action to carry out. No terminal, signal or clock
 * is involved, so a row can pair a state with a look that would be hard to time in a real session.
 * The small builders make the looks, a table pairs them with states, and two further tests cover
 * keys typed while behind and the states that still owe a report.
 */
#include "session/input_wait.h"

#include <gtest/gtest.h>

namespace korvale {
namespace {

using S = WaitState;
using A = WaitAction;

// What a look can find, by name.
WaitLook nothing() {
    // The defaults count as in front: from StoppedAgain this look leads to ReportContinued, where
    // in_background() leads to PollBriefly.
    return {};
}
WaitLook sigcont(bool in_front) {
    WaitLook look;
    look.sigcont_noted = true;
    // Both flags move together, so these looks are wholly in front or wholly behind.
    look.output_in_front = look.input_in_front = in_front;
    return look;
}
WaitLook in_background() {
    WaitLook look;
    look.output_in_front = look.input_in_front = false;
    return look;
}
WaitLook input(bool in_front) {
    WaitLook look;
    look.input_ready = true;
    look.output_in_front = look.input_in_front = in_front;
    return look;
}
WaitLook without_raw_mode(bool in_front) {
    WaitLook look;
    // The state decides what this flag means in front: from Waiting the step is a plain Poll, from
    // BehindWithoutRawMode it is SetRawMode.
    look.without_raw_mode = true;
    look.output_in_front = look.input_in_front = in_front;
    return look;
}

TEST(InputWait, EachStateAndLookLeadsToItsStep) {
    struct Case {
        const char* name;
        S state;
        WaitLook look;
        S next;
        A action;
    } const cases[] = {
        {"nothing yet: a wait without a limit", S::Waiting, nothing(), S::Waiting, A::Poll},
        {"input in front: read it", S::Waiting, input(true), S::Waiting, A::Read},
        {"input for the job in front: not the program's; no spin", S::Waiting, input(false),
         S::Waiting, A::SleepBriefly},
        {"a SIGCONT in front: reported, to draw again", S::Waiting, sigcont(true),
         S::ContinuedInFront, A::ReportContinued},
        {"a SIGCONT in the background (bg): stopped again", S::Waiting, sigcont(false),
         S::StoppedAgain, A::StopAgain},
        {"a SIGCONT kept from the last wait, in the background", S::ContinuedInBackground,
         in_background(), S::StoppedAgain, A::StopAgain},
        {"a SIGCONT kept from the last wait, now in front", S::ContinuedInBackground, nothing(),
         S::ContinuedInFront, A::ReportContinued},
        {"stopped again, still behind: a look now and then", S::StoppedAgain, in_background(),
         S::StoppedAgain, A::PollBriefly},
        {"stopped again, then fg without a SIGCONT: reported", S::StoppedAgain, nothing(),
         S::ContinuedInFront, A::ReportContinued},
        {"stopped again, a second bg: stopped once more", S::StoppedAgain, sigcont(false),
         S::StoppedAgain, A::StopAgain},
        {"stopped again, input for the job in front", S::StoppedAgain, input(false),
         S::StoppedAgain, A::SleepBriefly},
        {"behind another job before the raw mode: a look now and then", S::Waiting,
         without_raw_mode(false), S::BehindWithoutRawMode, A::PollBriefly},
        {"behind, then in front: the raw mode first", S::BehindWithoutRawMode,
         without_raw_mode(true), S::Waiting, A::SetRawMode},
        {"in front without the raw mode from the start: a plain wait", S::Waiting,
         without_raw_mode(true), S::Waiting, A::Poll},
        {"behind, a SIGCONT in front: reported before the mode", S::BehindWithoutRawMode,
         sigcont(true), S::ContinuedInFront, A::ReportContinued},
    };
    for (const Case& c : cases) {
        // Names the row in a failure; the EXPECT checks let the remaining rows run after a
        // mismatch.
        SCOPED_TRACE(c.name);
        const WaitStep step = next_wait_step(c.state, c.look);
        EXPECT_EQ(step.next, c.next);
        EXPECT_EQ(step.action, c.action);
    }
}

// Behind another job, keys typed there arrive: they are the job's, and the
// look goes on; once in front, the raw mode is set before they are read.
TEST(InputWait, KeysTypedBehindWaitForTheRawMode) {
    // With both flags set, ready input decides while behind: SleepBriefly, not the PollBriefly of
    // the same look without input, since a poll would return at once on keys left unread.
    WaitLook typed_behind = input(false);
    typed_behind.without_raw_mode = true;
    EXPECT_EQ(next_wait_step(S::BehindWithoutRawMode, typed_behind).action, A::SleepBriefly);
    // In front the order turns round: the missing raw mode comes before the Read that ready input
    // alone would bring.
    WaitLook typed_in_front = input(true);
    typed_in_front.without_raw_mode = true;
    EXPECT_EQ(next_wait_step(S::BehindWithoutRawMode, typed_in_front).action, A::SetRawMode);
}

TEST(InputWait, OnlyTheStatesOfAnUnreportedSigcontHoldOne) {
    EXPECT_FALSE(holds_a_continuation(S::Waiting));
    EXPECT_FALSE(holds_a_continuation(S::ContinuedInFront));
    EXPECT_TRUE(holds_a_continuation(S::ContinuedInBackground));
    // StoppedAgain still owes its report: coming to the front from there gives ReportContinued
    // without a new SIGCONT, whereas ContinuedInFront is entered by the very step that reports.
    EXPECT_TRUE(holds_a_continuation(S::StoppedAgain));
    EXPECT_FALSE(holds_a_continuation(S::BehindWithoutRawMode));
}

}  // namespace
}  // namespace korvale
