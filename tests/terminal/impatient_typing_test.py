#!/usr/bin/env python3
"""An impatient user at a real terminal, under dash and bash and with the
program as the terminal's own process.

Keys pasted behind the line that ends the run (q, an invalid character,
the end-of-file key) stay in the terminal's queue and reach the shell, and
keys queued before a Ctrl-Z are dropped by the terminal as in its own line
mode. A
Ctrl-Z that cannot stop the program (no shell to continue it) changes
nothing but its echo. Ctrl-C and Ctrl-\\ end the program at once even while
a screen command runs, with and without COMSPEC, and a screen command that
the interrupt key alone ended ends the program by the same signal. An
answer never writes past row 24: a key whose echo would go further rings
the bell instead, and so does a reprint that would. The terminal's
settings, changed by another program while the program waits, are set
again before the next key; and a job brought to the front by a shell's fg
without a continuation reads in the program's own mode. Under dash, which
puts back no settings of its own: a second Ctrl-Z after fg puts the
terminal back as the first did, SIGINT from another process shows no ^C,
the program ends by SIGPIPE when its output is cut off, a line typed for
the shell during the closing cls reaches it, and with SIGHUP ignored a
hung-up terminal ends the run with status 12, without a spin.

Usage: impatient_typing_test.py {tmux|xterm.js} KORVALE_EXECUTABLE
"""

import fcntl
import os
import re
import shutil
import signal
import sys
import termios
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from dialogue_in_terminal_test import (END_OF_FILE_KEY, check_start_up, output_still,
                                       run_every_session, wait_for_screen)
from korvale_screen import COLUMNS, FIELDS, MENU_PROMPT, PROMPT_ROW, expected_rows, prompt_cursor
from stops_in_bash_test import write_interpreter
from tmux_terminal import Failure, wait_until
from typing_ahead_test import (ENTER, INTERRUPT_KEY, KILL_KEY, QUIT_KEY, REPRINT_KEY, SHELLS,
                               argv_of, check_settings_after, korvale_pid, run_session_in,
                               type_command, wait_for_shell)

LAT_PROMPT = FIELDS[1].prompt
BELL = b"\x07"
# The rows an answer may take: the prompt's row and the two below it.
ANSWER_ROWS = 3
# Waits 0.6 s before it runs the screen command, so that a key lands while
# it runs.
SLOW_COMMAND = '#!/bin/sh\nsleep 0.6\nexec "$(dirname "$0")/{command}.real"\n'
SLOW_INTERPRETER = '#!/bin/sh\n[ "$2" = home ] && sleep 0.6\nexec "$2"\n'
# Ends itself by a signal at "home" once the file named in the script
# exists, as a screen command that the interrupt key alone reached would end.
SIGNALLED_INTERPRETER = ('#!/bin/sh\n[ "$2" = home ] && [ -e {now} ] && kill -{signal} $$\n'
                         'exec "$2"\n')
# Linux's request to hang a terminal up, which Python's termios does not name.
TIOCVHANGUP = 0x5437
# The whole run's CPU time, far above what it needs even under the
# sanitizers and far below what a wait that spins takes.
HANG_UP_CPU_LIMIT_S = 4.0
# Pressed once the slow command has begun.
INTO_THE_COMMAND_S = 0.3


def rows_with_answer(prompt, typed):
    """The screen at the menu with `prompt` and `typed` on the answer's rows,
    wrapped at the window's width."""
    rows = expected_rows(prompt=prompt)
    text = prompt + typed
    for offset in range(ANSWER_ROWS):
        rows[PROMPT_ROW - 1 + offset] = text[offset * COLUMNS:(offset + 1) * COLUMNS].rstrip()
    return rows


def terminal_settings(terminal):
    tty = os.open(terminal.tty_name(), os.O_RDWR | os.O_NOCTTY)
    try:
        return termios.tcgetattr(tty)
    finally:
        os.close(tty)


def in_own_mode(terminal):
    """Whether the terminal is in the program's mode: no line mode, no echo."""
    local = terminal_settings(terminal)[3]
    return local & (termios.ICANON | termios.ECHO) == 0


