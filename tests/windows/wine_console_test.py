#!/usr/bin/env python3
"""Runs the Windows build under Wine in a real terminal, a tmux pane, where
Wine gives it a Windows console. The program runs its real screen commands
through Wine's cmd (the Console API programs, and cmd's own cls), so it must
show what the Linux build shows in a terminal: at 80x25, all 25 rows and
the cursor at every prompt of a worked example, and a cleared screen after
q. More runs: Ctrl-Z and Enter at the menu end the input; a console window
of 78x25 gets only the line about its size; in a window of 80x30 over a
larger buffer the screen keeps to the window's first 25 rows. The console
window shrinks to 80x22 mid-session and grows back, and one Enter must bring
back the whole screen. Wine's console does not follow a change of the
terminal's size, so the window is changed through the Console API, by a
stand-in for clrcmd (RESIZING_CLRCMD_EXE) in a copy of the program's tree.
And cls.exe, which cmd never runs in place of its own cls, is run by its
full path over a console full of text; with ComSpec set to nothing, with
PATH set or unset, no screen command runs; and with the program's output
redirected to a file the screen commands still clear the console.
LAUNCHER_EXE runs the program with the environment or the screen buffer
that Wine and cmd cannot give it.

Ctrl-C ends the program as it ends any program without a handler of its
own, at the menu prompt and while a screen command runs: STALLING_EXE, as
the interpreter that ComSpec names or as clrcmd run by the system call,
holds the command back until the test has pressed Ctrl-C.

A terminal shows only the console's window, and Wine's console starts with
a buffer exactly as large: so each screen command is also run by a probe
(PROBE_EXE) that makes the buffer larger than the window on both sides,
scrolls the window down and reads back what the command did to every row
of the buffer, the colours of its cells and the cursor.

Under Wine keys typed before the console is ready arrive wrong, so every
step waits for the program's prompt, on the screen, before it types.

Usage: wine_console_test.py KORVALE_EXE RESIZING_CLRCMD_EXE PROBE_EXE LAUNCHER_EXE STALLING_EXE
"""

import os
import shlex
import shutil
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "terminal"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
import dialogue_in_terminal_test as dialogue
import tmux_terminal
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, MENU_PROMPT, ROWS,
                            ZERO_FIGURES, describe_difference, expected_rows,
                            prompt_cursor, typed_answer, window_too_small)
from checks import once_more_if_it_fails
from terminals import open_terminal
from tmux_terminal import Failure, wait_until

# Every screen command starts two Windows processes (cmd and the command),
# which takes Wine about a second on a busy machine.
tmux_terminal.POLL_LIMIT_S = 60.0

END_OF_FILE = "korvale: end of file reached on standard input"
STALE_ROW = "stale text that a screen command must clear, row"


def write_script(directory, name, *lines):
    """The shell script `name` in `directory`, of these lines; gives its path."""
    script = os.path.join(directory, name)
    with open(script, "w") as file:
        file.write("".join(f"{line}\n" for line in ("#!/bin/sh", *lines)))
    os.chmod(script, 0o755)
    return script


def write_launcher(directory, korvale):
    """A shell script that starts korvale.exe under Wine. The terminal's
    suspend key is switched off first: a Windows console has none, and with
    it Ctrl-Z would stop the process instead of reaching the console."""
    return write_script(directory, "korvale-under-wine", "stty susp undef",
                        f"exec wine {shlex.quote(korvale)}")


