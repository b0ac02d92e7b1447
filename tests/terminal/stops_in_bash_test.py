#!/usr/bin/env python3
"""Stops and the background under an interactive bash, with every command
typed at its prompt as a user would: KORVALE stopped with the suspend key
and brought back by fg, or sent on by bg first, at idle prompts, with part
of an answer passed on by Ctrl-D, and while a screen command is under way;
started in the background, in a window too small for the screen and in one
that fits (no screen command may run there); sent to the background at an
idle prompt with SIGTTOU ignored; and run where a stop cannot take
(SIGTTOU ignored, an orphaned process group), where it must write as the
terminal lets it and run to its end.

Checked besides the screens: how bash reports the job; the bytes that
reach the terminal while the program is in the background (none) and after
fg (the screen, the result block and the prompt once each); the state and
CPU time of the job's processes while stopped; and the exit status and CPU
time of a run whose stops cannot take.

Usage: stops_in_bash_test.py {tmux|xterm.js} KORVALE_EXECUTABLE
"""

import contextlib
import os
import re
import signal
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from dialogue_in_terminal_test import (END_OF_FILE_KEY, ERASE_KEY, RECEIVER_LAT, RECEIVER_LNG,
                                       Step, check_start_up, check_step, output_still,
                                       run_checks, run_every_session, wait_for_screen)
from korvale_screen import (COLUMNS, FIELDS, MENU_PROMPT, RESULT_LINES, ROWS, TITLE_1,
                            expected_rows, prompt_cursor, window_too_small)
from terminals import open_terminal
from tmux_terminal import Failure, wait_until

# bash's prompt, with the status of the last command: the status of a run
# of the program shows at the prompt that follows it.
PROMPT = "[$?] bash$ "
PROMPT_END = b"] bash$ "
# Without bracketed paste, bash writes no control string at its prompt: a
# control string on the terminal while the program is in the background is
# the program's or its screen commands'.
INPUTRC = "set enable-bracketed-paste off\n"
# A command interpreter that waits before it runs each screen command, so
# that the suspend key lands while a command is under way.
SLOW_INTERPRETER = '#!/bin/sh\nsleep 0.4\nexec "$2"\n'
LITERAL_NEXT_KEY = "\x16"  # Ctrl-V: the next key is taken as it is
# Where the stop cannot take, the answers come from this file: FROM lat
# 45 00 00.0, then q.
ANSWERS = "1\n450000.0\nq\n"
# The whole run's CPU time, the program's and its screen commands', far
# above what it needs and far below what a busy wait takes in the time the
# run is given.
RUN_LIMIT_S = 10.0
# Under the sanitizers the run itself takes over a second of CPU.
CPU_LIMIT_S = 4.0
# Clock ticks (of 10 ms) that ten looks for the front may take in a second,
# under the sanitizers on a loaded machine: a look takes well under a
# millisecond, but a tick is counted whole.
BACKGROUND_LOOK_TICKS = 2


def write_interpreter(path, script):
    """Writes `script`, a command interpreter for COMSPEC, as an executable."""
    with open(path, "w") as file:
        file.write(script)
    os.chmod(path, 0o755)


def bash_argv(korvale, directory):
    """An interactive bash of no start-up files, that finds the program as
    `korvale` and keeps no history."""
    inputrc = os.path.join(directory, "inputrc")
    with open(inputrc, "w") as file:
        file.write(INPUTRC)
    path = os.path.dirname(korvale) + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")
    return ["env", f"PATH={path}", f"PS1={PROMPT}", "HISTFILE=", f"INPUTRC={inputrc}",
            "bash", "--norc", "--noprofile", "-i"]


def since(terminal, start):
    return terminal.output()[start:]


def wait_for_prompt(terminal, start, status=None):
    """Waits for bash's prompt after the output's byte `start`; with
    `status`, a prompt that shows it as the last command's status."""
    wanted = PROMPT_END if status is None else f"[{status}] bash$ ".encode()
    wait_until(lambda: wanted in since(terminal, start), f"bash's prompt {wanted!r}")


def command(terminal, line, status=None):
    """Types `line` at bash's prompt and waits for the next prompt; gives
    what was written meanwhile."""
    start = len(terminal.output())
    terminal.type_line(line)
    wait_for_prompt(terminal, start, status)
    return since(terminal, start)


