#!/usr/bin/env python3
"""Runs KORVALE with its real screen commands in a real terminal, a tmux pane
of 80 columns and 25 rows, types a whole dialogue and checks all 25 rows and
the cursor each time the program waits for an answer. The dialogue runs once
for each terminal type the screen commands must serve alike.

Usage: dialogue_in_tmux_test.py KORVALE_EXECUTABLE
"""

import os
import shlex
import sys
import tempfile
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, ROWS,
                            ZERO_FIGURES, describe_difference, expected_rows,
                            prompt_cursor)
from tmux_terminal import Failure, TmuxServer, wait_until

TARGET = "korvale"
# Terminfo entries every Debian system has; the screen commands look them up.
# "screen" can save and restore the cursor; "ansi" cannot, but can address it.
PANE_TERMS = ("screen", "ansi")
PANE_SETTINGS = ("set -g default-shell /bin/sh", "set -g remain-on-exit on")
# tmux's own notice in a pane whose program has ended.
DEAD_PANE_NOTICE = "Pane is dead"


class Program:
    """KORVALE in the only pane of the server. Output to the pane is also
    copied to a log, so that a step can wait until the program has answered
    before the screen is compared."""

    def __init__(self, tmux, directory, korvale):
        self.log = os.path.join(directory, "pane-output")
        self.status_file = os.path.join(directory, "exit-status")
        # tmux does not always collect the status of a program that has
        # ended, so the shell that runs it writes the status to a file.
        command = f"{shlex.quote(korvale)}; echo $? > {shlex.quote(self.status_file)}"
        self.pane = tmux.new_pane(TARGET, command)

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.status_file) as file:
                text = file.read()
        except FileNotFoundError:
            return None
        return int(text) if text.endswith("\n") else None

    def start_log(self):
        self.pane.run("pipe-pane", "cat >> " + shlex.quote(self.log))

    def logged(self):
        try:
            with open(self.log, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return b""

    def type_line(self, answer):
        if answer:
            self.pane.send_keys("-l", answer)
        self.pane.send_keys("Enter")


def wait_for_screen(pane, expected, cursor):
    try:
        wait_until(lambda: pane.rows() == expected and pane.cursor() == cursor,
                   "the expected screen")
    except Failure:
        rows, at = pane.rows(), pane.cursor()
        detail = describe_difference(expected, rows)
        if at != cursor:
            detail += f"\n    cursor {at}, expected {cursor}"
        raise Failure("screen differs:\n" + detail) from None


def answer_and_wait(program, answer, prompt):
    """Types `answer` and waits until the program has written `prompt` again."""
    start = len(program.logged())
    program.type_line(answer)
    wait_until(lambda: prompt.encode() in program.logged()[start:],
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
        Step("ignored menu answer wrapping onto rows 23 and 24 leaves nothing there",
             "x" + "0123456789" * 10, MENU_PROMPT),
        Step("choose 1", "1", FIELDS[1].prompt),
        Step("FROM lat 450000.0 accepted", "450000.0", MENU_PROMPT, lat),
        Step("choose 2", "2", FIELDS[2].prompt, lat),
        Step("FROM lng 1000000.0 accepted, menu prompt alone on row 22",
             "1000000.0", MENU_PROMPT, lng),
        Step("choose 3", "3", FIELDS[3].prompt, lng),
        Step("rejected 402660.0 asks again, answer gone", "402660.0", FIELDS[3].prompt, lng),
        Step("rejected answer wrapping onto row 23 asks again, no tail left",
             "402660000" + "9" * 50, FIELDS[3].prompt, lng),
        Step("empty answer goes back to the menu", "", MENU_PROMPT, lng),
        Step("choose 3 again", "3", FIELDS[3].prompt, lng),
        Step("TO lat 460000.0 accepted, figures still zero", "460000.0", MENU_PROMPT, to_lat),
        Step("choose 4", "4", FIELDS[4].prompt, to_lat),
        Step("TO lng 0990000.0 accepted, figures of example 8",
             "0990000.0", MENU_PROMPT, p, example.figures),
    ]


def check_start_up(program):
    if program.pane.size() != f"{COLUMNS}x{ROWS}":
        raise Failure(f"pane is {program.pane.size()}")
    wait_for_screen(program.pane, expected_rows(), prompt_cursor(MENU_PROMPT))


def check_step(program, step):
    answer_and_wait(program, step.answer, step.prompt)
    wait_for_screen(program.pane,
                    expected_rows(step.positions, step.figures, step.prompt),
                    prompt_cursor(step.prompt))


def check_quit(program):
    program.type_line("q")
    wait_until(lambda: program.exit_status() is not None, "the program to end")
    status = program.exit_status()
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")

    def left_on_screen():
        return [row for row in program.pane.rows()
                if row and not row.startswith(DEAD_PANE_NOTICE)]
    try:
        wait_until(lambda: not left_on_screen(), "a cleared screen")
    except Failure:
        raise Failure(f"screen not cleared: {left_on_screen()}") from None


def run_dialogue_in(directory, korvale, term, checks):
    """Runs all checks in order on a pane of type `term`; gives the number
    passed and failed. A failure skips the later checks, which build on it."""
    passed = failed = 0
    try:
        # Without COMSPEC the program runs its commands through the shell.
        with TmuxServer(directory, term, PANE_SETTINGS, unset=("COMSPEC",)) as tmux:
            program = Program(tmux, directory, korvale)
            for index, (name, check) in enumerate(checks):
                check(program)
                passed += 1
                print(f"ok   {name} (TERM={term})")
                if index == 0:
                    program.start_log()
    except (Failure, OSError, ValueError) as failure:
        failed += 1
        print(f"FAIL {checks[passed][0]} (TERM={term}): {failure}")
        skipped = len(checks) - passed - failed
        if skipped:
            print(f"     ({skipped} later steps not run)")
    return passed, failed


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    korvale = sys.argv[1]
    checks = [("start-up screen", check_start_up)]
    checks += [(step.name, lambda program, step=step: check_step(program, step))
               for step in dialogue_steps()]
    checks.append(("q clears the screen, exit status 0", check_quit))
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="korvale-tmux-") as directory:
        for term in PANE_TERMS:
            # A directory of its own for each server: the last one's socket stays.
            term_directory = os.path.join(directory, term)
            os.mkdir(term_directory)
            term_passed, term_failed = run_dialogue_in(term_directory, korvale, term, checks)
            passed += term_passed
            failed += term_failed
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
