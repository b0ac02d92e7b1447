#!/usr/bin/env python3
"""Runs the four screen commands in a real 80x25 terminal, a tmux pane, and
checks the screen and the cursor each one leaves behind.

Usage: screen_commands_test.py LIBEXEC_DIR
"""

import os
import shlex
import subprocess
import sys
import tempfile
from dataclasses import dataclass

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "support"))
from tmux_terminal import (COLUMNS, POLL_LIMIT_S, ROWS, Failure, TmuxServer,
                           title_line, wait_until)

COMMANDS = ("kor_scrn", "home", "clrcmd", "cls")

# Terminal types the pane cases run under: one that can save and restore the
# cursor, and one that cannot but has absolute cursor addressing.
PANE_TERMS = ("tmux-256color", "ansi")

# clrcmd runs with the cursor right after the bearing line on row 21. Below
# it stand a prompt with an answer that filled row 22 and wrapped onto row
# 23, and an old tail on row 24; all three rows must go, row 25 must stay.
BEARING_ROW, BEARING = 20, " Bearing deg =      0.00"
AFTER_BEARING = (len(BEARING), BEARING_ROW)
ROWS_CLRCMD_BLANKS = range(BEARING_ROW + 1, ROWS - 1)


def filled_rows():
    rows = []
    for row in range(ROWS):
        text = f"row {row + 1:02d} " + "abcdefghijklmnopqrstuvwxyz" * 3
        rows.append(text[:COLUMNS])
    rows[BEARING_ROW] = BEARING
    answer = "Enter FROM Latitude <ddmmss.s>: " + "9876543210" * 10
    rows[BEARING_ROW + 1] = answer[:COLUMNS]
    rows[BEARING_ROW + 2] = answer[COLUMNS:]
    # A full bottom row would leave the terminal waiting to wrap.
    rows[-1] = rows[-1][:COLUMNS - 1]
    return rows


FILLED = filled_rows()
BLANK = [""] * ROWS
WITHOUT_PROMPT_ROWS = ["" if row in ROWS_CLRCMD_BLANKS else text
                       for row, text in enumerate(FILLED)]


def fill_bytes(cursor):
    """Control strings that draw FILLED and leave the cursor at `cursor`."""
    parts = ["\x1b[H\x1b[2J"]
    parts += [f"\x1b[{row + 1};1H{text}" for row, text in enumerate(FILLED)]
    column, row = cursor
    parts.append(f"\x1b[{row + 1};{column + 1}H")
    return "".join(parts).encode()


@dataclass
class PaneCase:
    name: str
    command: str
    tty_mode: str  # the stty settings the command runs under
    cursor_before: tuple
    rows_after: list
    cursor_after: tuple


PANE_CASES = [
    PaneCase("kor_scrn leaves a blank screen, cursor top-left",
             "kor_scrn", "sane", (33, 12), BLANK, (0, 0)),
    PaneCase("home moves the cursor top-left and changes no cell",
             "home", "sane", (33, 12), FILLED, (0, 0)),
    PaneCase("clrcmd blanks rows 22 to 24 and keeps the cursor, cooked tty",
             "clrcmd", "sane", AFTER_BEARING, WITHOUT_PROMPT_ROWS, AFTER_BEARING),
    PaneCase("clrcmd blanks rows 22 to 24 and keeps the cursor, raw tty",
             "clrcmd", "raw -echo", AFTER_BEARING, WITHOUT_PROMPT_ROWS, AFTER_BEARING),
    PaneCase("cls clears the screen, cursor top-left",
             "cls", "sane", (33, 12), BLANK, (0, 0)),
]

# Without a usable terminal description every command writes nothing.
NO_TERMINAL_CASES = [None, "no-such-terminal", "dumb"]

# A terminal that can move the cursor down and blank a row, but can neither
# save the cursor nor address it: clrcmd could not come back, so it writes
# nothing, while home still writes the terminal's home string.
RELATIVE_ONLY_TERM = "korvale-relative-only"
RELATIVE_ONLY_ENTRY = (f"{RELATIVE_ONLY_TERM}|cursor moves but no addressing,\n"
                       "\tcols#80, lines#25,\n"
                       "\tcr=\\r, cud1=\\E[B, cud=\\E[%p1%dB, el=\\E[K,"
                       " home=\\E[H, clear=\\E[H\\E[J,\n")
RELATIVE_ONLY_OUTPUT = {"clrcmd": b"", "home": b"\x1b[H"}


def wait_for_title(pane, title):
    wait_until(lambda: pane.title() == title, f"the pane title '{title}'")