def windows_path(path):
    """The path under Wine's drive Z:, the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def write_stale_rows(directory):
    """A text file of rows for cmd to type into Wine's console; gives its
    Windows path."""
    fill = os.path.join(directory, "fill.txt")
    with open(fill, "w") as file:
        file.write("".join(f"{STALE_ROW} {row}\r\n" for row in range(1, ROWS - 4)))
    return windows_path(fill)


def write_cls_launcher(directory, korvale):
    """A shell script that has cmd fill Wine's console with text, wait for
    Enter and then run cls.exe by its full path."""
    cls = os.path.join(os.path.dirname(korvale), os.pardir, "libexec", "korvale", "cls.exe")
    line = f"type {write_stale_rows(directory)} & set /p answer= & {windows_path(cls)}"
    return write_script(directory, "cls-under-wine", f"exec wine cmd /c {shlex.quote(line)}")


def run_cls(terminal):
    """cls.exe over rows of text: a blank screen, and status 0."""
    wait_until(lambda: f"{STALE_ROW} 1" in terminal.rows(), "the rows of text")
    terminal.type_line("")
    dialogue.program_ends_with_0(terminal)
    try:
        wait_until(lambda: dialogue.left_on_screen(terminal) == ([], {}), "a cleared screen")
    except Failure:
        raise Failure(f"screen not cleared: {dialogue.left_on_screen(terminal)}") from None
    yield "cls.exe over rows of text: a blank screen, status 0"


def line_about_the_size(terminal):
    """The line about the window's size once the program has written it
    whole, or None."""
    first = terminal.rows()[0]
    return first if first.startswith("Window ") and first.endswith("q quits:") else None


def wait_for_the_first_screen(terminal):
    """Waits for the menu prompt or the line about the size, whichever the
    program writes: a program that misreads the window's size fails the
    step at once, rather than after the wait for a screen that never
    comes."""
    wait_until(lambda: line_about_the_size(terminal)
               or any(row.startswith(MENU_PROMPT.rstrip()) for row in terminal.rows())
               or terminal.exit_status() is not None, "the menu prompt")


def check_start_up(terminal):
    """The start-up screen, in a window of 80x25 as the program must find
    it."""
    wait_for_the_first_screen(terminal)
    if line_about_the_size(terminal):
        raise Failure(f"the program took the window of {terminal.size()} for too small: "
                      f"{line_about_the_size(terminal)!r}")
    dialogue.check_start_up(terminal)


def example_steps():
    """Example 8 entered through the menu. Every step changes the screen, so
    the expected screen can only show once the program has taken the answer:
    the terminal's output is no sign here, since Wine's console redraws only
    the cells that changed."""
    example = next(e for e in EXAMPLES if e.number == 8)
    steps, shown = [], {}
    for number, position in example.positions().items():
        field = FIELDS[number]
        steps.append(dialogue.Step(f"choose {number}", field.menu_answer, field.prompt,
                                   dict(shown)))
        shown[number] = position
        figures = example.figures if number == 4 else ZERO_FIGURES
        name = " ".join(field.label.split()[1:3])  # "FROM lat"
        steps.append(dialogue.Step(f"{name} {typed_answer(position)} accepted",
                                   typed_answer(position), MENU_PROMPT, dict(shown), figures))
    return steps


def run_example(terminal):
    """The start-up screen, an ignored long answer, a worked example, and q."""
    check_start_up(terminal)
    yield "start-up screen"
    # The answer fills row 22 and wraps onto rows 23 and 24, which clrcmd
    # must blank before the prompt comes back.
    terminal.type_line("x" + "0123456789" * 10)
    dialogue.wait_for_screen(terminal, expected_rows(), prompt_cursor(MENU_PROMPT))
    yield "ignored menu answer wrapping onto rows 23 and 24 leaves nothing there"
    for step in example_steps():
        terminal.type_line(step.answer)
        dialogue.wait_for_screen(terminal,
                                 expected_rows(step.positions, step.figures, step.prompt),
                                 prompt_cursor(step.prompt))
        yield step.name
    dialogue.check_quit(terminal)
    yield "q clears the screen, exit status 0"


def run_ctrl_z(terminal):
    """Ctrl-Z and Enter at the menu: the input ends, with status 12, its
    diagnostic below the prompt, and the screen left as it was."""
    check_start_up(terminal)
    terminal.pane.send_keys("C-z")
    terminal.pane.send_keys("Enter")
    wait_until(lambda: terminal.exit_status() is not None, "the program to end")
    if terminal.exit_status() != 12:
        raise Failure(f"exit status {terminal.exit_status()}, expected 12")
    rows = terminal.rows()
    if END_OF_FILE not in rows:
        raise Failure(f"no row reads {END_OF_FILE!r}: {rows}")
    # The notice of the ended pane may scroll the screen up by a row, so the
    # rows are compared from the diagnostic upward.
    prompt_row = rows.index(END_OF_FILE) - 1
    if not rows[prompt_row].startswith(MENU_PROMPT):
        raise Failure(f"the row above the diagnostic reads {rows[prompt_row]!r}")
    above = ROWS - 5  # rows 2 to 21 of the screen
    kept, expected = rows[prompt_row - above:prompt_row], expected_rows()[1:1 + above]
    if kept != expected:
        raise Failure("screen changed:\n" + describe_difference(expected, kept))
    yield "Ctrl-Z and Enter at the menu end the input: status 12, screen kept"


def run_narrow_window(terminal):
    """The size of the console window, as Windows gives it, keeps the screen
    out of a window of 78x25; q there quits."""
    size = (COLUMNS - 2, ROWS)
    message = window_too_small(*size)
    wait_for_the_first_screen(terminal)
    if line_about_the_size(terminal) != message.rstrip():
        raise Failure(f"row 1 reads {terminal.rows()[0]!r}, expected {message.rstrip()!r}")
    shown = [message.rstrip()] + [""] * (ROWS - 1)
    dialogue.wait_for_screen(terminal, shown, (len(message), 0))
    yield "78x25: only the line about the size"
    terminal.type_line("q")
    dialogue.program_ends_with_0(terminal)
    yield "q there quits with status 0"


def redirected_launcher(output):
    """A launcher that has cmd fill Wine's console with text, then start
    korvale.exe with its output redirected to the file `output`."""
    def write_redirected_launcher(directory, korvale):
        line = (f"type {write_stale_rows(directory)} & {windows_path(korvale)} > "
                f"{windows_path(output)}")
        return write_script(directory, "korvale-to-a-file",
                            f"exec wine cmd /c {shlex.quote(line)}")
    return write_redirected_launcher


def output_to_a_file(output):
    """The program's output redirected to a file: the screen commands still
    clear the console, since they work on its screen buffer and not on the
    standard output that Wine hands them down from the program."""
    def run_output_to_a_file(terminal):
        def in_the_file(text):
            if not os.path.exists(output):
                return False
            with open(output, encoding="ascii", errors="replace") as file:
                return text in file.read()
        wait_until(lambda: in_the_file(MENU_PROMPT.rstrip()), "the menu prompt in the file")
        try:
            wait_until(lambda: not any(STALE_ROW in row for row in terminal.rows()),
                       "kor_scrn to clear the console")
        except Failure:
            raise Failure(f"the console was not cleared: {terminal.rows()}") from None
        yield "output to a file: kor_scrn clears the console, the screen goes to the file"
        terminal.type_line("q")
        dialogue.program_ends_with_0(terminal)
        yield "q there quits with status 0"
    return run_output_to_a_file


def probe_launcher(probe, command, report):
    """A launcher that runs the console probe (PROBE_EXE) on the screen
    command `command`, with its report in the file `report`."""
    def write_probe_launcher(directory, korvale):
        commands = os.path.join(os.path.dirname(korvale), os.pardir, "libexec", "korvale")
        line = (f"exec wine {shlex.quote(probe)} {shlex.quote(windows_path(report))} "
                f"{shlex.quote(windows_path(os.path.join(commands, command + '.exe')))}")
        return write_script(directory, "probe-under-wine", line)
    return write_probe_launcher


def read_probe_report(report):
    """The probe's report: the buffer's size, the window, the cursor before
    and after the command, and the kind of each row of the buffer."""
    with open(report) as file:
        lines = [line.split() for line in file]
    numbers = [[int(word) for word in line[1:]] for line in lines[:4]]
    return {"buffer": numbers[0], "window": numbers[1], "cursor before": numbers[2],
            "cursor after": numbers[3], "rows": [line[2] for line in lines[4:]]}


def expected_probe_rows(command, report):
    """What each screen command leaves in a buffer larger than its window,
    scrolled down: kor_scrn and cls blank every row of the buffer in the
    colours in use, not only the window's, and put the cursor in the
    buffer's top-left corner; home only moves it there; clrcmd blanks from
    the row below the cursor to row 24 of the window, the whole width of
    the buffer, and leaves the cursor where it was."""
    rows = len(report["rows"])
    if command in ("kor_scrn", "cls"):
        return ["blank"] * rows, [0, 0]
    if command == "home":
        return ["filled"] * rows, [0, 0]
    first = report["cursor before"][1] + 1
    last = report["window"][1] + ROWS - 2
    return (["blank" if first <= row <= last else "filled" for row in range(rows)],
            report["cursor before"])


def probed_command(command, report):
    """The screen command run by the console probe in a buffer of 100x60
    whose window of 80x25 starts at its row 20."""
    def run_probed_command(terminal):
        dialogue.program_ends_with_0(terminal)
        found = read_probe_report(report)
        if found["buffer"] != [100, 60] or found["window"] != [0, 20, COLUMNS - 1, 44]:
            raise Failure(f"the probe's console is not as set up: {found}")
        rows, cursor = expected_probe_rows(command, found)
        if found["rows"] != rows:
            wrong = [f"{row}: {kind}, expected {rows[row]}"
                     for row, kind in enumerate(found["rows"]) if kind != rows[row]]
            raise Failure(f"{command} left the buffer's rows {', '.join(wrong[:6])}"
                          + (f" and {len(wrong) - 6} more" if len(wrong) > 6 else ""))
        if found["cursor after"] != cursor:
            raise Failure(f"{command} left the cursor at {found['cursor after']}, "
                          f"expected {cursor}")
        yield f"{command} in a buffer of 100x60 scrolled to row 20: rows, colours and cursor"
    run_probed_command.__name__ = f"probed_{command}"
    return run_probed_command


def launched(helper, *settings, buffer=None, job_control=False):
    """A launcher that runs korvale.exe through LAUNCHER_EXE with these
    settings of its environment (NAME=VALUE, or NAME alone to unset it) and,
    given buffer=(COLUMNS, ROWS), a screen buffer of that size. With
    job_control the program runs as a job of its own in front of the
    terminal: under Wine a Ctrl-C is the terminal's SIGINT, which would
    otherwise end the shells that wait to record the exit status too."""
    arguments = [*(["--buffer", *map(str, buffer)] if buffer else []), *settings]

    def write_launched(directory, korvale):
        words = shlex.join(["wine", helper, *arguments, windows_path(korvale)])
        return write_script(directory, "korvale-launched", "stty susp undef",
                            *(["set -m", words] if job_control else [f"exec {words}"]))
    return write_launched


def blank_interpreter(path_unset):
    """ComSpec set to nothing runs no screen command, as an empty COMSPEC
    on Linux, rather than handing them to the system call: so q leaves the
    screen as it was, where kor_scrn would have cleared it. With PATH unset
    as well, the look-up of PATH fails before that of ComSpec, and the
    failure it leaves must not be taken for ComSpec's: Windows reports an
    empty value only by a length of 0 with no error of its own."""
    where = "PATH unset, ComSpec empty" if path_unset else "an empty ComSpec"

    def menu_shown(terminal):
        return any(row.startswith(MENU_PROMPT.rstrip()) for row in terminal.rows())

    def run_with_blank_interpreter(terminal):
        wait_for_the_first_screen(terminal)
        if not menu_shown(terminal):
            raise Failure(f"no menu prompt (exit status {terminal.exit_status()}): "
                          f"{written(terminal)}")
        terminal.type_line("q")
        dialogue.program_ends_with_0(terminal)
        yield f"{where}: q ends with status 0"
        if not menu_shown(terminal):
            raise Failure(f"the screen was cleared, so a screen command ran: {terminal.rows()}")
        yield f"{where}: no screen command runs, the screen is left after q"
    run_with_blank_interpreter.__name__ = ("blank_interpreter_without_path" if path_unset
                                           else "blank_interpreter_with_path")
    return run_with_blank_interpreter


def tall_window(terminal):
    """In a console window of 80x30 over a screen buffer of 100x60, the
    screen takes the window's rows 1 to 25. clrcmd counts its last row,
    24, from the window's top, not up from its bottom: the answer's tail on
    rows 23 and 24 goes, the instruction line on row 25 and the rows below
    it stay as they are."""
    below = [""] * (TALL_WINDOW[1] - ROWS)
    if terminal.size() != TALL_WINDOW:
        raise Failure(f"terminal is {terminal.size()}")
    wait_for_the_first_screen(terminal)
    if line_about_the_size(terminal):
        raise Failure(f"the program took the window for too small: {terminal.rows()[0]!r}")
    dialogue.wait_for_screen(terminal, expected_rows() + below, prompt_cursor(MENU_PROMPT))
    yield "80x30 over a buffer of 100x60: the start-up screen in rows 1 to 25"
    terminal.type_line("x" + "0123456789" * 10)
    dialogue.wait_for_screen(terminal, expected_rows() + below, prompt_cursor(MENU_PROMPT))
    yield "an ignored answer wrapping onto rows 23 and 24 leaves nothing there, row 25 stays"
    for step in example_steps()[:2]:
        terminal.type_line(step.answer)
        dialogue.wait_for_screen(terminal,
                                 expected_rows(step.positions, step.figures, step.prompt) + below,
                                 prompt_cursor(step.prompt))
        yield f"80x30: {step.name}"
    dialogue.check_quit(terminal)
    yield "80x30: q clears the screen, exit status 0"


def running(path):
    """Whether some process runs the program at `path`. Wine gives a
    Windows program's process the command line it was started with, which
    may name the program by a bare name; but the process maps the program's
    file, under its Unix path."""
    program = os.path.realpath(path)
    stem = os.path.splitext(os.path.basename(program))[0].lower()
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as file:
                if stem not in file.read().decode(errors="replace").lower():
                    continue
            with open(f"/proc/{entry}/maps") as file:
                if program in file.read():
                    return True
        except OSError:
            continue
    return False


def written(terminal):
    """The rows that hold text, in order: a one-row scroll, by tmux's notice
    of an ended pane, leaves them the same."""
    return dialogue.left_on_screen(terminal)[0]


def ctrl_c_ends(stand_in):
    """Ctrl-C ends a program that has no handler of its own, STALLING_EXE
    as it stalls: the status it ends with is the one the system gives for a
    Ctrl-C (Wine 8 gives 0; Windows, STATUS_CONTROL_C_EXIT)."""
    def run_reference(terminal):
        wait_until(lambda: not os.path.exists(stall_request(stand_in)), "the stand-in to stall")
        terminal.pane.send_keys("C-c")
        wait_until(lambda: terminal.exit_status() is not None, "the stand-in to end")
        CTRL_C_STATUS.append(terminal.exit_status())
        yield f"Ctrl-C ends a program without a handler of its own: status {CTRL_C_STATUS[0]}"
    return run_reference


def stall_request(stand_in):
    """The file that asks the stand-in at `stand_in` to stall."""
    return os.path.join(os.path.dirname(stand_in), "stall")


def interrupted(what, stand_in=None):
    """Ctrl-C at the menu prompt, or (given the stand-in for the interpreter
    or clrcmd, STALLING_EXE) while clrcmd runs after an answer: the program
    ends at once, with the status of a Ctrl-C to any program, and nothing
    more is drawn. The stand-in, started in the program's own group of
    processes on the console, gets the Ctrl-C too and ends with it, so it
    does not go on to run the command."""
    def run_interrupted(terminal):
        check_start_up(terminal)
        yield f"{what}: start-up screen"
        if stand_in:
            stalled = leave_request(os.path.dirname(stand_in), "stall")
            terminal.type_line("x")
            stalled()
            if not running(stand_in):
                raise Failure(f"no process is seen to run the stalled {stand_in}")
            yield f"{what}: x at the menu, clrcmd stalled"
        before = written(terminal)
        terminal.pane.send_keys("C-c")
        wait_until(lambda: terminal.exit_status() is not None or written(terminal) != before,
                   "the program to end")
        if terminal.exit_status() is None:
            raise Failure(f"the program went on after Ctrl-C: {terminal.rows()}")
        if not CTRL_C_STATUS or terminal.exit_status() != CTRL_C_STATUS[0]:
            raise Failure(f"exit status {terminal.exit_status()}, expected that of a Ctrl-C "
                          f"to a program without a handler, {CTRL_C_STATUS or 'not measured'}")
        if written(terminal) != before:
            raise Failure(f"drawn after Ctrl-C: {terminal.rows()}")
        yield f"{what}: Ctrl-C ends the program with status {CTRL_C_STATUS[0]}, nothing drawn"
        if stand_in:
            wait_until(lambda: not running(stand_in), "the stalled command to end too")
            if written(terminal) != before:
                raise Failure(f"drawn after Ctrl-C: {terminal.rows()}")
            yield f"{what}: the stalled command ended with the program, having drawn nothing"
    run_interrupted.__name__ = "interrupted_" + what.replace(" ", "_")
    return run_interrupted


def tree_with_clrcmd(directory, korvale, stand_in):
    """A copy of korvale.exe and its screen commands in `directory`, with
    `stand_in` as clrcmd and the real one beside it as real_clrcmd.exe;
    gives the copy's korvale.exe and command folder."""
    source = os.path.join(os.path.dirname(korvale), os.pardir, "libexec", "korvale")
    program_folder = os.path.join(directory, "bin")
    commands = os.path.join(directory, "libexec", "korvale")
    os.makedirs(program_folder)
    os.makedirs(commands)
    for name in ("kor_scrn", "home", "cls"):
        shutil.copy(os.path.join(source, f"{name}.exe"), commands)
    shutil.copy(os.path.join(source, "clrcmd.exe"), os.path.join(commands, "real_clrcmd.exe"))
    shutil.copy(stand_in, os.path.join(commands, "clrcmd.exe"))
    return shutil.copy(korvale, program_folder), commands