def check_in_own_mode(terminal):
    wait_until(lambda: in_own_mode(terminal), "the program's mode on the terminal")


# Keys after the line that ends the run.

def check_keys_after_the_end(shell, directory, keys, status):
    """`keys` pasted at once at the menu end the run and go on with a
    command for the shell, which must run it with the program's status."""
    def check(terminal):
        record = os.path.join(directory, "status-after")
        if os.path.exists(record):
            os.remove(record)
        terminal.type_keys("korvale" + ENTER)
        check_start_up(terminal)
        start = len(terminal.output())
        terminal.type_keys(keys + f"echo $? >{record}" + ENTER)
        wait_until(lambda: os.path.exists(record) and open(record).read().endswith("\n"),
                   "the shell to run the command pasted after the end")
        wait_for_shell(terminal, shell, start)
        recorded = open(record).read().strip()
        if recorded != str(status):
            raise Failure(f"the shell saw status {recorded}, expected {status}")
    return check


def keys_after_the_end(shell, directory):
    ends = (
        ("FROM lat 45 00 00.0 then q", "1" + ENTER + "450000.0" + ENTER + "q" + ENTER, 0),
        ("an invalid character", "1" + ENTER + "40!2646.3" + ENTER, 4),
        ("the end-of-file key at the menu", END_OF_FILE_KEY, 12),
    )
    return [("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0))] + [
        (f"{name}, and a command for the shell pasted behind it: the shell runs it",
         check_keys_after_the_end(shell, directory, keys, status))
        for name, keys, status in ends]


# Ctrl-C and Ctrl-\ while a screen command runs.

def program_with_a_slow_command(korvale, directory, command):
    """A copy of the program beside a copy of its screen commands in which
    `command` is slow, found as the program finds its own."""
    tree = os.path.join(directory, f"slow-{command}")
    bin_directory = os.path.join(tree, "bin")
    commands = os.path.join(tree, "libexec", "korvale")
    os.makedirs(bin_directory, exist_ok=True)
    shutil.copytree(os.path.join(os.path.dirname(korvale), os.pardir, "libexec", "korvale"),
                    commands, dirs_exist_ok=True)
    os.replace(os.path.join(commands, command), os.path.join(commands, command + ".real"))
    write_interpreter(os.path.join(commands, command), SLOW_COMMAND.format(command=command))
    program = os.path.join(bin_directory, "korvale")
    shutil.copy2(korvale, program)
    return program


def program_with_a_slow_home(korvale, directory):
    return program_with_a_slow_command(korvale, directory, "home")


def key_during_home(key):
    """1 at the menu, then `key` while the next cycle's "home" runs."""
    def leave(terminal):
        terminal.type_keys("1" + ENTER)
        time.sleep(INTO_THE_COMMAND_S)
        terminal.type_keys(key)
    return leave


def signalled_at_home(now, then=""):
    """1 at the menu, with the interpreter set to end itself by its signal
    at every "home" from now on; then the keys `then`."""
    def leave(terminal):
        open(now, "w").close()
        terminal.type_keys("1" + ENTER + then)
    return leave


def check_suspend_flushes_keys_typed_ahead(shell, program):
    """1 and Enter typed while a screen command runs, then Ctrl-Z before
    the program has read them: the terminal drops them, as its own line
    mode does (noflsh off), so fg shows the menu again and stays there."""
    def check(terminal):
        terminal.type_keys(program + ENTER)
        check_start_up(terminal)
        terminal.type_keys("x" + ENTER)  # the next cycle's slow home
        time.sleep(INTO_THE_COMMAND_S)
        terminal.type_keys("1" + ENTER)
        start = len(terminal.output())
        terminal.press_suspend_key()
        wait_for_shell(terminal, shell, start)
        terminal.type_keys("fg" + ENTER)
        wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
        if not output_still(terminal, 1.5):
            raise Failure("the keys typed before Ctrl-Z were read after fg")
        wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
        start = len(terminal.output())
        terminal.type_keys("q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def keys_during_a_screen_command(shell, directory, korvale):
    slow_program = program_with_a_slow_home(korvale, directory)
    slow_interpreter = os.path.join(directory, "slow-home-sh")
    write_interpreter(slow_interpreter, SLOW_INTERPRETER)
    ended_by, now = {}, {}
    for name in ("INT", "QUIT", "TERM"):
        now[name] = os.path.join(directory, f"{name}-now")
        ended_by[name] = os.path.join(directory, f"ended-by-{name}-sh")
        write_interpreter(ended_by[name],
                          SIGNALLED_INTERPRETER.format(now=now[name], signal=name))
    interrupt, quit_ = 128 + signal.SIGINT, 128 + signal.SIGQUIT
    return [
        ("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0)),
        ("no core files", lambda terminal: type_command(terminal, shell, "ulimit -c 0")),
        ("no COMSPEC, Ctrl-C while home runs: status 130 at once, the settings as before",
         check_settings_after(shell, directory, key_during_home(INTERRUPT_KEY), interrupt,
                              start_line=slow_program)),
        ("no COMSPEC, Ctrl-\\ while home runs: status 131, the settings as before",
         check_settings_after(shell, directory, key_during_home(QUIT_KEY), quit_,
                              start_line=slow_program)),
        ("COMSPEC, Ctrl-C while home runs: status 130, the settings as before",
         check_settings_after(shell, directory, key_during_home(INTERRUPT_KEY), interrupt,
                              start_line=f"COMSPEC={slow_interpreter} korvale")),
        ("a screen command that SIGINT alone ended: the program ends by it too",
         check_settings_after(shell, directory, signalled_at_home(now["INT"]), interrupt,
                              start_line=f"COMSPEC={ended_by['INT']} korvale")),
        ("a screen command that SIGQUIT alone ended: the program ends by it too",
         check_settings_after(shell, directory, signalled_at_home(now["QUIT"]), quit_,
                              start_line=f"COMSPEC={ended_by['QUIT']} korvale")),
        ("keys typed during home, then Ctrl-Z: dropped by the terminal, the menu after fg",
         check_suspend_flushes_keys_typed_ahead(shell, slow_program)),
        ("a screen command that SIGTERM ended: the program goes on, q quits with 0",
         check_settings_after(shell, directory,
                              signalled_at_home(now["TERM"], then=ENTER + "q" + ENTER), 0,
                              start_line=f"COMSPEC={ended_by['TERM']} korvale")),
    ]


# Where no stop can follow the suspend key.

def check_suspend_without_a_stop(terminal):
    """The program is the terminal's own process: its process group is
    orphaned and the system drops the stop. Ctrl-Z shows ^Z, as the
    terminal's line mode would, and changes nothing else: the mode stays the
    program's, so the next answer is echoed once, where it is read."""
    terminal.press_suspend_key()
    wait_for_screen(terminal, expected_rows(prompt=MENU_PROMPT + "^Z"),
                    prompt_cursor(MENU_PROMPT + "^Z"))
    if not output_still(terminal) or not in_own_mode(terminal):
        raise Failure("the terminal left the program's mode after Ctrl-Z")
    terminal.type_keys("1" + ENTER)
    wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT), prompt_cursor(LAT_PROMPT))
    terminal.type_keys("45")
    wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT + "45"),
                    prompt_cursor(LAT_PROMPT + "45"))