def expect(pane, stage, rows, cursor):
    # The pane reports rows without their trailing blanks.
    problems = [f"row {n + 1}: expected {want!r}, found {got!r}"
                for n, (want, got) in enumerate(zip(rows, pane.rows()))
                if want.rstrip() != got]
    found_cursor = pane.cursor()
    if found_cursor != cursor:
        problems.append(f"cursor (column, row from 0): expected {cursor}, "
                        f"found {found_cursor}")
    if problems:
        raise Failure(f"{stage}:\n    " + "\n    ".join(problems))


def pane_script(workdir, libexec, case, index):
    """A shell script that draws the screen, waits for the go signal, runs
    the command and then marks the pane done through its title; the title
    changes only after the terminal has taken in everything before it."""
    fill = os.path.join(workdir, f"fill-{index}")
    with open(fill, "wb") as out:
        out.write(fill_bytes(case.cursor_before))
    script = os.path.join(workdir, f"pane-{index}.sh")
    command = os.path.join(libexec, case.command)
    with open(script, "w") as out:
        out.write(f"""stty {case.tty_mode}
cat {shlex.quote(fill)}
{title_line('ready')}
tmux wait-for go-{index}
{shlex.quote(command)}
{title_line('done')}
exec tmux wait-for never-{index}
""")
    return script


def run_pane_case(tmux, workdir, libexec, case, index):
    pane = tmux.new_pane(f"case-{index}",
                         "sh", pane_script(workdir, libexec, case, index))
    wait_for_title(pane, "ready")
    expect(pane, "before the command", FILLED, case.cursor_before)
    tmux.run("wait-for", "-S", f"go-{index}")
    wait_for_title(pane, "done")
    expect(pane, "after the command", case.rows_after, case.cursor_after)


def run_command(libexec, command, env):
    result = subprocess.run([os.path.join(libexec, command)], env=env,
                            capture_output=True, timeout=POLL_LIMIT_S)
    if result.returncode != 0 or result.stderr:
        raise Failure(f"{command}: exit {result.returncode}, stderr {result.stderr!r}")
    return result.stdout


def run_no_terminal_case(libexec, term):
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    if term is not None:
        env["TERM"] = term
    for command in COMMANDS:
        output = run_command(libexec, command, env)
        if output:
            raise Failure(f"{command}: wrote {output!r}")


def run_relative_only_case(libexec, workdir):
    source = os.path.join(workdir, "relative-only.terminfo")
    with open(source, "w") as out:
        out.write(RELATIVE_ONLY_ENTRY)
    database = os.path.join(workdir, "terminfo")
    subprocess.run(["tic", "-x", "-o", database, source], check=True,
                   capture_output=True, timeout=POLL_LIMIT_S)
    env = dict(os.environ, TERM=RELATIVE_ONLY_TERM, TERMINFO=database)
    for command, expected in RELATIVE_ONLY_OUTPUT.items():
        output = run_command(libexec, command, env)
        if output != expected:
            raise Failure(f"{command}: wrote {output!r}, expected {expected!r}")


def check(name, run, results):
    try:
        run()
    except (Failure, subprocess.TimeoutExpired, OSError) as error:
        print(f"FAIL {name}\n  {error}")
        results.append(False)
    else:
        print(f"ok   {name}")
        results.append(True)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: screen_commands_test.py LIBEXEC_DIR")
    libexec = os.path.abspath(sys.argv[1])
    missing = [c for c in COMMANDS
               if not os.access(os.path.join(libexec, c), os.X_OK)]
    if missing:
        sys.exit(f"not built in {libexec}: {', '.join(missing)}")

    results = []
    with tempfile.TemporaryDirectory() as workdir:
        for term in PANE_TERMS:
            # A server of its own for each type: the last one's socket stays.
            serverdir = os.path.join(workdir, term)
            os.mkdir(serverdir)
            with TmuxServer(serverdir, term) as tmux:
                for index, case in enumerate(PANE_CASES):
                    check(f"{case.name} (TERM={term})", lambda: run_pane_case(
                        tmux, serverdir, libexec, case, index), results)
        check("clrcmd writes nothing on a terminal without cursor save or address",
              lambda: run_relative_only_case(libexec, workdir), results)
    for term in NO_TERMINAL_CASES:
        name = f"nothing written with TERM={term or '(unset)'}"
        check(name, lambda: run_no_terminal_case(libexec, term), results)

    failed = results.count(False)
    print(f"{results.count(True)} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
