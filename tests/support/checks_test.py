#!/usr/bin/env python3
"""The rule that runs a failed emulator run once more: a failure that comes
back fails, one that does not passes, and a mutant's run is judged by one
run. Each case plants the fault the rule must not hide, or the chance
failure it must forgive. Usage: checks_test.py"""

import contextlib
import io
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from checks import once_more_if_it_fails, run_checks  # noqa: E402


def runs(outcomes):
    """A run that gives the next of `outcomes` (True: it failed) and counts
    its runs and the preparations before them."""
    state = {"runs": 0, "prepared": 0}

    def run_once():
        state["runs"] += 1
        return outcomes[state["runs"] - 1]

    def prepare():
        state["prepared"] += 1
    return state, run_once, prepare


def case(outcomes, stop_at_first, wanted_failed, wanted_runs):
    state, run_once, prepare = runs(outcomes)
    with contextlib.redirect_stdout(io.StringIO()):
        failed = once_more_if_it_fails(run_once, bool, stop_at_first, prepare)
    if (failed, state["runs"], state["prepared"]) != (wanted_failed, wanted_runs, wanted_runs):
        raise AssertionError(f"failed {failed} after {state['runs']} runs and "
                             f"{state['prepared']} preparations; wanted {wanted_failed} after "
                             f"{wanted_runs} of each")


CHECKS = [
    ("a slip of the program, failing every run, fails",
     lambda: case([True, True], False, True, 2)),
    ("a chance failure, once, passes on the second run",
     lambda: case([True, False], False, False, 2)),
    ("a run that passes is not run again", lambda: case([False], False, False, 1)),
    ("a mutant's run is judged by its first failure", lambda: case([True, False], True, True, 1)),
]

if __name__ == "__main__":
    sys.exit(run_checks(CHECKS, (AssertionError,)))
