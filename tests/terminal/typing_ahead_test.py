#!/usr/bin/env python3
"""Keys typed ahead, the terminal's editing keys, and the terminal's own
settings around KORVALE, in a real terminal.

On a terminal the program reads with the terminal's line mode and echo off
and echoes each key itself when it takes it into an answer, so that lines
pasted at once, or typed while slow screen commands run, show only after
their prompts and leave the screen exactly as the same answers typed one at
a time. The editing keys are the terminal's own. Whenever the program
leaves the terminal (quit, end of input, an invalid character, the
interrupt and quit keys, SIGTERM, SIGHUP, the suspend key) the terminal's
settings are as they were before it started, under a shell that puts back
nothing (dash) and under bash; and a stop in the middle of an answer keeps
what was typed, under bash and zsh.

Usage: typing_ahead_test.py {tmux|xterm.js} KORVALE_EXECUTABLE
"""

import os
import shutil
import signal
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from dialogue_in_terminal_test import (END_OF_FILE_KEY, ERASE_KEY, RECEIVER_LAT, Step,
                                       check_start_up, check_step, output_still, run_checks,
                                       run_every_session, wait_for_screen)
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, PROMPT_ROW, ROWS,
                            TITLE_1, ZERO_FIGURES, expected_rows, prompt_cursor, typed_answer)
from stops_in_bash_test import job_processes, write_interpreter
from terminals import open_terminal
from tmux_terminal import Failure, wait_until

ENTER = "\r"  # what a terminal sends for Enter, and for a line end in a paste
KILL_KEY, WORD_ERASE_KEY = "\x15", "\x17"  # Ctrl-U, Ctrl-W
LITERAL_NEXT_KEY, REPRINT_KEY = "\x16", "\x12"  # Ctrl-V, Ctrl-R
INTERRUPT_KEY, QUIT_KEY = "\x03", "\x1c"  # Ctrl-C, Ctrl-\
# Examples 8 and 2 entered field by field: the menu choice and the answer
# of each.
EXAMPLE = next(e for e in EXAMPLES if e.number == 8)
ENTRIES = (("1", "450000.0"), ("2", "1000000.0"), ("3", "460000.0"), ("4", "0990000.0"))
OTHER_EXAMPLE = next(e for e in EXAMPLES if e.number == 2)
OTHER_ENTRIES = tuple((str(k), typed_answer(dms)) for k, dms in OTHER_EXAMPLE.positions().items())
# A command interpreter that waits 0.3 s before each screen command, as on
# a loaded machine or a serial console, and the pace of a fast typist.
SLOW_INTERPRETER = '#!/bin/sh\nsleep 0.3\nexec "$2"\n'
KEY_GAP_S = 0.03
# Eight answers through 0.3-s screen commands take several seconds.
SLOW_SCREEN_LIMIT_S = 60.0


def positions_after(count, example=EXAMPLE):
    """The positions shown once the first `count` entries of `example` are
    accepted."""
    p = example.positions()
    return {number: p[number] for number in range(1, count + 1)}


def lines_of(entries):
    return "".join(choice + ENTER + answer + ENTER for choice, answer in entries)


def final_screen(positions, example=EXAMPLE):
    """The screen at the menu after the answers that gave `positions`, of
    `example`."""
    figures = example.figures if len(positions) == 4 else ZERO_FIGURES
    return expected_rows(positions, figures, MENU_PROMPT)


def check_at_menu(positions, limit_s=None, example=EXAMPLE):
    def check(terminal):
        screen = final_screen(positions, example)
        wait_until(lambda: terminal.rows() == screen
                   and terminal.cursor() == prompt_cursor(MENU_PROMPT), "the screen",
                   limit_s=limit_s)
        wait_until(lambda: output_still(terminal), "the output to be still")
        wait_for_screen(terminal, screen, prompt_cursor(MENU_PROMPT))
    return check


def check_pasted(entries, positions, example):
    """`entries` pasted in one go at the menu: the screen the same answers
    typed one at a time after each prompt leave."""
    def check(terminal):
        terminal.type_keys(lines_of(entries))
        # Each answer runs its screen commands: many at once take a while
        # under the sanitizers on a busy machine.
        check_at_menu(positions, SLOW_SCREEN_LIMIT_S, example)(terminal)
    return check


