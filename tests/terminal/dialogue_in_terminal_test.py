#!/usr/bin/env python3
"""Runs KORVALE with its real screen commands in a real terminal of 80
columns and 25 rows, after a program that left a blue background on, types
a whole dialogue and checks all 25 rows, the cursor and the character
attributes of every cell (the terminal's defaults) each time the program
waits for an answer, and the cleared screen after q. Then, in windows too
small for the screen (80x24, 78x25), checks that the program writes only
its one line about the size until the window is enlarged, and that q there
quits with status 0; that the size is that of standard output, whatever
standard input and error are; and that a terminal reporting 0x0 gets the
screen at once. Last, the window shrinks mid-session, once in height and
once in width, and grows back: one Enter must bring back the whole screen
as the session stands. Then the program is stopped and continued at the
menu and at a field prompt with part of an answer typed, by the suspend key
under a shell with job control that writes other lines and runs fg, and by
SIGSTOP and SIGCONT with other lines written meanwhile: with no key pressed
the whole screen must come back, and the dialogue go on.

The same checks run in each kind of terminal: a tmux pane, or xterm.js
headless fed from a pty; a kind that cannot run here (xterm.js without node
or its packages) is reported as skipped.

Usage: dialogue_in_terminal_test.py {tmux|xterm.js} KORVALE_EXECUTABLE
"""

import os
import shlex
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, PROMPT_ROW, ROWS,
                            TITLE_1, ZERO_FIGURES, describe_difference, expected_rows,
                            prompt_cursor, window_too_small)
from terminals import KINDS, SKIPPED, Unavailable, describe_styled, open_terminal
from tmux_terminal import Failure, wait_until
import xterm_terminal

# tmux's own notice in a pane whose program has ended.
DEAD_PANE_NOTICE = "Pane is dead"
FAILURES = (Failure, xterm_terminal.Failure, OSError, ValueError)


def wait_for_screen(terminal, expected, cursor):
    """Waits for the rows `expected`, the cursor at `cursor` and every cell in
    the terminal's default attributes: the program never sets any."""
    try:
        wait_until(lambda: terminal.rows() == expected and terminal.cursor() == cursor
                   and not terminal.styled_cells(), "the expected screen")
    except Failure:
        rows, at, styled = terminal.rows(), terminal.cursor(), terminal.styled_cells()
        detail = describe_difference(expected, rows)
        if at != cursor:
            detail += f"\n    cursor {at}, expected {cursor}"
        if styled:
            detail += "\n    " + describe_styled(styled)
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


def check_start_up(terminal):
    if terminal.size() != (COLUMNS, ROWS):
        raise Failure(f"terminal is {terminal.size()}")
    wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))


def check_step(terminal, step):
    answer_and_wait(terminal, step.answer, step.prompt)
    wait_for_screen(terminal,
                    expected_rows(step.positions, step.figures, step.prompt),
                    prompt_cursor(step.prompt))


def program_ends_with_0(terminal):
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    status = terminal.exit_status()
    if status != 0:
        raise Failure(f"exit status {status}, expected 0")


def left_on_screen(terminal):
    """The rows still written, and the cells out of the default attributes."""
    rows = terminal.rows()
    notice = [number for number, row in enumerate(rows) if row.startswith(DEAD_PANE_NOTICE)]
    return ([row for row in rows if row and not row.startswith(DEAD_PANE_NOTICE)],
            {cell: text for cell, text in terminal.styled_cells().items()
             if cell[1] not in notice})


def check_quit(terminal):
    terminal.type_line("q")
    program_ends_with_0(terminal)
    try:
        wait_until(lambda: left_on_screen(terminal) == ([], {}), "a cleared screen")
    except Failure:
        rows, styled = left_on_screen(terminal)
        raise Failure(f"screen not cleared: {rows}"
                      + ("; " + describe_styled(styled) if styled else "")) from None


def size_message_rows(size, times, rows):
    """The screen after the message about `size` was written `times` times,
    an Enter after each but the last: the message on rows 1, 3, ..."""
    message = window_too_small(*size).rstrip()
    shown = [""] * rows
    for time in range(times):
        shown[2 * time] = message
    return shown


def check_size_message(size):
    """Nothing but the one line, without a single control string: no screen
    command has run, so nothing was cleared."""
    def check(terminal):
        columns, rows = size
        if terminal.size() != size:
            raise Failure(f"terminal is {terminal.size()}, expected {size}")
        message = window_too_small(columns, rows)
        wait_for_screen(terminal, size_message_rows(size, 1, rows), (len(message), 0))
        try:
            wait_until(lambda: terminal.output() == b"\r" + message.encode(), "the output")
        except Failure:
            raise Failure(f"the program wrote {terminal.output()!r}") from None
    return check