def check_bash_prompt(terminal):
    wait_for_prompt(terminal, 0, 0)


def start_program(line="korvale"):
    def check(terminal):
        terminal.type_line(line)
        check_start_up(terminal)
    return check


def suspend(terminal):
    """The suspend key; waits until bash reports the job stopped and prompts."""
    start = len(terminal.output())
    terminal.press_suspend_key()
    wait_until(lambda: re.search(rb"Stopped.*\r\n.*" + re.escape(PROMPT_END),
                                 since(terminal, start)), "bash to report the job stopped")


# /proc/PID/stat, after the command's name in parentheses: the state, the
# parent, the process group, the session, the terminal, ...; utime and stime
# are the 12th and 13th fields from there.
def process_stat(pid):
    with open(f"/proc/{pid}/stat") as file:
        text = file.read()
    name = text[text.index("(") + 1:text.rindex(")")]
    fields = text[text.rindex(")") + 2:].split()
    return name, fields[0], int(fields[2]), int(fields[4]), int(fields[11]) + int(fields[12])


def processes_on(terminal):
    """{pid: (name, state, group, cpu ticks)} of the processes whose
    controlling terminal is the terminal's."""
    device = os.stat(terminal.tty_name()).st_rdev
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            name, state, group, tty, ticks = process_stat(entry)
        except (OSError, ValueError, IndexError):
            continue  # ended meanwhile
        if tty == device:
            found[int(entry)] = (name, state, group, ticks)
    return found


def job_processes(terminal):
    """{pid: (name, state, cpu ticks)} of the process group of the program's
    run, empty when it is not running."""
    processes = processes_on(terminal)
    groups = {group for name, _, group, _ in processes.values() if name == "korvale"}
    return {pid: (name, state, ticks) for pid, (name, state, group, ticks) in processes.items()
            if group in groups}


def bytes_read(terminal):
    """How many bytes the program has read so far, from its input and its
    notes of continuations."""
    pid = next(pid for pid, (name, _, _) in job_processes(terminal).items()
               if name == "korvale")
    with open(f"/proc/{pid}/io") as file:
        return int(next(line for line in file if line.startswith("rchar:")).split()[1])


def describe(processes):
    return ", ".join(f"{name} {pid} in state {state}"
                     for pid, (name, state, _) in sorted(processes.items()))


def all_stopped(processes):
    return bool(processes) and all(state == "T" for _, state, _ in processes.values())


def check_job_stopped(terminal):
    """Every process of the job stopped, bash's jobs reports it stopped, and
    none of them uses any CPU time over a second."""
    try:
        wait_until(lambda: all_stopped(job_processes(terminal)), "the whole job to stop")
    except Failure:
        raise Failure(f"not the whole job stopped: {describe(job_processes(terminal))}") from None
    before = job_processes(terminal)
    time.sleep(1.0)
    after = job_processes(terminal)
    if after != before:
        raise Failure(f"while stopped: {describe(before)}; a second later {describe(after)}, "
                      f"CPU ticks {[p[2] for p in before.values()]} then "
                      f"{[p[2] for p in after.values()]}")
    jobs = command(terminal, "jobs")
    if not re.search(rb"\[1\]\+ +Stopped", jobs):
        raise Failure(f"bash does not report the job stopped: {jobs!r}")


# The lines bash writes at its prompt while the job is in the background:
# the echo of the commands typed, and its reports of the job.
BASH_LINES = re.compile(rb"(\[\d+\] bash\$ )?(bg|jobs|korvale &)?|\[1\] \d+|\[1\]\+ .* &"
                        rb"|\[1\]\+ +Stopped .*")


def check_nothing_from_the_program(written):
    """Nothing but bash's own lines: not a byte of the program or its screen
    commands, not even a control string that moves the cursor."""
    lines = written.split(b"\r\n")
    strangers = [line for line in lines if not BASH_LINES.fullmatch(line)]
    if b"\x1b" in written or strangers:
        raise Failure(f"written while in the background: {written!r}")


def check_stopped_and_silent(terminal, start):
    """The job stopped as check_job_stopped finds it, and nothing of the
    program written since the output's byte `start`, whether it stopped or
    not."""
    try:
        check_job_stopped(terminal)
    finally:
        check_nothing_from_the_program(since(terminal, start))


