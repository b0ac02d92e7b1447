#!/usr/bin/env python3
"""Runs the four screen commands in a real 80x25 terminal and checks the
screen and the cursor each one leaves behind, then checks that they write
nothing where the terminal type gives them no way to do their work.

The same checks run in each kind of terminal: a tmux pane, or xterm.js
headless fed from a pty; a kind that cannot run here (xterm.js without node
or its packages) is reported as skipped.

Usage: screen_commands_test.py {tmux|xterm.js} LIBEXEC_DIR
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
from terminals import (COLUMNS, KINDS, ROWS, SKIPPED, Unavailable,
                       describe_styled, open_terminal)
from tmux_terminal import POLL_LIMIT_S, Failure, title_line, wait_until
import xterm_terminal

COMMANDS = ("kor_scrn", "home", "clrcmd", "cls")

# Terminal types of our own, compiled with tic into a scratch database.
#
# One that can address the cursor but has no home string, and one that can
# erase to the end of the screen but has no clear string: the commands put
# together the top-left corner and the blank screen from what there is. The
# second also asks for padding, which must not reach the screen as text.
NO_HOME_TERM = "korvale-no-home"
NO_CLEAR_TERM = "korvale-no-clear"
# A terminal that can move the cursor down and blank a row, but can neither
# save the cursor nor address it: clrcmd could not come back, so it writes
# nothing, while home still writes the terminal's home string. It cannot
# reset attributes either (no sgr0), and kor_scrn still clears the screen.
RELATIVE_ONLY_TERM = "korvale-relative-only"
ENTRIES = {
    NO_HOME_TERM: "cursor addressing but no home,\n"
                  "\tcols#80, lines#25,\n"
                  "\tcr=\\r, cud1=\\E[B, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, ed=\\E[J,"
                  " clear=\\E[H\\E[J, sgr0=\\E[m,\n",
    NO_CLEAR_TERM: "erase below but no clear,\n"
                   "\txon, cols#80, lines#25,\n"
                   "\tcr=\\r, cud=\\E[%p1%dB, hpa=\\E[%i%p1%dG, sc=\\E7, rc=\\E8,"
                   " cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, home=\\E[H, ed=\\E[J$<50>,"
                   " sgr0=\\E[m,\n",
    RELATIVE_ONLY_TERM: "cursor moves but no addressing,\n"
                        "\tcols#80, lines#25,\n"
                        "\tcr=\\r, cud1=\\E[B, cud=\\E[%p1%dB, el=\\E[K,"
                        " home=\\E[H, clear=\\E[H\\E[J,\n",
}

# Terminal types the pane cases run under in each kind of terminal: its own,
# which can save and restore the cursor, one that cannot but has absolute
# cursor addressing, and our own without home or clear.
PANE_TERMS = {"tmux": ("tmux-256color", "ansi", NO_HOME_TERM, NO_CLEAR_TERM),
              "xterm.js": ("xterm-256color", "ansi", NO_HOME_TERM, NO_CLEAR_TERM)}
FAILURES = (Failure, xterm_terminal.Failure, subprocess.TimeoutExpired, OSError)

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


def fill_bytes(cursor, attributes):
    """Control strings that draw FILLED in the default attributes, leave the
    cursor at `cursor` and then set `attributes`."""
    parts = ["\x1b[m\x1b[H\x1b[2J"]
    parts += [f"\x1b[{row + 1};1H{text}" for row, text in enumerate(FILLED)]
    column, row = cursor
    parts.append(f"\x1b[{row + 1};{column + 1}H{attributes}")
    return "".join(parts).encode()


@dataclass
class PaneCase:
    name: str
    command: str
    tty_mode: str  # the stty settings the command runs under
    cursor_before: tuple
    rows_after: list
    cursor_after: tuple
    attributes_before: str = ""  # an SGR string written after drawing the screen
    then_writes: str = ""  # text written after the command, in the attributes it left


PANE_CASES = [
    PaneCase("kor_scrn leaves a blank screen, cursor top-left",
             "kor_scrn", "sane", (33, 12), BLANK, (0, 0)),
    # What ran before left a blue background on.
    PaneCase("kor_scrn after a blue background: blank in the default colours",
             "kor_scrn", "sane", (33, 12), BLANK, (0, 0), "\x1b[44m"),
    # tmux shows no colour of blank cells at the end of a row, but it does of
    # the text that follows, and of the blanks before text on the same row:
    # cleared before the reset, they would still be blue.
    PaneCase("kor_scrn after a blue background: what follows is in the default colours",
             "kor_scrn", "sane", (33, 12), ["written after"] + BLANK[1:],
             (len("written after"), 0), "\x1b[44m", "written after"),
    PaneCase("kor_scrn after a blue background: the blanks before later text are"
             " in the default colours",
             "kor_scrn", "sane", (33, 12),
             BLANK[:12] + [" " * 33 + "written after"] + BLANK[13:],
             (33 + len("written after"), 12), "\x1b[44m", "\x1b[13;34Hwritten after"),
    PaneCase("home moves the cursor top-left and changes no cell",
             "home", "sane", (33, 12), FILLED, (0, 0)),
    PaneCase("clrcmd blanks rows 22 to 24 and keeps the cursor, cooked tty",
             "clrcmd", "sane", AFTER_BEARING, WITHOUT_PROMPT_ROWS, AFTER_BEARING),
    PaneCase("clrcmd blanks rows 22 to 24 and keeps the cursor, raw tty",
             "clrcmd", "raw -echo", AFTER_BEARING, WITHOUT_PROMPT_ROWS, AFTER_BEARING),
    # A tty that turns a carriage return into a line feed.
    PaneCase("clrcmd blanks rows 22 to 24 and keeps the cursor, tty with ocrnl",
             "clrcmd", "sane ocrnl", AFTER_BEARING, WITHOUT_PROMPT_ROWS, AFTER_BEARING),
    PaneCase("cls clears the screen, cursor top-left",
             "cls", "sane", (33, 12), BLANK, (0, 0)),
]

# Without a usable terminal description every command writes nothing.
NO_TERMINAL_CASES = [None, "no-such-terminal", "dumb"]

RELATIVE_ONLY_OUTPUT = {"clrcmd": b"", "home": b"\x1b[H", "kor_scrn": b"\x1b[H\x1b[J",
                        "cls": b"\x1b[H\x1b[J"}


def wait_for_title(terminal, title):
    wait_until(lambda: terminal.title() == title, f"the window title '{title}'")


def expect(terminal, stage, rows, cursor):
    # The terminal reports rows without their trailing blanks.
    problems = [f"row {n + 1}: expected {want!r}, found {got!r}"
                for n, (want, got) in enumerate(zip(rows, terminal.rows()))
                if want.rstrip() != got]
    found_cursor = terminal.cursor()
    if found_cursor != cursor:
        problems.append(f"cursor (column, row from 0): expected {cursor}, "
                        f"found {found_cursor}")
    # No screen command sets attributes; kor_scrn resets them.
    styled = terminal.styled_cells()
    if styled:
        problems.append(describe_styled(styled))
    if problems:
        raise Failure(f"{stage}:\n    " + "\n    ".join(problems))


def compile_entries(workdir):
    """Our own terminal types, compiled into a database in `workdir`: the
    value for TERMINFO."""
    source = os.path.join(workdir, "entries.terminfo")
    with open(source, "w") as out:
        out.write("".join(f"{name}|{entry}" for name, entry in ENTRIES.items()))
    database = os.path.join(workdir, "terminfo")
    subprocess.run(["tic", "-x", "-o", database, source], check=True,
                   capture_output=True, timeout=POLL_LIMIT_S)
    return database


def pane_script(workdir, libexec, case, term):
    """A shell script that draws the screen, waits for the go file, runs the
    command and then marks the window done through its title; the title
    changes only after the terminal has taken in everything before it. The
    shell then stays, so that nothing else reaches the screen."""
    database = ""
    if term in ENTRIES:
        database = f"export TERMINFO={shlex.quote(compile_entries(workdir))}"
    fill = os.path.join(workdir, "fill")
    with open(fill, "wb") as out:
        out.write(fill_bytes(case.cursor_before, case.attributes_before))
    script = os.path.join(workdir, "pane.sh")
    go = os.path.join(workdir, "go")
    command = os.path.join(libexec, case.command)
    with open(script, "w") as out:
        out.write(f"""stty {case.tty_mode}
{database}
cat {shlex.quote(fill)}
{title_line('ready')}
while [ ! -e {shlex.quote(go)} ]; do sleep 0.01; done
{shlex.quote(command)}
printf '%s' {shlex.quote(case.then_writes)}
{title_line('done')}
exec sleep 600
""")
    return script, go


def run_pane_case(kind, term, libexec, case):
    with tempfile.TemporaryDirectory(prefix="korvale-commands-") as workdir:
        script, go = pane_script(workdir, libexec, case, term)
        with open_terminal(kind, workdir, ["sh", script], term=term) as terminal:
            wait_for_title(terminal, "ready")
            expect(terminal, "before the command", FILLED, case.cursor_before)
            open(go, "w").close()
            wait_for_title(terminal, "done")
            expect(terminal, "after the command", case.rows_after, case.cursor_after)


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
    env = dict(os.environ, TERM=RELATIVE_ONLY_TERM, TERMINFO=compile_entries(workdir))
    for command, expected in RELATIVE_ONLY_OUTPUT.items():
        output = run_command(libexec, command, env)
        if output != expected:
            raise Failure(f"{command}: wrote {output!r}, expected {expected!r}")


def check(name, run, results):
    try:
        run()
    except FAILURES as error:
        print(f"FAIL {name}\n  {error}")
        results.append(False)
    else:
        print(f"ok   {name}")
        results.append(True)


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(__doc__)
    kind, libexec = sys.argv[1], os.path.abspath(sys.argv[2])
    missing = [c for c in COMMANDS
               if not os.access(os.path.join(libexec, c), os.X_OK)]
    if missing:
        sys.exit(f"not built in {libexec}: {', '.join(missing)}")

    results = []
    try:
        for term in PANE_TERMS[kind]:
            for case in PANE_CASES:
                check(f"{case.name} (in {kind}, TERM={term})",
                      lambda: run_pane_case(kind, term, libexec, case), results)
    except Unavailable as reason:
        print(f"skipped: {reason}")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="korvale-commands-") as workdir:
        check("a terminal without cursor save, cursor address or sgr0: clrcmd writes"
              " nothing, the others do their work",
              lambda: run_relative_only_case(libexec, workdir), results)
    for term in NO_TERMINAL_CASES:
        name = f"nothing written with TERM={term or '(unset)'}"
        check(name, lambda: run_no_terminal_case(libexec, term), results)

    failed = results.count(False)
    print(f"{results.count(True)} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
