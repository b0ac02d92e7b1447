#!/usr/bin/env python3
"""Runs KORVALE with its real screen commands in a real terminal of 80
columns and 25 rows, types a whole dialogue and checks all 25 rows and the
cursor each time the program waits for an answer, and the cleared screen
after q. The same checks run in each kind of terminal: a tmux pane, or
xterm.js headless fed from a pty; a kind that cannot run here (xterm.js
without node or its packages) is reported as skipped.

Usage: dialogue_in_terminal_test.py {tmux|xterm.js} KORVALE_EXECUTABLE
"""

import os
import sys
import tempfile
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, ROWS,
                            ZERO_FIGURES, describe_difference, expected_rows,
                            prompt_cursor)
from terminals import KINDS, SKIPPED, Unavailable, open_terminal
from tmux_terminal import Failure, wait_until
import xterm_terminal

# tmux's own notice in a pane whose program has ended.
DEAD_PANE_NOTICE = "Pane is dead"
FAILURES = (Failure, xterm_terminal.Failure, OSError, ValueError)


def wait_for_screen(terminal, expected, cursor):
    try:
        wait_until(lambda: terminal.rows() == expected and terminal.cursor() == cursor,
                   "the expected screen")
    except Failure:
        rows, at = terminal.rows(), terminal.cursor()
        detail = describe_difference(expected, rows)
        if at != cursor:
            detail += f"\n    cursor {at}, expected {cursor}"
        raise Failure("screen differs:\n" + detail) from None


def answer_and_wait(terminal, answer, prompt):
    """Types `answer` and waits until the program has written `prompt` again."""
    start = len(terminal.output())
    terminal.type_line(answer)
    wait_until(lambda: prompt.encode() in terminal.output()[start:],
               f"the prompt {prompt!r}")


@dataclass
class Step:
    name: str
    answer: str
    prompt: str
    positions: dict = field(default_factory=dict)
    figures: tuple = ZERO_FIGURES


def dialogue_steps():
    """Example 8 entered through the menu, with an ignored menu answer, a
    rejected entry and an empty answer on the way."""
    example = next(e for e in EXAMPLES if e.number == 8)
    p = example.positions()
    lat, lng, to_lat = {1: p[1]}, {1: p[1], 2: p[2]}, {1: p[1], 2: p[2], 3: p[3]}
    return [
        Step("ignored menu answer x", "x", MENU_PROMPT),
        Step("choose 1", "1", FIELDS[1].prompt),
        Step("FROM lat 450000.0 accepted", "450000.0", MENU_PROMPT, lat),
        Step("choose 2", "2", FIELDS[2].prompt, lat),
        Step("FROM lng 1000000.0 accepted, menu prompt alone on row 22",
             "1000000.0", MENU_PROMPT, lng),
        Step("choose 3", "3", FIELDS[3].prompt, lng),
        Step("rejected 402660.0 asks again, answer gone", "402660.0", FIELDS[3].prompt, lng),
        Step("empty answer goes back to the menu", "", MENU_PROMPT, lng),
        Step("choose 3 again", "3", FIELDS[3].prompt, lng),
        Step("TO lat 460000.0 accepted, figures still zero", "460000.0", MENU_PROMPT, to_lat),
        Step("choose 4", "4", FIELDS[4].prompt, to_lat),
        Step("TO lng 0990000.0 accepted, figures of example 8",
             "0990000.0", MENU_PROMPT, p, example.figures),
    ]


def check_start_up(terminal):
    if terminal.size() != (COLUMNS, ROWS):
        raise Failure(f"terminal is {terminal.size()}")
    wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))


def check_step(terminal, step):
    answer_and_wait(terminal, step.answer, step.prompt)
    wait_for_screen(terminal,
                    expected_rows(step.positions, step.figures, step.prompt),
                    prompt_cursor(step.prompt))


def check_quit(terminal):
    terminal.type_line("q")
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    status = terminal.exit_status()
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")

    def left_on_screen():
        return [row for row in terminal.rows()
                if row and not row.startswith(DEAD_PANE_NOTICE)]
    try:
        wait_until(lambda: not left_on_screen(), "a cleared screen")
    except Failure:
        raise Failure(f"screen not cleared: {left_on_screen()}") from None


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    kind, korvale = sys.argv[1], os.path.abspath(sys.argv[2])
    checks = [("start-up screen", check_start_up)]
    checks += [(step.name, lambda terminal, step=step: check_step(terminal, step))
               for step in dialogue_steps()]
    checks.append(("q clears the screen, exit status 0", check_quit))
    passed = failed = 0
    print(f"in {kind}")
    with tempfile.TemporaryDirectory(prefix="korvale-terminal-") as directory:
        try:
            # Without COMSPEC the program runs its commands through the shell.
            with open_terminal(kind, directory, [korvale], unset=("COMSPEC",)) as terminal:
                for name, check in checks:
                    check(terminal)
                    passed += 1
                    print(f"ok   {name}")
        except Unavailable as reason:
            print(f"skipped: {reason}")
            return SKIPPED
        except FAILURES as failure:
            failed += 1
            print(f"FAIL {checks[passed][0]}: {failure}")
            skipped = len(checks) - passed - failed
            if skipped:
                print(f"     ({skipped} later steps not run)")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