def check_drawn_once_after_fg(terminal, start, positions, prompt):
    """fg, typed at bash's prompt, brings the program back: the whole screen
    with `prompt` (followed by what the program shows as read already), and
    once the output is still, the screen, the result block and the prompt
    each written once since fg."""
    terminal.type_line("fg")
    wait_for_screen(terminal, expected_rows(positions, prompt=prompt.expandtabs()),
                    prompt_cursor(prompt.expandtabs()))
    wait_until(lambda: output_still(terminal), "the output to be still")
    wait_for_screen(terminal, expected_rows(positions, prompt=prompt.expandtabs()),
                    prompt_cursor(prompt.expandtabs()))
    written = since(terminal, start)
    for what, text in (("the whole screen", TITLE_1), ("the result block", RESULT_LINES[0][1]),
                       ("the prompt", prompt)):
        count = written.count(text.encode())
        if count != 1:
            raise Failure(f"{what} written {count} times after fg, expected once: {written!r}")


def check_bg_then_fg(positions, prompt):
    """At an idle prompt: the suspend key, bg, the job stopped again as it
    reads the terminal, nothing written, then fg."""
    def check(terminal):
        suspend(terminal)
        start = len(terminal.output())
        command(terminal, "bg")
        check_stopped_and_silent(terminal, start)
        check_drawn_once_after_fg(terminal, len(terminal.output()), positions, prompt)
    return check


def check_passed_on_and_suspended(positions, prompt, keys, shown):
    """`keys` typed and passed on by Ctrl-D, the suspend key, fg: the whole
    screen, and after the prompt `shown`, the whole part of the answer read
    so far as the terminal echoed it."""
    def check(terminal):
        read_before = bytes_read(terminal)
        terminal.type_keys(keys)
        terminal.type_keys(END_OF_FILE_KEY)
        # The suspend key comes once the program has read the part passed
        # on, so that the part is shown as read, not as still being typed.
        passed_on = len(keys.replace(LITERAL_NEXT_KEY, ""))
        wait_until(lambda: bytes_read(terminal) >= read_before + passed_on,
                   "the program to read the part passed on")
        suspend(terminal)
        check_drawn_once_after_fg(terminal, len(terminal.output()), positions, prompt + shown)
    return check


def check_quit_to_bash(terminal):
    """q clears the screen, and bash shows the status 0 at its prompt."""
    start = len(terminal.output())
    terminal.type_line("q")
    wait_for_prompt(terminal, start, 0)


def answers_passed_on_across_stops():
    """Parts of answers passed on by Ctrl-D before a stop come back after
    the prompt as the terminal echoed them, and the part read before one
    stop survives the next: 07, stop, 40, stop, 012.5 is FROM lng 0740012.5."""
    lat_prompt, lng_prompt = FIELDS[1].prompt, FIELDS[2].prompt
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale typed at the prompt: the start-up screen", start_program()),
        ("Ctrl-Z at the menu, bg, fg: stopped in the background, drawn once after fg",
         check_bg_then_fg({}, MENU_PROMPT)),
        ("choose 1", lambda terminal: check_step(terminal, Step("", "1", lat_prompt))),
        ("Ctrl-Z at the FROM lat prompt, bg, fg: drawn once after fg",
         check_bg_then_fg({}, lat_prompt)),
        ("5, Tab, Ctrl-V BackSpace passed on, Ctrl-Z, fg: shown as echoed",
         check_passed_on_and_suspended({}, lat_prompt, "5\t" + LITERAL_NEXT_KEY + ERASE_KEY,
                                       "5\t^?")),
        ("Enter: the answer rejected, asked again",
         lambda terminal: check_step(terminal, Step("", "", lat_prompt))),
        ("'52 12 ' passed on, Ctrl-Z, fg: the blanks shown as blanks",
         check_passed_on_and_suspended({}, lat_prompt, "52 12 ", "52 12 ")),
        ("30.5: FROM lat 52 12 30.5 accepted",
         lambda terminal: check_step(terminal, Step("", "30.5", MENU_PROMPT, RECEIVER_LAT))),
        ("choose 2", lambda terminal: check_step(
            terminal, Step("", "2", lng_prompt, RECEIVER_LAT))),
        ("07 passed on, Ctrl-Z, fg: 07 after the prompt",
         check_passed_on_and_suspended(RECEIVER_LAT, lng_prompt, "07", "07")),
        ("40 passed on, Ctrl-Z, fg: 0740 after the prompt",
         check_passed_on_and_suspended(RECEIVER_LAT, lng_prompt, "40", "0740")),
        ("012.5: FROM lng 74 00 12.5 accepted",
         lambda terminal: check_step(terminal, Step("", "012.5", MENU_PROMPT, RECEIVER_LNG))),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