def pasted():
    return [
        ("start-up screen", check_start_up),
        ("2 answers and their menu choices pasted: FROM lat and lng of example 2",
         check_pasted(OTHER_ENTRIES[:2], positions_after(2, OTHER_EXAMPLE), OTHER_EXAMPLE)),
        ("4 answers pasted: all four of example 8, its figures",
         check_pasted(ENTRIES, positions_after(4), EXAMPLE)),
        ("8 answers pasted: example 8's four, then example 2's, its figures",
         check_pasted(ENTRIES + OTHER_ENTRIES, positions_after(4, OTHER_EXAMPLE),
                      OTHER_EXAMPLE)),
        ("q: exit status 0", check_quit),
    ]


def check_typed_fast(terminal):
    """Every key of the eight lines typed KEY_GAP_S apart while the screen
    commands take 0.3 s each."""
    for key in lines_of(ENTRIES):
        terminal.type_keys(key)
        time.sleep(KEY_GAP_S)
    check_at_menu(positions_after(4), SLOW_SCREEN_LIMIT_S)(terminal)


def typed_fast_with_slow_screen_commands():
    return [
        ("start-up screen", lambda terminal: check_start_up_within(terminal)),
        ("8 lines typed fast while the screen commands are slow: the figures of example 8",
         check_typed_fast),
        ("q: exit status 0", check_quit),
    ]


def check_start_up_within(terminal):
    wait_until(lambda: terminal.rows() == expected_rows(), "the start-up screen",
               limit_s=SLOW_SCREEN_LIMIT_S)
    check_start_up(terminal)


def check_quit(terminal):
    terminal.type_keys("q" + ENTER)
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    if terminal.exit_status() != 0:
        raise Failure(f"exit status {terminal.exit_status()}, expected 0")


LAT_PROMPT = FIELDS[1].prompt


def with_caret_after_52():
    row = (LAT_PROMPT + "52\t12 30.5").expandtabs()
    caret = len(LAT_PROMPT + "52")
    return row[:caret] + "^" + row[caret + 1:]


# The editing keys at the FROM latitude prompt: what is typed without Enter,
# the rows 22 and 23 it leaves (the prompt's own included), and the cursor.
# Enter then gives FROM latitude 52 12 30.5 each time.
EDITING_KEYS = (
    ("BackSpace erases one character", "52 12 30.6" + ERASE_KEY + "5",
     [LAT_PROMPT + "52 12 30.5", ""], None),
    ("Ctrl-U erases the whole answer", "99 99" + KILL_KEY + "52 12 30.5",
     [LAT_PROMPT + "52 12 30.5", ""], None),
    ("Ctrl-W erases the last word", "52 12 99" + WORD_ERASE_KEY + "30.5",
     [LAT_PROMPT + "52 12 30.5", ""], None),
    ("BackSpace at the start of the answer erases nothing, not the prompt's blank",
     ERASE_KEY * 3 + "52 12 30.5", [LAT_PROMPT + "52 12 30.5", ""], None),
    # Ctrl-V leaves a caret for the key to come, which a tab moves past.
    ("Ctrl-V takes a tab as typed; blanks and tabs are squeezed out",
     "52" + LITERAL_NEXT_KEY + "\t12 30.5", [with_caret_after_52(), ""], None),
    ("a control character shows as a caret and a letter, and BackSpace takes both",
     "52\x1b" + ERASE_KEY + " 12 30.5", [LAT_PROMPT + "52 12 30.5", ""], None),
    ("Ctrl-R shows the answer again on the next row", "52 12" + REPRINT_KEY + " 30.5",
     [LAT_PROMPT + "52 12^R", "52 12 30.5"], (len("52 12 30.5"), PROMPT_ROW)),
)


def check_editing_key(keys, rows, cursor, positions):
    """1, then `keys` at the FROM latitude prompt with the fields at
    `positions`; rows 22 and 23 and the cursor as given; Enter."""
    def check(terminal):
        check_step(terminal, Step("", "1", LAT_PROMPT, positions))
        terminal.type_keys(keys)
        at = cursor or (len(rows[0]), PROMPT_ROW - 1)
        wait_until(lambda: terminal.rows()[PROMPT_ROW - 1:PROMPT_ROW + 1] == rows
                   and terminal.cursor() == at, f"rows {rows!r}, cursor {at}")
        check_step(terminal, Step("", "", MENU_PROMPT, RECEIVER_LAT))
    return check


