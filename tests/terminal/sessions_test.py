#!/usr/bin/env python3
"""Whole KORVALE sessions through the real executable, with pipes for the
keyboard and the console.

The screen commands go through a recording interpreter named by COMSPEC,
which leaves a marker in the output for each command; a small screen model
replays the output, and the screen is checked each time the program waits
for an answer.

Usage: sessions_test.py KORVALE_EXECUTABLE
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks
from program import program_command
from korvale_screen import (COLUMNS, EXAMPLES, FIELDS, HELP_BOX, MENU_PROMPT,
                            ROUNDING_EXAMPLES, ROWS, ZERO_FIGURES, describe_difference,
                            expected_rows, prompt_cursor, typed_answer)

RUN_LIMIT_S = 60  # only a guard against a program that hangs

# Stands in for the command interpreter, run as "<interpreter> /c <command>".
RECORDER = """#!/bin/sh
if [ "$#" -ne 2 ] || [ "$1" != /c ]; then
  printf '\\033[{bad arguments: %s}]' "$*"
  exit 1
fi
printf '\\033[{%s}]' "$2"
"""
MARKER = re.compile(rb"\x1b\[\{([^}]*)\}\]")
PROMPTS = [MENU_PROMPT] + [f.prompt for f in FIELDS.values()]


def mark(command):
    return b"\x1b[{" + command.encode() + b"}]"


class Failure(Exception):
    pass


class ScreenModel:
    """An 80x25 terminal that knows the four screen commands by their
    markers. A line feed goes to column 1 of the next row, as a tty that
    turns LF into CR LF does."""

    def __init__(self):
        self.clear()

    def clear(self):
        self.grid = [[" "] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0

    def rows(self):
        return ["".join(row).rstrip() for row in self.grid]

    def cursor(self):
        return (self.column, self.row)

    def feed(self, data):
        position = 0
        for marker in MARKER.finditer(data):
            self.write(data[position:marker.start()])
            self.run_command(marker.group(1).decode(errors="replace"))
            position = marker.end()
        self.write(data[position:])

    def echo(self, answer):
        """What the console shows while the user types `answer` and Enter."""
        self.write(answer.encode() + b"\n")

    def run_command(self, name):
        if name in ("kor_scrn", "cls"):
            self.clear()
        elif name == "home":
            self.row = self.column = 0
        elif name == "clrcmd":
            # The rows below the cursor down to row 24; row 25 stays.
            for row in range(self.row + 1, ROWS - 1):
                self.grid[row] = [" "] * COLUMNS
        else:
            raise Failure(f"unknown screen command {name!r}")

    def write(self, data):
        for byte in data:
            if byte == 10:
                self.line_feed()
            elif byte == 13:
                self.column = 0
            elif 32 <= byte <= 126:
                if self.column >= COLUMNS:
                    raise Failure(f"text runs past column {COLUMNS} on row {self.row + 1}")
                self.grid[self.row][self.column] = chr(byte)
                self.column += 1
            else:
                raise Failure(f"unexpected byte {byte:#04x} in the output")

    def line_feed(self):
        self.column = 0
        if self.row + 1 < ROWS:
            self.row += 1
        else:
            self.grid = self.grid[1:] + [[" "] * COLUMNS]


@dataclass
class Run:
    status: int
    output: bytes
    errors: str


def run_korvale(korvale, recorder, answers):
    keyboard = "".join(answer + "\n" for answer in answers).encode()
    environment = dict(os.environ, COMSPEC=recorder)
    finished = subprocess.run(program_command(korvale), input=keyboard, capture_output=True,
                              env=environment, timeout=RUN_LIMIT_S)
    return Run(finished.returncode, finished.stdout, finished.stderr.decode(errors="replace"))


def waits_for_answers(output):
    """(offset just after the prompt, prompt) for every prompt in the output,
    in order: the points where the program reads an answer."""
    points = []
    for prompt in PROMPTS:
        record = b"\n" + prompt.encode()
        for match in re.finditer(re.escape(record), output):
            points.append((match.end(), prompt))
    return sorted(points)


def screens_at_prompts(output, answers):
    """The model's screen at each point where an answer is read, then the
    screen after the whole run: a list of (prompt, rows, cursor)."""
    model = ScreenModel()
    screens = []
    done = 0
    for index, (offset, prompt) in enumerate(waits_for_answers(output)):
        model.feed(output[done:offset])
        screens.append((prompt, model.rows(), model.cursor()))
        if index < len(answers):
            model.echo(answers[index])
        done = offset
    model.feed(output[done:])
    screens.append((None, model.rows(), model.cursor()))
    return screens


@dataclass
class Step:
    """After `answer`, the program waits at `prompt` with this screen."""
    answer: str
    prompt: str
    positions: dict = field(default_factory=dict)
    figures: tuple = ZERO_FIGURES


def start_step():
    return Step(None, MENU_PROMPT)


def entry_steps(number, position, shown, figures_before, figures_after):
    """Choosing field `number` and typing `position`; `shown` holds the
    positions on screen before and is updated."""
    steps = [Step(FIELDS[number].menu_answer, FIELDS[number].prompt, dict(shown), figures_before)]
    shown[number] = position
    steps.append(Step(typed_answer(position), MENU_PROMPT, dict(shown), figures_after))
    return steps


def example_steps(example):
    """The four positions entered in order; the figures appear only once the
    fourth is accepted."""
    steps, shown = [start_step()], {}
    for number, position in example.positions().items():
        after = example.figures if number == 4 else ZERO_FIGURES
        steps += entry_steps(number, position, shown, ZERO_FIGURES, after)
    return steps


def check_steps(korvale, recorder, steps, quit_answer="q"):
    answers = [step.answer for step in steps[1:]] + [quit_answer]
    run = run_korvale(korvale, recorder, answers)
    if run.status != 0:
        raise Failure(f"exit status {run.status}, expected 0; stderr {run.errors!r}")
    if run.errors:
        raise Failure(f"unexpected diagnostic {run.errors!r}")
    screens = screens_at_prompts(run.output, answers)
    waits = [prompt for prompt, _, _ in screens[:-1]]
    expected_waits = [step.prompt for step in steps]
    if waits != expected_waits:
        raise Failure(f"prompts shown {waits}\n    expected {expected_waits}")
    for index, (step, (prompt, rows, cursor)) in enumerate(zip(steps, screens)):
        expected = expected_rows(step.positions, step.figures, step.prompt)
        where = "at start-up" if step.answer is None else f"after answer {index} {step.answer!r}"
        if rows != expected:
            raise Failure(f"screen {where}:\n" + describe_difference(expected, rows))
        if cursor != prompt_cursor(prompt):
            raise Failure(f"cursor {cursor} {where}, expected {prompt_cursor(prompt)}")
    _, rows, cursor = screens[-1]
    if any(rows) or cursor != (0, 1):
        raise Failure(f"after quitting the screen is not blank with the cursor on row 2: "
                      f"cursor {cursor}, rows {[r for r in rows if r]}")
    return run


def check_example(example):
    return lambda korvale, recorder: check_steps(korvale, recorder, example_steps(example))


def check_same_value_computes_nothing_new(korvale, recorder):
    by_number = {example.number: example for example in EXAMPLES}
    first, moved = by_number[8], by_number[11]
    steps = example_steps(first)
    shown = first.positions()
    # 0990000.0 is the same 99 degrees as 990000.0, in the longer layout.
    steps += [Step("4", FIELDS[4].prompt, dict(shown), first.figures),
              Step("0990000.0", MENU_PROMPT, dict(shown), first.figures)]
    steps += entry_steps(4, moved.to_lng, shown, first.figures, moved.figures)
    check_steps(korvale, recorder, steps)


def check_rejected_and_empty_answers(korvale, recorder):
    lat = (45, 0, 0.0)
    entry = FIELDS[1].prompt
    steps = [start_step(),
             Step("1", entry),
             Step("402660.0", entry),  # 60 seconds
             Step("4026463", entry),  # 7 characters
             Step("", MENU_PROMPT),
             Step("1", entry),
             Step(typed_answer(lat), MENU_PROMPT, {1: lat}),
             Step("1", entry, {1: lat}),
             Step("0952646.3", entry, {1: lat}),  # 95 degrees of latitude
             Step("", MENU_PROMPT, {1: lat})]
    check_steps(korvale, recorder, steps)


def check_menu_answers(korvale, recorder):
    steps = [start_step(),
             Step("x", MENU_PROMPT),
             Step(" 1", MENU_PROMPT),
             Step("", MENU_PROMPT),
             Step("5", MENU_PROMPT),
             Step("1x", FIELDS[1].prompt),
             Step("", MENU_PROMPT)]
    check_steps(korvale, recorder, steps, quit_answer="Quit")


def check_opening_bytes_and_quit(korvale, recorder):
    run = check_steps(korvale, recorder, [start_step()])
    opening = mark("kor_scrn") + b" " + b"\n" * 3 + b"\n" + b" " * 34 + HELP_BOX[0].encode()
    if not run.output.startswith(opening):
        raise Failure(f"output starts {run.output[:len(opening) + 10]!r}, expected {opening!r}")
    if b"\r" in run.output:
        raise Failure("a record after the first one begins with a carriage return")
    first_prompt = run.output.index(MENU_PROMPT.encode())
    commands = [name.decode() for name in MARKER.findall(run.output[:first_prompt])]
    if commands != ["kor_scrn", "home", "home", "home", "clrcmd"]:
        raise Failure(f"commands before the first menu prompt: {commands}")
    ending = MENU_PROMPT.encode() + mark("cls") + b"\n"
    if not run.output.endswith(ending):
        raise Failure(f"output ends {run.output[-len(ending):]!r}, expected {ending!r}")


def check_stops_over_pipes_change_no_byte(korvale, recorder):
    """Stopped and continued between two answers and in the middle of one,
    over pipes the program writes the very bytes of a run without stops:
    nothing can be drawn again where the window's size is unknown, and
    nothing typed is lost or read twice."""
    example = next(e for e in EXAMPLES if e.number == 8)
    answers = [answer for number, position in example.positions().items()
               for answer in (FIELDS[number].menu_answer, typed_answer(position))] + ["q"]
    plain = run_korvale(korvale, recorder, answers)
    keyboard = "".join(answer + "\n" for answer in answers).encode()
    between, within = len(b"1\n450000.0\n"), len(b"1\n450000.0\n2\n1000")
    environment = dict(os.environ, COMSPEC=recorder)
    program = subprocess.Popen(program_command(korvale), stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=environment)
    try:
        for start, end in ((0, between), (between, within)):
            program.stdin.write(keyboard[start:end])
            program.stdin.flush()
            time.sleep(0.3)  # the program reads what was typed and waits
            program.send_signal(signal.SIGSTOP)
            time.sleep(0.1)
            program.send_signal(signal.SIGCONT)
        output, errors = program.communicate(keyboard[within:], timeout=RUN_LIMIT_S)
    finally:
        program.kill()
    if (program.returncode, output, errors.decode()) != (plain.status, plain.output, plain.errors):
        raise Failure(f"with stops: status {program.returncode}, {len(output)} bytes, "
                      f"errors {errors!r}; without: status {plain.status}, "
                      f"{len(plain.output)} bytes")


@dataclass(frozen=True)
class Fault:
    name: str
    answers: tuple
    status: int
    diagnostic_words: tuple
    last_prompt: str


FAULTS = (
    Fault("end of input at the menu prompt", (), 12,
          ("end of file", "standard input"), MENU_PROMPT),
    Fault("end of input at an entry prompt", ("1",), 12,
          ("end of file", "standard input"), FIELDS[1].prompt),
    Fault("hemisphere letter in a FROM latitude", ("1", "40 26 46.3 N"), 4,
          ("invalid decimal character", "N"), FIELDS[1].prompt),
    Fault("letter O for a zero", ("1", "4O2646.3"), 4,
          ("invalid decimal character", "O"), FIELDS[1].prompt),
)


def check_fault(fault):
    def check(korvale, recorder):
        run = run_korvale(korvale, recorder, fault.answers)
        if run.status != fault.status:
            raise Failure(f"exit status {run.status}, expected {fault.status}")
        missing = [word for word in fault.diagnostic_words if word not in run.errors]
        if missing:
            raise Failure(f"diagnostic {run.errors!r} lacks {missing}")
        if mark("cls") in run.output:
            raise Failure("the screen was cleared")
        if not run.output.endswith(fault.last_prompt.encode()):
            raise Failure(f"output after the last prompt: {run.output[-40:]!r}")
    return check


CHECKS = (
    [(f"worked example {example.number}", check_example(example)) for example in EXAMPLES]
    + [(f"last digit rounded in 53 bits, example {example.number}", check_example(example))
       for example in ROUNDING_EXAMPLES]
    + [("the same value again computes nothing new, a new one does",
        check_same_value_computes_nothing_new),
       ("rejected answers ask again, an empty one goes back to the menu",
        check_rejected_and_empty_answers),
       ("menu answers: only the first character counts", check_menu_answers),
       ("opening bytes, start-up commands and the quit", check_opening_bytes_and_quit),
       ("stopped and continued over pipes: the same bytes", check_stops_over_pipes_change_no_byte)]
    + [(f"fault: {fault.name}", check_fault(fault)) for fault in FAULTS])


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    korvale = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="korvale-sessions-") as directory:
        recorder = os.path.join(directory, "interpreter")
        with open(recorder, "w") as file:
            file.write(RECORDER)
        os.chmod(recorder, 0o755)
        return run_checks([(name, lambda c=check: c(korvale, recorder)) for name, check in CHECKS],
                          (Failure, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