def check_quits(terminal):
    """The kill key and Enter: an empty answer, back to the menu; q quits."""
    terminal.type_keys(KILL_KEY + ENTER + "q" + ENTER)
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    if terminal.exit_status() != 0:
        raise Failure(f"exit status {terminal.exit_status()}, expected 0")


def suspend_without_a_stop():
    return [
        ("the start-up screen", check_start_up),
        ("Ctrl-Z at the menu: ^Z, nothing else; the next answers echoed once",
         check_suspend_without_a_stop),
        ("q quits with status 0", check_quits),
    ]


# An answer longer than its rows.

def check_answer_kept_to_its_rows(prompt, choose=""):
    """More keys than rows 22 to 24 hold, pasted after `prompt` (reached by
    typing `choose` at the menu): the keys that fit show, each key past them
    rings the bell, and Enter leaves the screen unscrolled."""
    room = ANSWER_ROWS * COLUMNS - len(prompt)
    extra = 9

    def check(terminal):
        if choose:
            terminal.type_keys(choose + ENTER)
            wait_for_screen(terminal, expected_rows(prompt=prompt), prompt_cursor(prompt))
        start = len(terminal.output())
        terminal.type_keys("7" * (room + extra))
        # The cursor stands on the last column with a wrap pending, which
        # terminals report differently: the rows alone are compared.
        full = rows_with_answer(prompt, "7" * room)
        wait_until(lambda: terminal.rows() == full, "the answer's rows full, and no more")
        wait_until(lambda: terminal.output()[start:].count(BELL) == extra,
                   f"{extra} bells, one a key past the rows")
        terminal.type_keys(ENTER)
        wait_for_screen(terminal, expected_rows(prompt=prompt), prompt_cursor(prompt))
        if choose:
            terminal.type_keys(ENTER)
            wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
    return check