def check_tab_erased_at_the_menu(terminal):
    """A tab after the menu prompt, which ends in column 68, takes 4
    columns; BackSpace goes back those 4 and no further, so the 1 typed
    then stands right after the prompt."""
    terminal.type_keys("\t" + ERASE_KEY + "1")
    wait_until(lambda: terminal.rows()[PROMPT_ROW - 1] == MENU_PROMPT + "1"
               and terminal.cursor() == prompt_cursor(MENU_PROMPT + "1"), "1 after the prompt")
    check_step(terminal, Step("", "", LAT_PROMPT, RECEIVER_LAT))
    check_step(terminal, Step("", "", MENU_PROMPT, RECEIVER_LAT))


def check_end_of_file_key_ends(terminal):
    terminal.type_keys(END_OF_FILE_KEY)
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    if terminal.exit_status() != 12:
        raise Failure(f"exit status {terminal.exit_status()}, expected 12")


def editing_keys():
    return ([("start-up screen", check_start_up)]
            + [(f"{name}: FROM lat 52 12 30.5",
                check_editing_key(keys, rows, cursor, RECEIVER_LAT if number else {}))
               for number, (name, keys, rows, cursor) in enumerate(EDITING_KEYS)]
            + [("Tab and BackSpace at the menu: back to just after the prompt",
                check_tab_erased_at_the_menu),
               ("Ctrl-D at the start of an answer ends the input: status 12",
                check_end_of_file_key_ends)])


class Shell:
    """An interactive shell with job control in the terminal, its prompt
    `name$ `, and the program found as `korvale`."""

    def __init__(self, name, argv):
        self.name, self.argv = name, argv
        self.prompt = f"{name}$ ".encode()

    def command_argv(self, korvale):
        path = os.path.dirname(korvale) + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
        return ["env", f"PATH={path}", f"PS1={self.name}$ ", "HISTFILE=", "ENV=",
                *self.argv]


SHELLS = {
    "dash": Shell("dash", ["dash", "-i"]),
    "bash": Shell("bash", ["bash", "--norc", "--noprofile", "-i"]),
    "zsh": Shell("zsh", ["zsh", "-f", "-i"]),
}


def wait_for_shell(terminal, shell, start):
    wait_until(lambda: shell.prompt in terminal.output()[start:], f"{shell.name}'s prompt")


def type_command(terminal, shell, line):
    start = len(terminal.output())
    terminal.type_keys(line + ENTER)
    wait_for_shell(terminal, shell, start)


def korvale_pid(terminal):
    return next(pid for pid, (name, _, _) in job_processes(terminal).items() if name == "korvale")


def settings_file(directory, name):
    return os.path.join(directory, name)


def check_settings_after(shell, directory, leave, status, shown=b"", start_line="korvale"):
    """`stty -g` before the program starts; the program started at the
    shell's prompt by `start_line` and left by `leave(terminal)`, which
    shows `shown` on the terminal as the terminal's own echo would; then
    its status, and `stty -g` equal to the one before."""
    def check(terminal):
        before, after, got = (settings_file(directory, name)
                              for name in ("before", "after", "status"))
        type_command(terminal, shell, f"stty -g >{before}")
        terminal.type_keys(start_line + ENTER)
        check_start_up(terminal)
        start = len(terminal.output())
        leave(terminal)
        wait_for_shell(terminal, shell, start)
        if shown not in terminal.output()[start:]:
            raise Failure(f"{shown!r} not shown: {terminal.output()[start:]!r}")
        type_command(terminal, shell, f"echo $? >{got}; stty -g >{after}")
        with open(before) as b, open(after) as a, open(got) as s:
            settings_before, settings_after, exit_status = b.read(), a.read(), s.read().strip()
        if exit_status != str(status):
            raise Failure(f"exit status {exit_status}, expected {status}")
        if settings_after != settings_before:
            raise Failure(f"settings {settings_after.strip()}, before {settings_before.strip()}")
    return check


def sent(signal_number):
    return lambda terminal: os.kill(korvale_pid(terminal), signal_number)


def typed(keys):
    return lambda terminal: terminal.type_keys(keys)