def leave_request(commands, name, text=""):
    """Leaves a request for the stand-in clrcmd; gives a function that waits
    until it has been carried out, which the stand-in shows by removing it."""
    path = os.path.join(commands, name)
    with open(path, "w") as file:
        file.write(text)
    return lambda: wait_until(lambda: not os.path.exists(path), f"the request {name!r}")


def resized_window(commands):
    """FROM latitude entered; at the FROM longitude prompt the window is
    80x22, and the answer given there clears the screen and gets the line
    about the size; grown back to 80x25, one Enter brings back the whole
    screen with both coordinates and the menu prompt."""
    def run_resized_window(terminal):
        p = next(e for e in EXAMPLES if e.number == 8).positions()
        steps = example_steps()
        check_start_up(terminal)
        for step in steps[:2]:
            terminal.type_line(step.answer)
            dialogue.wait_for_screen(terminal,
                                     expected_rows(step.positions, step.figures, step.prompt),
                                     prompt_cursor(step.prompt))
        yield "FROM lat entered"
        shrunk = leave_request(commands, "shrink-to", f"{COLUMNS} {ROWS - 3}")
        terminal.type_line(FIELDS[2].menu_answer)
        shrunk()
        wait_until(lambda: any(FIELDS[2].prompt.rstrip() in row for row in terminal.rows()),
                   "the FROM lng prompt")
        yield "2 chosen, the console window shrunk to 80x22 before the FROM lng prompt"
        terminal.type_line(typed_answer(p[2]))
        message = window_too_small(COLUMNS, ROWS - 3).rstrip()
        wait_until(lambda: terminal.rows()[0] == message, "the line about the size on row 1")
        yield "the answer given at 80x22: the line about the size alone at the top"
        leave_request(commands, "grow-back")()
        terminal.type_line("")
        dialogue.wait_for_screen(terminal, expected_rows({1: p[1], 2: p[2]}),
                                 prompt_cursor(MENU_PROMPT))
        yield "grown back to 80x25, Enter: the whole screen with both coordinates"
        dialogue.check_quit(terminal)
        yield "q clears the screen, exit status 0"
    return run_resized_window