# bg sends the job back to the background this many times, each time with
# the screen command stopped in its wait for the front.
BACKGROUND_TIMES = 3


def check_bg_while_drawing(terminal):
    """2 and Enter at the menu, and the suspend key while the interpreter
    waits to run the screen command; bg again and again: each time the
    command stops the whole job, which bash reports stopped, and nothing
    reaches the terminal; fg draws the whole screen once."""
    terminal.type_line("2")
    wait_until(lambda: any(name == "sleep" for name, _, _ in job_processes(terminal).values()),
               "the interpreter's wait")
    suspend(terminal)
    start = len(terminal.output())
    for _ in range(BACKGROUND_TIMES):
        command(terminal, "bg")
        check_stopped_and_silent(terminal, start)
    check_drawn_once_after_fg(terminal, len(terminal.output()), RECEIVER_LAT, FIELDS[2].prompt)


def suspended_in_a_screen_command(interpreter):
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale with slow screen commands: the start-up screen",
         start_program(f"COMSPEC={interpreter} korvale")),
        ("choose 1", lambda terminal: check_step(terminal, Step("", "1", FIELDS[1].prompt))),
        ("FROM lat 52 12 30.5 accepted", lambda terminal: check_step(
            terminal, Step("", "52 12 30.5", MENU_PROMPT, RECEIVER_LAT))),
        (f"2, Ctrl-Z in a screen command, bg {BACKGROUND_TIMES} times: stopped each time, "
         "nothing written, no CPU used; fg: one drawing", check_bg_while_drawing),
        ("0740012.5: FROM lng 74 00 12.5 accepted", lambda terminal: check_step(
            terminal, Step("", "0740012.5", MENU_PROMPT, RECEIVER_LNG))),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


def check_started_in_the_background(size):
    """korvale & in a window too small: the job stops before its first
    byte, not even the line about the size is written; fg writes it."""
    def check(terminal):
        start = len(terminal.output())
        command(terminal, "korvale &")
        check_stopped_and_silent(terminal, start)
        start = len(terminal.output())
        terminal.type_line("fg")
        message = window_too_small(*size).encode()
        wait_until(lambda: message in since(terminal, start), "the line about the size")
        wait_until(lambda: output_still(terminal), "the output to be still")
        written = since(terminal, start)
        if written.count(message) != 1 or b"\x1b" in written:
            raise Failure(f"after fg: {written!r}")
    return check


def started_in_the_background(size):
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale &: nothing written until fg, then the line about the size",
         check_started_in_the_background(size)),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


def check_no_command_in_the_background(directory, record):
    """korvale & in a window that fits, its commands run by an interpreter
    that notes each one in `record`: the job stops before it runs a single
    screen command or writes a byte; fg draws the start-up screen."""
    def check(terminal):
        command(terminal, f"export COMSPEC={os.path.join(directory, 'recording-sh')}", 0)
        start = len(terminal.output())
        command(terminal, "korvale &")
        check_stopped_and_silent(terminal, start)
        if os.path.exists(record):
            with open(record) as file:
                raise Failure(f"screen commands run in the background: {file.read()!r}")
        terminal.type_line("fg")
        check_start_up(terminal)
    return check


def started_in_the_background_in_a_window_that_fits(directory):
    record = os.path.join(directory, "commands-run")
    write_interpreter(os.path.join(directory, "recording-sh"),
                      f'#!/bin/sh\nprintf "%s\\n" "$2" >>"{record}"\nexec "$2"\n')
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale &: stopped before any screen command runs; fg: the start-up screen",
         check_no_command_in_the_background(directory, record)),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


def idle_with_sigttou_ignored():
    """SIGTTOU ignored, so a writer in the background cannot be stopped: a
    program that waits at its prompt when bg continues it must not start
    drawing there, but stop as a read of the terminal stops it."""
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale with SIGTTOU ignored: the start-up screen",
         start_program("(trap '' TTOU; korvale)")),
        ("Ctrl-Z at the menu, bg: stopped, nothing written; fg: drawn once",
         check_bg_then_fg({}, MENU_PROMPT)),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