def check_reprints_kept_to_the_rows(terminal):
    """xy and the reprint key three times at the menu: the line shown again
    on row 23 and on row 24, and the third reprint, which would write on
    row 25, rings the bell instead; Enter gives the ignored answer xy."""
    start = len(terminal.output())
    terminal.type_keys("xy" + REPRINT_KEY * 3)
    rows = expected_rows(prompt=MENU_PROMPT + "xy^R")
    rows[PROMPT_ROW] = "xy^R"
    rows[PROMPT_ROW + 1] = "xy"
    wait_for_screen(terminal, rows, (2, PROMPT_ROW + 1))
    wait_until(lambda: terminal.output()[start:].count(BELL) == 1, "one bell")
    terminal.type_keys(ENTER)
    wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))


def answers_kept_to_their_rows():
    return [
        ("the start-up screen", check_start_up),
        ("keys past row 24 at the menu ring the bell; Enter scrolls nothing",
         check_answer_kept_to_its_rows(MENU_PROMPT)),
        ("keys past row 24 at the FROM lat prompt ring the bell; Enter scrolls nothing",
         check_answer_kept_to_its_rows(LAT_PROMPT, choose="1")),
        ("a reprint that would pass row 24 rings the bell", check_reprints_kept_to_the_rows),
        ("q quits with status 0", check_quits),
    ]


# Settings changed under the program.

def check_settings_changed_from_elsewhere(terminal):
    """The terminal's usual line mode set by another program while the
    program waits at the menu (stty sane from another shell): the program
    sets its own mode again before the next key, so the answer after the
    next is echoed once."""
    settings = terminal_settings(terminal)
    settings[3] |= termios.ICANON | termios.ECHO
    tty = os.open(terminal.tty_name(), os.O_RDWR | os.O_NOCTTY)
    try:
        termios.tcsetattr(tty, termios.TCSANOW, settings)
    finally:
        os.close(tty)
    terminal.type_keys("1" + ENTER)
    wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT), prompt_cursor(LAT_PROMPT))
    check_in_own_mode(terminal)
    terminal.type_keys("45")
    wait_for_screen(terminal, expected_rows(prompt=LAT_PROMPT + "45"),
                    prompt_cursor(LAT_PROMPT + "45"))


def settings_changed_under_the_program():
    return [
        ("the start-up screen", check_start_up),
        ("line mode set from elsewhere at the menu: the program's mode again, one echo",
         check_settings_changed_from_elsewhere),
        ("q quits with status 0", check_quits),
    ]