# Set to 1, the test stops at the first run that fails. A run that fails
# waits a minute at each step it cannot see, so a slip that breaks every
# run would otherwise take many minutes to judge, as the mutants are.
STOP_AT_FIRST_FAILURE = "KORVALE_WINE_STOP_AT_FIRST_FAILURE"


class FirstFailure(Exception):
    """A run failed, and STOP_AT_FIRST_FAILURE asks to stop there."""


# The exit status that a Ctrl-C gives a program without a handler of its
# own, once ctrl_c_ends has measured it.
CTRL_C_STATUS = []
TALL_WINDOW = (COLUMNS, ROWS + 5)

SCENARIOS = ((run_example, (COLUMNS, ROWS)),
             (run_ctrl_z, (COLUMNS, ROWS)),
             (run_narrow_window, (COLUMNS - 2, ROWS)))


def run(korvale, scenario, size, launcher=write_launcher):
    """Runs one scenario in a terminal of its own, started by `launcher`;
    gives (passed, failed)."""
    passed = 0
    with tempfile.TemporaryDirectory(prefix="korvale-wine-console-") as directory:
        try:
            with open_terminal("tmux", directory, [launcher(directory, korvale)],
                               *size) as terminal:
                for name in scenario(terminal):
                    passed += 1
                    print(f"ok   {name}", flush=True)
        except (Failure, OSError, ValueError) as failure:
            print(f"FAIL after {passed} steps of {scenario.__name__}: {failure}")
            return passed, 1
    return passed, 0