def check_only_looks(terminal, what):
    """Over a second, each process of the job takes at most
    BACKGROUND_LOOK_TICKS of CPU time, as ten looks for the front do, where
    a wait that spins would take them all."""
    before = job_processes(terminal)
    time.sleep(1.0)
    after = job_processes(terminal)
    used = [a[2] - b[2] for a, b in zip(after.values(), before.values())]
    if len(after) != len(before) or max(used, default=0) > BACKGROUND_LOOK_TICKS:
        raise Failure(f"CPU used {what}: {describe(before)}, then {describe(after)}")


def check_bg_idle_then_fg(positions, prompt):
    """At an idle prompt with SIGTTIN ignored, so that a read in the
    background cannot stop the program: the suspend key, bg; the program
    waits for the front without a byte written, looking for it ten times a
    second, which takes at most BACKGROUND_LOOK_TICKS of CPU time in a
    second where a wait that spins would take them all, and fg draws it
    once."""
    def check(terminal):
        suspend(terminal)
        start = len(terminal.output())
        command(terminal, "bg")
        check_only_looks(terminal, "in the background")
        check_nothing_from_the_program(since(terminal, start))
        check_drawn_once_after_fg(terminal, len(terminal.output()), positions, prompt)
    return check


def check_stopped_then_a_line_for_bash(positions, prompt):
    """SIGSTOP to the job at an idle prompt, so that the program keeps its
    mode, bg, and a line typed for bash while the program waits behind it
    with SIGTTIN ignored: the program does not read it (the read would fail
    and end the run), and fg draws it once. The line is typed while bash
    runs a sleep in front, so that it waits in the terminal's queue, where
    the program sees it: the program looks at it ten times a second, which
    takes at most BACKGROUND_LOOK_TICKS of CPU time in a second."""
    def check(terminal):
        start = len(terminal.output())
        program = next(pid for pid, (name, _, _) in job_processes(terminal).items()
                       if name == "korvale")
        os.killpg(os.getpgid(program), signal.SIGSTOP)
        wait_until(lambda: re.search(rb"Stopped.*\r\n.*" + re.escape(PROMPT_END),
                                     since(terminal, start)), "bash to report the job stopped")
        command(terminal, "bg")
        start = len(terminal.output())
        terminal.type_line("sleep 2")
        wait_until(lambda: "sleep" in (name for name, _, _, _ in processes_on(terminal).values()),
                   "bash to run the sleep")
        terminal.type_line("true")
        wait_until(lambda: b"true" in since(terminal, start), "the line for bash to be echoed")
        check_only_looks(terminal, "with bash's line waiting")
        wait_for_prompt(terminal, start, 0)
        if not job_processes(terminal):
            raise Failure("the program ended in the background")
        check_drawn_once_after_fg(terminal, len(terminal.output()), positions, prompt)
    return check


def idle_with_sigttin_ignored():
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale with SIGTTIN ignored: the start-up screen",
         start_program("(trap '' TTIN; korvale)")),
        ("Ctrl-Z at the menu, bg: idle, nothing written, no CPU; fg: drawn once",
         check_bg_idle_then_fg({}, MENU_PROMPT)),
        ("SIGSTOP at the menu, bg, a line for bash during its sleep: looked at ten times a "
         "second, not read; fg: drawn once",
         check_stopped_then_a_line_for_bash({}, MENU_PROMPT)),
        ("q: back at bash's prompt, status 0", check_quit_to_bash),
    ]


def check_output_to_a_file(directory):
    """korvale > FILE at bash's prompt: standard output is no terminal, so
    nothing counts as the background; the answers typed at the terminal
    run the program to its end, status 0, and the file holds the screen."""
    def check(terminal):
        screen = os.path.join(directory, "screen")
        terminal.type_line(f"korvale >{screen}")
        wait_until(lambda: os.path.exists(screen) and MENU_PROMPT.encode() in
                   open(screen, "rb").read(), "the menu prompt in the file")
        start = len(terminal.output())
        terminal.type_line("1")
        terminal.type_line("450000.0")
        terminal.type_line("q")
        wait_for_prompt(terminal, start, 0)
        with open(screen, "rb") as file:
            written = file.read()
        if TITLE_1.encode() not in written or b"45. 0. 0.0" not in written:
            raise Failure(f"the file does not hold the screen: {written[-300:]!r}")
    return check