def check_fg_without_a_continuation(shell):
    """Started in the background with SIGTTOU ignored, so it runs there
    without its mode; bash's fg sends no continuation to a job that runs:
    the program takes its mode once in front, and q quits."""
    def check(terminal):
        start = len(terminal.output())
        terminal.type_keys("(trap '' TTOU; korvale) &" + ENTER)
        wait_until(lambda: MENU_PROMPT.encode() in terminal.output()[start:]
                   and output_still(terminal), "the program to wait at its menu")
        # The keys typed for bash wake the program, behind; the sleep makes
        # sure that no key comes once the job is in front.
        terminal.type_keys("sleep 0.5; fg" + ENTER)
        # Keys typed before bash has given the job the front would reach
        # the terminal in the mode of bash's own line editor.
        program_group = os.getpgid(korvale_pid(terminal))
        wait_until(lambda: terminal.foreground_group() == program_group, "fg to take effect")
        check_in_own_mode(terminal)
        start = len(terminal.output())
        terminal.type_keys("q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def fg_without_a_continuation(shell):
    return [
        ("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0)),
        ("korvale & with SIGTTOU ignored, fg: the program's mode, q quits",
         check_fg_without_a_continuation(shell)),
    ]


# Signals and the terminal's end, under dash, which puts back no settings
# of its own: what the terminal is left in is what the program left.

def settings_file(directory, name):
    return os.path.join(directory, name)


def save_settings(terminal, shell, directory, name):
    type_command(terminal, shell, f"stty -g >{settings_file(directory, name)}")


def check_same_settings(terminal, shell, directory):
    """`stty -g` at the shell's prompt now, as it was before the program."""
    save_settings(terminal, shell, directory, "after")
    with open(settings_file(directory, "before")) as b, \
            open(settings_file(directory, "after")) as a:
        before, after = b.read().strip(), a.read().strip()
    if after != before:
        raise Failure(f"settings {after}, before {before}")


def check_second_suspend(shell, directory):
    """Ctrl-Z, fg, and Ctrl-Z again: the second stop puts the terminal back
    as the first did, the handler still installed."""
    def check(terminal):
        save_settings(terminal, shell, directory, "before")
        terminal.type_keys("korvale" + ENTER)
        check_start_up(terminal)
        for _ in range(2):
            start = len(terminal.output())
            terminal.press_suspend_key()
            wait_for_shell(terminal, shell, start)
            check_same_settings(terminal, shell, directory)
            terminal.type_keys("fg" + ENTER)
            wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
        start = len(terminal.output())
        terminal.type_keys("q" + ENTER)
        wait_for_shell(terminal, shell, start)
    return check


def check_interrupt_from_a_process(shell, directory):
    """SIGINT sent by another process ends the program as Ctrl-C does, but
    shows no ^C: only a key typed at the terminal is echoed."""
    def check(terminal):
        save_settings(terminal, shell, directory, "before")
        terminal.type_keys("korvale" + ENTER)
        check_start_up(terminal)
        start = len(terminal.output())
        os.kill(korvale_pid(terminal), signal.SIGINT)
        wait_for_shell(terminal, shell, start)
        if b"^C" in terminal.output()[start:]:
            raise Failure("^C shown for a signal no key sent")
        check_same_settings(terminal, shell, directory)
    return check


def check_output_pipe_closed(shell, directory):
    """korvale | head -c 100: the screen's output cut off, the program ends
    by SIGPIPE with the terminal put back."""
    def check(terminal):
        save_settings(terminal, shell, directory, "before")
        start = len(terminal.output())
        terminal.type_keys("korvale | head -c 100" + ENTER)
        wait_for_shell(terminal, shell, start)
        check_same_settings(terminal, shell, directory)
    return check


def program_with_a_slow_cls(korvale, directory):
    """A copy of the program beside its screen commands, "cls" slow."""
    return program_with_a_slow_command(korvale, directory, "cls")


def check_line_during_the_last_cls(shell, directory, program):
    """q, then a line for the shell typed while the closing cls runs: the
    settings go back without flushing it, and the shell runs it."""
    def check(terminal):
        record = os.path.join(directory, "typed-during-cls")
        terminal.type_keys(program + ENTER)
        check_start_up(terminal)
        start = len(terminal.output())
        terminal.type_keys("q" + ENTER)
        time.sleep(INTO_THE_COMMAND_S)
        terminal.type_keys(f"echo $? >{record}" + ENTER)
        wait_until(lambda: os.path.exists(record) and open(record).read() == "0\n",
                   "the shell to run the line typed during cls")
        wait_for_shell(terminal, shell, start)
    return check


def hang_up(terminal):
    """Hangs the terminal up, as closing its window does; None where this
    user may not."""
    tty = os.open(terminal.tty_name(), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    try:
        fcntl.ioctl(tty, TIOCVHANGUP)
    except PermissionError:
        return None
    finally:
        os.close(tty)
    return True


def check_hung_up_with_sighup_ignored(directory):
    """SIGHUP ignored (nohup), the terminal hung up at the menu: the read
    finds its end and the run ends with status 12 at once, without a spin."""
    def check(terminal):
        record = os.path.join(directory, "status-after-hang-up")
        terminal.type_keys(f"(trap '' HUP; korvale; echo $? >{record}; times >>{record}) &"
                           + ENTER)
        wait_until(lambda: MENU_PROMPT.encode() in terminal.output() and output_still(terminal),
                   "the program at its menu")
        terminal.type_keys("fg" + ENTER)
        time.sleep(0.5)
        if hang_up(terminal) is None:
            print("     (not run: this user may not hang a terminal up)")
            return
        wait_until(lambda: os.path.exists(record) and len(open(record).read().split()) >= 5,
                   "the program to end")
        status, _, _, children_user, children_system = open(record).read().split()[:5]
        if status != str(12):
            raise Failure(f"status {status} after the hang-up, expected 12")
        cpu_s = sum(float(m) * 60 + float(s) for m, s in (
            re.fullmatch(r"(\d+)m([\d.]+)s", t).groups() for t in (children_user, children_system)))
        if cpu_s > HANG_UP_CPU_LIMIT_S:
            raise Failure(f"{cpu_s:g} s of CPU time: a spin after the hang-up")
    return check


def signals_and_the_end(shell, directory, korvale):
    return [
        ("the shell's prompt", lambda terminal: wait_for_shell(terminal, shell, 0)),
        ("Ctrl-Z, fg, Ctrl-Z: the terminal put back both times",
         check_second_suspend(shell, directory)),
        ("SIGINT from another process: no ^C, the terminal put back",
         check_interrupt_from_a_process(shell, directory)),
        ("korvale | head -c 100: SIGPIPE, the terminal put back",
         check_output_pipe_closed(shell, directory)),
        ("a line typed for the shell during the closing cls reaches the shell",
         check_line_during_the_last_cls(shell, directory,
                                        program_with_a_slow_cls(korvale, directory))),
        ("SIGHUP ignored, the terminal hung up: status 12", check_hung_up_with_sighup_ignored(
            directory)),
    ]


# (name, the terminal's program: "korvale" or a shell, the checks made from
# the session's directory and the program's path).
SESSIONS = [
    (f"keys pasted behind the end of the run reach the shell, under {name}", name,
     lambda directory, korvale, name=name: keys_after_the_end(SHELLS[name], directory))
    for name in ("dash", "bash")
] + [
    (f"Ctrl-C and Ctrl-\\ while a screen command runs, under {name}", name,
     lambda directory, korvale, name=name: keys_during_a_screen_command(
         SHELLS[name], directory, korvale))
    for name in ("dash", "bash")
] + [
    ("signals and the terminal's end, under dash", "dash",
     lambda directory, korvale: signals_and_the_end(SHELLS["dash"], directory, korvale)),
    ("Ctrl-Z where no stop can follow", "korvale",
     lambda directory, korvale: suspend_without_a_stop()),
    ("answers kept to rows 22 to 24", "korvale",
     lambda directory, korvale: answers_kept_to_their_rows()),
    ("the terminal's settings changed from elsewhere", "korvale",
     lambda directory, korvale: settings_changed_under_the_program()),
    ("fg without a continuation, under bash", "bash",
     lambda directory, korvale: fg_without_a_continuation(SHELLS["bash"])),
]


def run_session(kind, korvale, session):
    name, program, make_checks = session
    return run_session_in(kind, name, program, "korvale-impatient-", lambda directory: (
        argv_of(program, korvale, directory), make_checks(directory, korvale)))


def main():
    return run_every_session(__doc__, SESSIONS, run_session)


if __name__ == "__main__":
    sys.exit(main())