def stand_in_copy(directory, stalling):
    """A copy of STALLING_EXE in a folder of its own in `directory`, so that
    its request file and its process are its own; gives the copy's path."""
    folder = tempfile.mkdtemp(dir=directory)
    return shutil.copy(stalling, os.path.join(folder, "stalling_command.exe"))


def stand_in_launcher(stand_in):
    """A launcher that runs the stand-in alone, as a job of its own (see
    launched), in place of korvale.exe."""
    def write_stand_in_launcher(directory, korvale):
        return write_script(directory, "stand-in-under-wine", "set -m",
                            shlex.join(["wine", stand_in]))
    return write_stand_in_launcher


def ctrl_c_runs(korvale, launcher, stalling, directory):
    """Ctrl-C to a program without a handler, then to korvale.exe at the
    menu prompt with its real commands, and while clrcmd stalls: through an
    interpreter that ComSpec names, and with ComSpec unset, where the
    system call runs the command through cmd. Wine cannot send Ctrl-Break
    (it refuses the event), and a terminal has no key for it."""
    reference = stand_in_copy(directory, stalling)
    yield (ctrl_c_ends(reference), stand_in_launcher(reference), korvale,
           lambda: open(stall_request(reference), "w").close())
    yield (interrupted("at the menu prompt"), launched(launcher, job_control=True), korvale, None)
    interpreter = stand_in_copy(directory, stalling)
    yield (interrupted("ComSpec naming a stalling interpreter", interpreter),
           launched(launcher, f"ComSpec={windows_path(interpreter)}", job_control=True), korvale,
           None)
    program, commands = tree_with_clrcmd(os.path.join(directory, "tree"), korvale, stalling)
    yield (interrupted("ComSpec unset, a stalling clrcmd", os.path.join(commands, "clrcmd.exe")),
           launched(launcher, "ComSpec", job_control=True), program, None)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    korvale, resizer, probe, launcher, stalling = map(os.path.abspath, sys.argv[1:])
    passed = failed = 0

    # Wine now and then fails to start one of the processes a scenario
    # starts, or loses a process's connection to its server as it ends
    # ("wine client error"). So a scenario that fails is run once more, in a
    # new terminal, and counts as failed only if it fails again: a slip of
    # the program fails both runs, and the first failure is shown too. A
    # mutant's run (STOP_AT_FIRST_FAILURE) is judged by one failure.
    def run_and_count(program, scenario, size, how=write_launcher, prepare=None):
        nonlocal passed, failed
        stop_at_first = os.environ.get(STOP_AT_FIRST_FAILURE) == "1"
        ok, bad = once_more_if_it_fails(lambda: run(program, scenario, size, how),
                                        lambda result: result[1] != 0, stop_at_first, prepare)
        passed, failed = passed + ok, failed + bad
        if bad and stop_at_first:
            raise FirstFailure()

    try:
        for scenario, size in SCENARIOS:
            run_and_count(korvale, scenario, size)
        run_and_count(korvale, tall_window, TALL_WINDOW, launched(launcher, buffer=(100, 60)))
        run_and_count(korvale, run_cls, (COLUMNS, ROWS), write_cls_launcher)
        run_and_count(korvale, blank_interpreter(False), (COLUMNS, ROWS),
                      launched(launcher, "ComSpec="))
        run_and_count(korvale, blank_interpreter(True), (COLUMNS, ROWS),
                      launched(launcher, "PATH", "ComSpec="))
        with tempfile.TemporaryDirectory(prefix="korvale-wine-output-") as files:
            output = os.path.join(files, "screen.txt")
            run_and_count(korvale, output_to_a_file(output), (COLUMNS, ROWS),
                          redirected_launcher(output))
        with tempfile.TemporaryDirectory(prefix="korvale-wine-probe-") as reports:
            for command in ("kor_scrn", "cls", "home", "clrcmd"):
                report = os.path.join(reports, f"{command}.txt")
                run_and_count(korvale, probed_command(command, report), (COLUMNS, ROWS),
                              probe_launcher(probe, command, report))
        with tempfile.TemporaryDirectory(prefix="korvale-wine-tree-") as tree:
            program, commands = tree_with_clrcmd(tree, korvale, resizer)
            run_and_count(program, resized_window(commands), (COLUMNS, ROWS))
        with tempfile.TemporaryDirectory(prefix="korvale-wine-ctrl-c-") as directory:
            for scenario, how, program, prepare in ctrl_c_runs(korvale, launcher, stalling,
                                                               directory):
                run_and_count(program, scenario, (COLUMNS, ROWS), how, prepare)
    except FirstFailure:
        print(f"stopped at the first failure, as {STOP_AT_FIRST_FAILURE} asks")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
