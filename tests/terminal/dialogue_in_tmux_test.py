#!/usr/bin/env python3
"""Runs KORVALE with its real screen commands in a real terminal, a tmux pane
of 80 columns and 25 rows, types a whole dialogue and checks all 25 rows and
the cursor each time the program waits for an answer.

Usage: dialogue_in_tmux_test.py KORVALE_EXECUTABLE
"""

import os
import shlex
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # keep the source tree clean
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, ROWS,
                            ZERO_FIGURES, describe_difference, expected_rows,
                            prompt_cursor)

POLL_LIMIT_S = 10.0
POLL_STEP_S = 0.02
TARGET = "korvale"
# A terminfo entry every Debian system has; the screen commands look it up.
PANE_TERM = "screen"
# tmux's own notice in a pane whose program has ended.
DEAD_PANE_NOTICE = "Pane is dead"


class Failure(Exception):
    pass


class Pane:
    """One tmux server on a private socket, with KORVALE in its only pane.
    Output to the pane is also copied to a log, so that a step can wait
    until the program has answered before the screen is compared."""

    def __init__(self, directory):
        self.socket = f"korvale-dialogue-{os.getpid()}"
        # Where tmux puts a socket named with -L.
        self.socket_path = os.path.join(os.environ.get("TMUX_TMPDIR", "/tmp"),
                                        f"tmux-{os.getuid()}", self.socket)
        self.directory = directory
        self.log = os.path.join(directory, "pane-output")
        self.status_file = os.path.join(directory, "exit-status")
        # Without COMSPEC the program runs its commands through the shell.
        self.environment = {name: value for name, value in os.environ.items()
                            if name not in ("COMSPEC", "TMUX", "TMUX_PANE")}

    def start(self, korvale):
        config = os.path.join(self.directory, "tmux.conf")
        with open(config, "w") as file:
            file.write(f"set -g default-terminal {PANE_TERM}\n"
                       "set -g default-shell /bin/sh\n"
                       "set -g remain-on-exit on\n")
        # tmux does not always collect the status of a program that has
        # ended, so the shell that runs it writes the status to a file.
        command = f"{shlex.quote(korvale)}; echo $? > {shlex.quote(self.status_file)}"
        # window-size goes after the session: in the start-up file it stops
        # the server.
        self.tmux("-f", config, "new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS),
                  "-s", TARGET, command, ";", "set", "-g", "window-size", "manual")

    def tmux(self, *arguments):
        finished = subprocess.run(["tmux", "-L", self.socket, *arguments],
                                  capture_output=True, text=True, env=self.environment)
        if finished.returncode != 0:
            raise Failure(f"tmux {' '.join(arguments)}: {finished.stderr.strip()}")
        return finished.stdout

    def kill(self):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"],
                       capture_output=True, env=self.environment)
        # The server leaves its socket file behind.
        try:
            os.remove(self.socket_path)
        except FileNotFoundError:
            pass

    def rows(self):
        lines = self.tmux("capture-pane", "-p", "-t", TARGET).split("\n")[:ROWS]
        lines += [""] * (ROWS - len(lines))
        return [line.rstrip() for line in lines]

    def cursor(self):
        x, y = self.tmux("display", "-p", "-t", TARGET, "#{cursor_x},#{cursor_y}").split(",")
        return (int(x), int(y))

    def size(self):
        return self.tmux("display", "-p", "-t", TARGET, "#{pane_width}x#{pane_height}").strip()

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        try:
            with open(self.status_file) as file:
                text = file.read()
        except FileNotFoundError:
            return None
        return int(text) if text.endswith("\n") else None

    def start_log(self):
        self.tmux("pipe-pane", "-t", TARGET, "cat >> " + shlex.quote(self.log))

    def logged(self):
        try:
            with open(self.log, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return b""

    def type_line(self, answer):
        if answer:
            self.tmux("send-keys", "-t", TARGET, "-l", answer)
        self.tmux("send-keys", "-t", TARGET, "Enter")


def poll(condition, what):
    """Calls `condition` until it gives something other than None."""
    deadline = time.monotonic() + POLL_LIMIT_S
    while True:
        result = condition()
        if result is not None:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"waited {POLL_LIMIT_S:.0f} s for {what}")
        time.sleep(POLL_STEP_S)


def wait_for_screen(pane, expected, cursor):
    def settled():
        rows, at = pane.rows(), pane.cursor()
        return True if rows == expected and at == cursor else None
    try:
        poll(settled, "the expected screen")
    except Failure:
        rows, at = pane.rows(), pane.cursor()
        detail = describe_difference(expected, rows)
        if at != cursor:
            detail += f"\n    cursor {at}, expected {cursor}"
        raise Failure("screen differs:\n" + detail) from None


def answer_and_wait(pane, answer, prompt):
    """Types `answer` and waits until the program has written `prompt` again."""
    start = len(pane.logged())
    pane.type_line(answer)
    poll(lambda: True if prompt.encode() in pane.logged()[start:] else None,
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


def check_start_up(pane):
    if pane.size() != f"{COLUMNS}x{ROWS}":
        raise Failure(f"pane is {pane.size()}")
    wait_for_screen(pane, expected_rows(), prompt_cursor(MENU_PROMPT))


def check_step(pane, step):
    answer_and_wait(pane, step.answer, step.prompt)
    wait_for_screen(pane, expected_rows(step.positions, step.figures, step.prompt),
                    prompt_cursor(step.prompt))


def check_quit(pane):
    pane.type_line("q")
    status = poll(pane.exit_status, "the program to end")
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")

    def left_on_screen():
        return [row for row in pane.rows() if row and not row.startswith(DEAD_PANE_NOTICE)]
    try:
        poll(lambda: True if not left_on_screen() else None, "a cleared screen")
    except Failure:
        raise Failure(f"screen not cleared: {left_on_screen()}") from None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    korvale = sys.argv[1]
    checks = [("start-up screen", check_start_up)]
    checks += [(step.name, lambda pane, step=step: check_step(pane, step))
               for step in dialogue_steps()]
    checks.append(("q clears the screen, exit status 0", check_quit))
    passed = failed = 0
    with tempfile.TemporaryDirectory(prefix="korvale-tmux-") as directory:
        pane = Pane(directory)
        try:
            pane.start(korvale)
            for index, (name, check) in enumerate(checks):
                check(pane)
                passed += 1
                print(f"ok   {name}")
                if index == 0:
                    pane.start_log()
        except (Failure, OSError, ValueError) as failure:
            failed += 1
            print(f"FAIL {checks[passed][0]}: {failure}")
            skipped = len(checks) - passed - failed
            if skipped:
                print(f"     ({skipped} later steps not run)")
        finally:
            pane.kill()
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