def check_mode_again_after_fg(shell):
    """fg: the whole screen again, and the keys read as the program's own
    line mode reads them: q quits with status 0."""
    def check(terminal):
        terminal.type_keys("fg" + ENTER)
        wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
        terminal.type_keys("1" + ENTER)
        wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT), prompt_cursor(LAT_PROMPT))
        start = len(terminal.output())
        terminal.type_keys(ENTER + "q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def check_untouched_from_the_background(shell, directory):
    """Started in the background with SIGTTOU ignored, so that its writes
    and settings are not stopped there: the program draws as the terminal
    lets it, but leaves the terminal's settings, the shell's, alone."""
    def check(terminal):
        before, after = (settings_file(directory, name) for name in ("before", "after"))
        type_command(terminal, shell, f"stty -g >{before}")
        start = len(terminal.output())
        terminal.type_keys("(trap '' TTOU; korvale) &" + ENTER)
        wait_until(lambda: MENU_PROMPT.encode() in terminal.output()[start:]
                   and output_still(terminal), "the program to wait at its menu")
        type_command(terminal, shell, f"stty -g >{after}; kill -9 %1")
        with open(before) as b, open(after) as a:
            if a.read() != b.read():
                raise Failure("the terminal's settings changed from the background")
    return check


def check_mode_again_after_a_stop(shell, directory):
    """Stopped by another process's SIGSTOP, which the program cannot see
    coming; the user sets the terminal's usual mode at the shell's prompt;
    fg: the program sets its own mode again, so a key is echoed once."""
    def check(terminal):
        terminal.type_keys("korvale" + ENTER)
        check_start_up(terminal)
        start = len(terminal.output())
        os.kill(korvale_pid(terminal), signal.SIGSTOP)
        wait_for_shell(terminal, shell, start)
        type_command(terminal, shell, "stty sane")
        terminal.type_keys("fg" + ENTER)
        wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
        terminal.type_keys("1")
        wait_until(lambda: terminal.rows()[PROMPT_ROW - 1] == MENU_PROMPT + "1"
                   and output_still(terminal), "1 after the prompt")
        wait_for_screen(terminal, expected_rows(prompt=MENU_PROMPT + "1"),
                        prompt_cursor(MENU_PROMPT + "1"))
        start = len(terminal.output())
        terminal.type_keys(ENTER + ENTER + "q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def settings_after_every_exit(shell, directory):
    leaves = (
        ("q", typed("q" + ENTER), 0),
        ("Ctrl-D at the menu", typed(END_OF_FILE_KEY), 12),
        ("an invalid character", typed("1" + ENTER + "40!2646.3" + ENTER), 4),
        ("Ctrl-C", typed(INTERRUPT_KEY), 128 + signal.SIGINT, b"^C"),
        ("Ctrl-\\", typed(QUIT_KEY), 128 + signal.SIGQUIT, b"^\\"),
        ("SIGTERM", sent(signal.SIGTERM), 128 + signal.SIGTERM),
        ("SIGHUP", sent(signal.SIGHUP), 128 + signal.SIGHUP),
        ("SIGUSR1", sent(signal.SIGUSR1), 128 + signal.SIGUSR1),
        ("SIGALRM", sent(signal.SIGALRM), 128 + signal.SIGALRM),
        ("an abort (SIGABRT, as an exception nothing catches ends)", sent(signal.SIGABRT),
         128 + signal.SIGABRT),
        ("SIGSEGV", sent(signal.SIGSEGV), 128 + signal.SIGSEGV),
        ("the suspend key", typed("\x1a"), 128 + signal.SIGTSTP),
    )
    checks = [("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0)),
              ("no core files", lambda terminal: type_command(terminal, shell, "ulimit -c 0"))]
    checks += [(f"{name}: status {status}, the terminal's settings as before",
                check_settings_after(shell, directory, leave, status, *shown))
               for name, leave, status, *shown in leaves]
    # An interrupt key ignored when the program starts stays ignored.
    checks.append(("SIGINT ignored: Ctrl-C does nothing, q quits with status 0",
                   check_settings_after(shell, directory, typed(INTERRUPT_KEY + "q" + ENTER), 0,
                                        start_line="(trap '' INT; korvale)")))
    checks.append(("fg after the suspend key: the screen again, the program's line mode",
                   check_mode_again_after_fg(shell)))
    checks.append(("SIGSTOP, stty sane, fg: the program's line mode again",
                   check_mode_again_after_a_stop(shell, directory)))
    checks.append(("started in the background with SIGTTOU ignored: the settings untouched",
                   check_untouched_from_the_background(shell, directory)))
    return checks


def check_stop_keeps_the_part(shell, typed_during_the_drawing):
    """52 12 typed at the FROM latitude prompt, the suspend key, fg: the
    screen with 52 12 after the prompt, and 30.5 completes the answer; with
    `typed_during_the_drawing`, 30.5 and Enter are typed at once after fg,
    while the screen is drawn again, and wait for the prompt."""
    def check(terminal):
        check_step(terminal, Step("", "1", LAT_PROMPT))
        terminal.type_keys("52 12")
        wait_until(lambda: terminal.rows()[PROMPT_ROW - 1] == LAT_PROMPT + "52 12", "52 12")
        start = len(terminal.output())
        terminal.press_suspend_key()
        wait_for_shell(terminal, shell, start)
        start = len(terminal.output())
        terminal.type_keys("fg" + ENTER)
        if typed_during_the_drawing:
            # Once the drawing has begun on the cleared screen (the title
            # is written between two slow commands), so that the keys are
            # the program's, not the shell's, and come in the middle of it.
            wait_until(lambda: TITLE_1.encode() in terminal.output()[start:], "the title")
            terminal.type_keys(" 30.5" + ENTER)
            check_at_menu(RECEIVER_LAT, SLOW_SCREEN_LIMIT_S)(terminal)
        else:
            wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT + "52 12"),
                            prompt_cursor(LAT_PROMPT + "52 12"))
            check_step(terminal, Step("", " 30.5", MENU_PROMPT, RECEIVER_LAT))
        start = len(terminal.output())
        terminal.type_keys("q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def stop_mid_answer(shell, interpreter=None):
    """Under `shell`; with a slow `interpreter`, the rest of the answer is
    typed while the screen is drawn again."""
    start_line = f"COMSPEC={interpreter} korvale" if interpreter else "korvale"
    return [
        ("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0)),
        (f"{start_line}: the start-up screen",
         lambda terminal: (terminal.type_keys(start_line + ENTER),
                           check_start_up_within(terminal))),
        ("52 12 typed, Ctrl-Z, fg: 52 12 kept; 30.5 completes FROM lat",
         check_stop_keeps_the_part(shell, interpreter is not None)),
    ]


# (name, how the terminal's program is made, the checks); the program is
# korvale itself, or an interactive shell.
SESSIONS = (
    ("2, 4 and 8 answers pasted at the menu", "korvale", lambda directory: pasted()),
    ("8 lines typed fast while the screen commands are slow", "slow korvale",
     lambda directory: typed_fast_with_slow_screen_commands()),
    ("the editing keys, as a table", "korvale", lambda directory: editing_keys()),
    ("the terminal's settings after every exit, under dash", "dash",
     lambda directory: settings_after_every_exit(SHELLS["dash"], directory)),
    ("the terminal's settings after every exit, under bash", "bash",
     lambda directory: settings_after_every_exit(SHELLS["bash"], directory)),
    ("a stop mid-answer keeps the part typed, and keys typed while the screen is drawn "
     "again wait for the prompt, under bash", "bash",
     lambda directory: stop_mid_answer(SHELLS["bash"], slow_interpreter(directory))),
    ("a stop mid-answer keeps the part typed, under zsh", "zsh",
     lambda directory: stop_mid_answer(SHELLS["zsh"])),
)


def slow_interpreter(directory):
    interpreter = os.path.join(directory, "slow-sh")
    write_interpreter(interpreter, SLOW_INTERPRETER)
    return interpreter


def argv_of(program, korvale, directory):
    if program == "korvale":
        return [korvale]
    if program == "slow korvale":
        return ["env", f"COMSPEC={slow_interpreter(directory)}", korvale]
    return SHELLS[program].command_argv(korvale)


def run_session_in(kind, name, program, prefix, argv_and_checks):
    """Runs the session `name` of `program` ("korvale" or one of SHELLS) in
    a terminal of the screen's size, in a new directory whose name begins
    with `prefix`: `argv_and_checks(directory)` gives the argv and the
    checks."""
    if program in SHELLS and shutil.which(SHELLS[program].argv[0]) is None:
        print(f"FAIL {name}: {program} is missing (scripts/check installs it)")
        return 0, 1
    with tempfile.TemporaryDirectory(prefix=prefix) as directory:
        argv, checks = argv_and_checks(directory)
        return run_checks(kind, name, checks, lambda: open_terminal(
            kind, directory, argv, COLUMNS, ROWS, unset=("COMSPEC",)))


def run_session(kind, korvale, session):
    name, program, make_checks = session
    return run_session_in(kind, name, program, "korvale-typing-", lambda directory: (
        argv_of(program, korvale, directory), make_checks(directory)))


def main():
    return run_every_session(__doc__, SESSIONS, run_session)


if __name__ == "__main__":
    sys.exit(main())