def check_enter_checks_again(size):
    def check(terminal):
        columns, rows = size
        message = window_too_small(columns, rows)
        answer_and_wait(terminal, "", message)
        wait_for_screen(terminal, size_message_rows(size, 2, rows), (len(message), 2))
    return check


def check_enlarged_window(terminal, positions=None, prompt=MENU_PROMPT):
    terminal.resize(COLUMNS, ROWS)
    terminal.type_line("")
    wait_for_screen(terminal, expected_rows(positions, prompt=prompt), prompt_cursor(prompt))


def check_answer_in_shrunk_window(size, answer):
    """The window shrinks while the program waits and the answer is typed
    there: the cycle it starts clears what the window made of the screen
    and writes the line about the size alone at the top, wrapped where the
    window is narrower than the line."""
    def check(terminal):
        columns, rows = size
        terminal.resize(*size)
        message = window_too_small(*size)
        terminal.type_line(answer)
        shown = [message[at:at + columns].rstrip() for at in range(0, len(message), columns)]
        shown += [""] * (rows - len(shown))
        wait_for_screen(terminal, shown, (len(message) % columns, len(message) // columns))
    return check


def check_shrunk_and_grown_back(size, step):
    """The window shrinks and grows back while the program waits, which
    leaves the terminal without its bottom rows or with rows wrapped anew;
    the Enter of the next answer brings back the whole screen."""
    def check(terminal):
        terminal.resize(*size)
        terminal.resize(COLUMNS, ROWS)
        check_step(terminal, step)
    return check


def resized_mid_session(size):
    """FROM latitude entered at 80x25; at the menu the window shrinks to
    `size` and 2 is chosen there; grown back, one Enter gives the whole
    screen with the FROM longitude prompt; shrunk and grown back at that
    prompt, the answer gives the whole screen with both coordinates."""
    p = next(e for e in EXAMPLES if e.number == 8).positions()
    lat, lng = {1: p[1]}, {1: p[1], 2: p[2]}
    shown = "x".join(map(str, size))
    return [
        ("start-up screen", check_start_up),
        ("choose 1", lambda terminal: check_step(terminal, Step("", "1", FIELDS[1].prompt))),
        ("FROM lat 450000.0 accepted",
         lambda terminal: check_step(terminal, Step("", "450000.0", MENU_PROMPT, lat))),
        (f"shrunk to {shown}, 2 chosen there: the screen cleared, the line about the size",
         check_answer_in_shrunk_window(size, "2")),
        ("grown back to 80x25, Enter: the whole screen and the FROM lng prompt",
         lambda terminal: check_enlarged_window(terminal, lat, FIELDS[2].prompt)),
        (f"shrunk to {shown} and grown back at the prompt, the answer 1000000.0: "
         "the whole screen", check_shrunk_and_grown_back(
             size, Step("", "1000000.0", MENU_PROMPT, lng))),
        ("q clears the screen, exit status 0", check_quit),
    ]


# What a shell writes while the program is stopped: more lines than the
# window has rows, so that nothing of the screen is left where it was.
OTHER_OUTPUT = "".join(f"other output {line}\n" for line in range(1, 31))


def check_continued(terminal, start, positions, prompt, shown=""):
    """After the other lines, written since the output's byte `start`, and
    with no key pressed: the prompt again, followed by `shown`, the part of
    the answer the program has read already, and the whole screen as the
    session stands."""
    last_line = OTHER_OUTPUT.splitlines()[-1].encode()
    asked = prompt + shown

    def prompt_after_other_output():
        written = terminal.output()[start:]
        other = written.find(last_line)
        return other >= 0 and asked.encode() in written[other:]

    try:
        wait_until(prompt_after_other_output, f"the prompt {asked!r} after the other output")
    except Failure as failure:
        # What came after the stop, to tell a program that drew nothing from
        # one that drew elsewhere or was continued once only.
        raise Failure(f"{failure}; written since the stop, its last 600 bytes: "
                      f"{terminal.output()[start:][-600:]!r}") from failure
    wait_for_screen(terminal, expected_rows(positions, prompt=asked), prompt_cursor(asked))
    # The program may be continued twice, and draw the screen twice (tmux
    # continues a stopped pane process of its own accord): no key is typed
    # until its output has been still for a moment, and the screen is then
    # checked again.
    wait_until(lambda: output_still(terminal), "the output to be still")
    wait_for_screen(terminal, expected_rows(positions, prompt=asked), prompt_cursor(asked))


def output_still(terminal, seconds=0.5):
    """Whether nothing was written to the terminal for `seconds`."""
    before = len(terminal.output())
    time.sleep(seconds)
    return len(terminal.output()) == before


def type_without_enter(terminal, prompt, typed):
    """Types `typed` after `prompt` and waits until it shows, without Enter."""
    if typed:
        terminal.type_keys(typed)
        wait_until(lambda: terminal.rows()[PROMPT_ROW - 1] == prompt + typed, "the typed text")


def check_suspended_and_continued(positions, prompt, typed="", passed_on=False):
    """`typed` typed but not entered, then the suspend key: the shell takes
    the terminal, writes its lines and continues the program in the front.
    Nothing typed is lost: the program shows the unfinished line after the
    prompt, whether or not Ctrl-D (`passed_on`) has passed it on first."""
    def check(terminal):
        type_without_enter(terminal, prompt, typed)
        if passed_on:
            terminal.type_keys(END_OF_FILE_KEY)
            # Ctrl-D shows nothing: the program reads the part in a moment.
            time.sleep(0.3)
        start = len(terminal.output())
        terminal.press_suspend_key()
        check_continued(terminal, start, positions, prompt, shown=typed)
    return check


def check_stopped_and_continued(positions, prompt, typed=""):
    """`typed` typed but not entered, then SIGSTOP, other lines over the
    screen, SIGCONT: the program shows the typed text after the prompt."""
    def check(terminal):
        type_without_enter(terminal, prompt, typed)
        start = len(terminal.output())
        terminal.stop_and_continue(OTHER_OUTPUT.encode())
        check_continued(terminal, start, positions, prompt, shown=typed)
    return check


def stopped_and_continued(check_stop, rest="00.0"):
    """A stop at the menu with FROM latitude entered, and one at the FROM
    longitude prompt with 10000 typed; `check_stop` makes the check of one
    stop from the positions, the prompt and the text typed. The screen drawn
    again shows the half-typed answer after its prompt, and `rest` completes
    it to FROM longitude 1000000.0; q ends the run as usual."""
    p = next(e for e in EXAMPLES if e.number == 8).positions()
    lat, lng = {1: p[1]}, {1: p[1], 2: p[2]}
    return [
        ("start-up screen", check_start_up),
        ("choose 1", lambda terminal: check_step(terminal, Step("", "1", FIELDS[1].prompt))),
        ("FROM lat 450000.0 accepted",
         lambda terminal: check_step(terminal, Step("", "450000.0", MENU_PROMPT, lat))),
        ("stopped at the menu and continued: the whole screen, no key pressed",
         check_stop(lat, MENU_PROMPT)),
        ("choose 2", lambda terminal: check_step(terminal, Step("", "2", FIELDS[2].prompt, lat))),
        ("stopped at the FROM lng prompt with 10000 typed and continued: the whole screen",
         check_stop(lat, FIELDS[2].prompt, "10000")),
        (f"then {rest}: FROM lng 1000000.0 accepted",
         lambda terminal: check_step(terminal, Step("", rest, MENU_PROMPT, lng))),
        ("q clears the screen, exit status 0", check_quit),
    ]


# The keys of a user who reads positions off a receiver: FROM latitude
# 52 12 30.5, and a FROM longitude of 74 00 12.5 begun as 0740.
RECEIVER_LAT = {1: (52, 12, 30.5)}
RECEIVER_LNG = {**RECEIVER_LAT, 2: (74, 0, 12.5)}
BEGUN = "0740"
ERASE_KEY = "\x7f"  # BackSpace, the terminal's erase character
END_OF_FILE_KEY = "\x04"  # Ctrl-D: passes a line begun on without Enter


def receiver_lat_then_2():
    return [
        ("start-up screen", check_start_up),
        ("choose 1", lambda terminal: check_step(terminal, Step("", "1", FIELDS[1].prompt))),
        ("FROM lat 52 12 30.5 accepted", lambda terminal: check_step(
            terminal, Step("", "52 12 30.5", MENU_PROMPT, RECEIVER_LAT))),
        ("choose 2", lambda terminal: check_step(
            terminal, Step("", "2", FIELDS[2].prompt, RECEIVER_LAT))),
    ]


def check_keys_leave_the_prompt(keys, positions, prompt):
    """`keys` typed at `prompt` leave the whole screen with the prompt and
    no answer: five BackSpaces after the half-typed 0740 erase it, and not
    the prompt's own blank."""
    def check(terminal):
        terminal.type_keys(keys)
        wait_until(lambda: output_still(terminal), "the output to be still")
        wait_for_screen(terminal, expected_rows(positions, prompt=prompt), prompt_cursor(prompt))
    return check


def half_typed_and_stopped_by_another_process():
    """The program is the terminal's own process. With 0740 typed at the
    FROM longitude prompt, another process stops it, writes over the
    screen and continues it: the whole screen comes back with 0740 after
    the prompt, still the answer's: BackSpaces erase it as far as it goes,
    the whole answer typed again is read as typed, and Enter after a 0740
    kept through a second stop reads the four digits, too few, so the
    prompt comes back."""
    prompt = FIELDS[2].prompt
    return receiver_lat_then_2() + [
        ("0740 typed, stopped and continued: the whole screen, 0740 after the prompt",
         check_stopped_and_continued(RECEIVER_LAT, prompt, BEGUN)),
        ("five BackSpaces erase 0740 and nothing more",
         check_keys_leave_the_prompt(ERASE_KEY * 5, RECEIVER_LAT, prompt)),
        ("0740012.5 typed whole: FROM lng 74 00 12.5 accepted", lambda terminal: check_step(
            terminal, Step("", "0740012.5", MENU_PROMPT, RECEIVER_LNG))),
        ("choose 2 again", lambda terminal: check_step(
            terminal, Step("", "2", prompt, RECEIVER_LNG))),
        ("0740 typed, stopped and continued again",
         check_stopped_and_continued(RECEIVER_LNG, prompt, BEGUN)),
        ("Enter: 0740 is too short and asked again, FROM lng unchanged",
         lambda terminal: check_step(terminal, Step("", "", prompt, RECEIVER_LNG))),
        ("Enter alone: back to the menu", lambda terminal: check_step(
            terminal, Step("", "", MENU_PROMPT, RECEIVER_LNG))),
        ("q clears the screen, exit status 0", check_quit),
    ]


def begun_line_then_suspended():
    prompt = FIELDS[2].prompt
    return receiver_lat_then_2() + [
        ("0740, Ctrl-D, Ctrl-Z, other output, fg: the whole screen, 0740 after the prompt",
         check_suspended_and_continued(RECEIVER_LAT, prompt, BEGUN, passed_on=True)),
        ("012.5 and Enter: FROM lng 74 00 12.5 accepted", lambda terminal: check_step(
            terminal, Step("", "012.5", MENU_PROMPT, RECEIVER_LNG))),
        ("q clears the screen, exit status 0", check_quit),
    ]


# Printed by the shell right after bg and right before fg.
AFTER_BG, BEFORE_FG = "-- after bg --", "-- before fg --"
# Long enough for the screen command under way to want the terminal.
BACKGROUND_S = 2.0
# A command interpreter that waits 0.4 s before it runs each screen command,
# so that the suspend key always lands while the screen is being drawn.
SLOW_INTERPRETER = ('slow=$(mktemp -d); '
                    "printf '#!/bin/sh\\nsleep 0.4\\nexec \"$2\"\\n' >\"$slow/sh\"; "
                    'chmod +x "$slow/sh"; export COMSPEC="$slow/sh"; ')
# A shell with job control that sends the program to the background with bg
# each time the suspend key stops it, and after a while brings it back with
# fg.
SUSPENDED_THEN_BACKGROUND = (
    SLOW_INTERPRETER
    + 'set -m; "$0"; status=$?; '
    'while [ "$status" -gt 128 ] && [ "$(kill -l "$status")" = TSTP ]; do '
    f'printf %s {shlex.quote(OTHER_OUTPUT)}; bg >/dev/null; echo {shlex.quote(AFTER_BG)}; '
    f'sleep {BACKGROUND_S}; echo {shlex.quote(BEFORE_FG)}; fg >/dev/null; status=$?; done; '
    'rm -r "$slow"; exit "$status"')


def check_suspended_while_drawing(terminal):
    """2 and Enter at the menu, and the suspend key while the program draws
    the next cycle: nothing of the program reaches the terminal between bg
    and fg, and after fg the whole screen is drawn exactly once, with the
    FROM longitude prompt."""
    start = len(terminal.output())
    terminal.type_line("2")
    time.sleep(0.2)  # within the first command's wait
    terminal.press_suspend_key()
    wait_until(lambda: BEFORE_FG.encode() in terminal.output()[start:], "fg", limit_s=20)
    written = terminal.output()[start:]
    in_background = written[written.index(AFTER_BG.encode()) + len(AFTER_BG):
                            written.index(BEFORE_FG.encode())]
    if in_background.strip(b"\r\n"):
        raise Failure(f"written while in the background: {in_background!r}")
    check_continued(terminal, start, RECEIVER_LAT, FIELDS[2].prompt)
    wait_until(lambda: output_still(terminal, 1.0), "the output to be still", limit_s=20)
    after_fg = terminal.output()[start:].split(BEFORE_FG.encode(), 1)[1]
    drawings = after_fg.count(TITLE_1.encode())
    if drawings != 1:
        raise Failure(f"{drawings} drawings of the screen after fg, expected 1")


def suspended_while_drawing():
    return receiver_lat_then_2()[:3] + [
        ("2, Ctrl-Z while drawing, bg, fg: nothing in the background, one drawing after fg",
         check_suspended_while_drawing),
        ("0740012.5: FROM lng 74 00 12.5 accepted", lambda terminal: check_step(
            terminal, Step("", "0740012.5", MENU_PROMPT, RECEIVER_LNG))),
        ("q clears the screen, exit status 0", check_quit),
    ]


def check_quit_at_size_message(size):
    """q at the message: status 0, and nothing cleared: no control string,
    only the line end still owed after the echoed answer. (The screen itself
    is no witness here: tmux scrolls it to show its dead-pane notice.)"""
    def check(terminal):
        terminal.type_line("q")
        program_ends_with_0(terminal)
        ending = window_too_small(*size).encode() + b"q\r\n\r\n"
        try:
            wait_until(lambda: terminal.output().endswith(ending), "the output after q")
        except Failure:
            raise Failure(f"the program wrote {terminal.output()!r}") from None
        if b"\x1b" in terminal.output():
            raise Failure(f"a control string in {terminal.output()!r}")
    return check


def check_piped_answer_at_size_message(size):
    """Standard input a pipe holding q, standard output the small window: the
    window's size counts, so the one line and the line end owed after the
    answer, which the pipe did not echo, then status 0. No control string:
    no screen was drawn."""
    def check(terminal):
        program_ends_with_0(terminal)
        wanted = b"\r" + window_too_small(*size).encode() + b"\r\n"
        try:
            wait_until(lambda: terminal.output() == wanted, "the output")
        except Failure:
            raise Failure(f"the program wrote {terminal.output()!r}") from None
    return check


# Shell lines that run the program, "$0", in the terminal. A program that
# ran before left a blue background on; the screen is still drawn in the
# terminal's default colours.
AFTER_A_BLUE_BACKGROUND = "printf '\\033[44m'; exec \"$0\""
# A terminal that does not know its size (a pty nobody sized, a serial line)
# reports 0x0: the size counts as unknown and the screen is drawn at once.
UNSIZED = 'stty rows 0 cols 0; exec "$0"'
# Only standard output is the terminal: standard input is a pipe, standard
# error goes elsewhere.
ANSWERS_FROM_A_PIPE = "printf 'q\\n' | exec \"$0\" 2>/dev/null"
# A shell with job control, as at an interactive prompt: each time the
# suspend key stops the program, the shell writes other lines and brings it
# back to the front with fg, until it ends.
SUSPENDED_IN_A_SHELL = ('set -m; "$0"; status=$?; '
                        'while [ "$status" -gt 128 ] && [ "$(kill -l "$status")" = TSTP ]; do '
                        f'printf %s {shlex.quote(OTHER_OUTPUT)}; fg; status=$?; done; '
                        'exit "$status"')


@dataclass
class Session:
    """One run of the program in a terminal of its own, of `size` at the
    start, with TERM `term` (None: the terminal's own), run by the shell
    line `shell` (None: run directly)."""
    name: str
    size: tuple
    checks: list
    term: str = None
    shell: str = None

    def argv(self, korvale):
        return ["sh", "-c", self.shell, korvale] if self.shell else [korvale]


def sessions():
    dialogue = [("start-up screen", check_start_up)]
    dialogue += [(step.name, lambda terminal, step=step: check_step(terminal, step))
                 for step in dialogue_steps()]
    dialogue.append(("q clears the screen, exit status 0", check_quit))
    short, narrow = (COLUMNS, ROWS - 1), (COLUMNS - 2, ROWS)
    return [
        Session("the dialogue at 80x25, after a blue background", (COLUMNS, ROWS), dialogue,
                shell=AFTER_A_BLUE_BACKGROUND),
        # A terminal type that cannot save and restore the cursor, only
        # address it: the screen commands must give the same screens.
        Session("the dialogue at 80x25, TERM=ansi, after a blue background", (COLUMNS, ROWS),
                dialogue, "ansi", AFTER_A_BLUE_BACKGROUND),
        Session("a terminal that reports 0x0", (COLUMNS, ROWS), [
            ("start-up screen at once", check_start_up),
            ("q clears the screen, exit status 0", check_quit)], shell=UNSIZED),
        Session("a window of 80x24, answers from a pipe, standard error elsewhere", short, [
            ("only the line about the size, q from the pipe quits",
             check_piped_answer_at_size_message(short))], shell=ANSWERS_FROM_A_PIPE),
        Session("a window of 80x24, enlarged to 80x25", short, [
            ("only the line about the size", check_size_message(short)),
            ("Enter checks again", check_enter_checks_again(short)),
            ("enlarged to 80x25, Enter starts the whole screen", check_enlarged_window),
            ("q clears the screen, exit status 0", check_quit)]),
        Session("a window of 78x25, q at the message", narrow, [
            ("only the line about the size", check_size_message(narrow)),
            ("Enter checks again", check_enter_checks_again(narrow)),
            ("q quits with status 0, nothing cleared", check_quit_at_size_message(narrow))]),
        Session("80x25 shrunk to 80x22 mid-session and grown back", (COLUMNS, ROWS),
                resized_mid_session((COLUMNS, ROWS - 3))),
        Session("80x25 narrowed to 70x25 mid-session and widened back", (COLUMNS, ROWS),
                resized_mid_session((COLUMNS - 10, ROWS))),
        # Neither the suspend key nor another process's stop loses the
        # unfinished line: the rest of the answer completes it.
        Session("suspended with Ctrl-Z, other output in the shell, fg", (COLUMNS, ROWS),
                stopped_and_continued(check_suspended_and_continued),
                shell=SUSPENDED_IN_A_SHELL),
        Session("stopped by SIGSTOP, other output, continued by SIGCONT", (COLUMNS, ROWS),
                stopped_and_continued(check_stopped_and_continued)),
        Session("0740 half typed, stopped and continued by another process", (COLUMNS, ROWS),
                half_typed_and_stopped_by_another_process()),
        Session("0740 passed on by Ctrl-D, suspended, fg", (COLUMNS, ROWS),
                begun_line_then_suspended(), shell=SUSPENDED_IN_A_SHELL),
        Session("suspended while drawing, slow screen commands, bg then fg", (COLUMNS, ROWS),
                suspended_while_drawing(), shell=SUSPENDED_THEN_BACKGROUND),
    ]


def run_checks(kind, name, checks, open_session):
    """Runs the `checks` of the session `name`, (name, check) pairs, in order
    in the terminal that `open_session()` gives as a context, until one
    fails; gives the number passed and failed."""
    passed = 0
    print(f"in {kind}: {name}")
    try:
        with open_session() as terminal:
            for check_name, check in checks:
                check(terminal)
                passed += 1
                print(f"ok   {check_name}")
    except FAILURES as failure:
        print(f"FAIL {checks[passed][0]}: {failure}")
        later = len(checks) - passed - 1
        if later:
            print(f"     ({later} later checks not run)")
        return passed, 1
    return passed, 0


def run_every_session(usage, sessions, run_one):
    """The main routine of a terminal test: `run_one(kind, korvale, session)`
    for each of `sessions` in the terminal kind named on the command line;
    the test's exit status."""
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit(usage)
    kind, korvale = sys.argv[1], os.path.abspath(sys.argv[2])
    passed = failed = 0
    try:
        for session in sessions:
            session_passed, session_failed = run_one(kind, korvale, session)
            passed += session_passed
            failed += session_failed
    except Unavailable as reason:
        print(f"skipped: {reason}")
        return SKIPPED
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


def run_session(kind, korvale, session):
    with tempfile.TemporaryDirectory(prefix="korvale-terminal-") as directory:
        # Without COMSPEC the program runs its commands through the shell.
        return run_checks(kind, session.name, session.checks, lambda: open_terminal(
            kind, directory, session.argv(korvale), *session.size, unset=("COMSPEC",),
            term=session.term))


def main():
    return run_every_session(__doc__, sessions(), run_session)


if __name__ == "__main__":
    sys.exit(main())