def output_to_a_file(directory):
    return [
        ("bash's prompt", check_bash_prompt),
        ("korvale > file: FROM lat and q typed, status 0, the screen in the file",
         check_output_to_a_file(directory)),
    ]


def check_runs_to_its_end(directory, line):
    """`line` runs the program in the background with its answers from a
    file, where its stops cannot take, and records its status and bash's
    times of its children: the program writes its screen as the terminal
    lets it and quits with status 0, within a bound and with little CPU."""
    def check(terminal):
        record = os.path.join(directory, "run-record")
        if os.path.exists(record):
            os.remove(record)
        start = len(terminal.output())
        command(terminal, line.format(answers=os.path.join(directory, "answers"), record=record))

        def recorded():
            with open(record) as file:
                return file.read().splitlines()

        wait_until(lambda: os.path.exists(record) and len(recorded()) == 3,
                   "the program to end", limit_s=RUN_LIMIT_S)
        status, _, children = recorded()
        cpu_s = sum(float(m) * 60 + float(s)
                    for m, s in re.findall(r"(\d+)m([\d.]+)s", children))
        if status != "0" or cpu_s > CPU_LIMIT_S:
            raise Failure(f"status {status}, CPU time {cpu_s:g} s")
        try:
            wait_until(lambda: all(text.encode() in since(terminal, start)
                                   for text in (TITLE_1, MENU_PROMPT)), "the screen")
        except Failure:
            raise Failure(f"the screen not written: {since(terminal, start)!r}") from None
    return check


def stop_cannot_take(directory):
    with open(os.path.join(directory, "answers"), "w") as file:
        file.write(ANSWERS)
    recorded = "korvale <{answers}; echo $? >{record}; times >>{record}"
    return [
        ("bash's prompt", check_bash_prompt),
        ("SIGTTOU ignored in a subshell in the background: the program runs to its end",
         check_runs_to_its_end(directory, f"(trap '' TTOU; {recorded}) &")),
        ("an orphaned process group, (korvale &): the program runs to its end",
         check_runs_to_its_end(directory, f"( ({recorded}) & )")),
    ]


SESSIONS = (
    ("an idle prompt sent to the background with SIGTTIN ignored", (COLUMNS, ROWS),
     lambda directory: idle_with_sigttin_ignored()),
    ("output to a file in an interactive shell", (COLUMNS, ROWS), output_to_a_file),
    ("answers passed on by Ctrl-D across stops, bg and fg at idle prompts", (COLUMNS, ROWS),
     lambda directory: answers_passed_on_across_stops()),
    ("Ctrl-Z while a screen command waits, bg again and again, fg", (COLUMNS, ROWS),
     lambda directory: suspended_in_a_screen_command(os.path.join(directory, "slow-sh"))),
    ("korvale & in a window of 70x20", (70, 20),
     lambda directory: started_in_the_background((70, 20))),
    ("korvale & in a window that fits, with a recording interpreter", (COLUMNS, ROWS),
     started_in_the_background_in_a_window_that_fits),
    ("where the stop cannot take", (COLUMNS, ROWS), stop_cannot_take),
    ("an idle prompt sent to the background with SIGTTOU ignored", (COLUMNS, ROWS),
     lambda directory: idle_with_sigttou_ignored()),
)


def end_leftovers(terminal):
    """Ends the program's processes that outlive a failed check, such as a
    run in an orphaned process group."""
    for pid in job_processes(terminal):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


@contextlib.contextmanager
def bash_terminal(kind, directory, korvale, size):
    """An interactive bash in a terminal of `size`; the program's processes
    that outlive a failed check are ended with it."""
    with open_terminal(kind, directory, bash_argv(korvale, directory), *size,
                       unset=("COMSPEC",)) as terminal:
        try:
            yield terminal
        finally:
            end_leftovers(terminal)


def run_session(kind, korvale, session):
    name, size, make_checks = session
    with tempfile.TemporaryDirectory(prefix="korvale-stops-") as directory:
        write_interpreter(os.path.join(directory, "slow-sh"), SLOW_INTERPRETER)
        return run_checks(kind, name, make_checks(directory),
                          lambda: bash_terminal(kind, directory, korvale, size))


def main():
    return run_every_session(__doc__, SESSIONS, run_session)


if __name__ == "__main__":
    sys.exit(main())
