"""Whole sessions over pipes that another build of the program must answer
with the very bytes of the reference build: the worked examples, the inputs
whose last digit needs 53-bit rounding, quitting, end of input at each
prompt and invalid characters. The screen commands go through a recording
interpreter that writes "[<command>]" in their place."""

import subprocess
from dataclasses import dataclass

from korvale_screen import EXAMPLES, FIELDS, ROUNDING_EXAMPLES, typed_answer

# The recording interpreter of a POSIX build, named by COMSPEC.
RECORDER = '#!/bin/sh\n[ "$1" = /c ] || exit 1\nprintf "[%s]" "$2"\n'

END_OF_FILE = "korvale: end of file reached on standard input\n"


def invalid_character(character):
    return f"korvale: invalid decimal character '{character}' found in the answer\n"


@dataclass(frozen=True)
class Session:
    name: str
    typed: bytes  # the keyboard, lines ending in LF
    status: int
    diagnostic: str = ""  # the error output
    # A Windows build's keyboard when it is not `typed` with CR LF.
    windows_typed: bytes = None

    def windows_keyboard(self):
        if self.windows_typed is not None:
            return self.windows_typed
        return self.typed.replace(b"\n", b"\r\n")


def lines(*answers):
    return b"".join(answer.encode() + b"\n" for answer in answers)


def example_session(example, kind="worked example"):
    answers = []
    for number, position in example.positions().items():
        answers += [FIELDS[number].menu_answer, typed_answer(position)]
    return Session(f"{kind} {example.number}", lines(*answers, "q"), 0)


SESSIONS = (
    [example_session(example) for example in EXAMPLES]
    + [example_session(example, "53-bit rounding example") for example in ROUNDING_EXAMPLES]
    + [Session("quit at once", lines("q"), 0),
       Session("end of input at the menu prompt", b"", 12, END_OF_FILE)]
    + [Session(f"end of input at the prompt of field {k}", lines(str(k)), 12, END_OF_FILE)
       for k in FIELDS]
    + [Session("hemisphere letter in a FROM latitude", lines("1", "40 26 46.3 N"), 4,
               invalid_character("N")),
       Session("letter O for a zero in a TO longitude", lines("4", "1214O10.2"), 4,
               invalid_character("O"))])

# Arguments that answer without a session and without a screen command.
OPTIONS = (["--help"], ["--version"], ["--bogus"])


@dataclass
class Run:
    status: int
    output: bytes
    errors: bytes


def run(command, environment, keyboard, limit_s):
    finished = subprocess.run(command, input=keyboard, capture_output=True,
                              env=environment, timeout=limit_s)
    return Run(finished.returncode, finished.stdout, finished.stderr)


def difference(reference, reference_name, other, other_name):
    """Where two outputs part, for a failure message."""
    at = next((i for i, (a, b) in enumerate(zip(reference, other)) if a != b),
              min(len(reference), len(other)))
    width = max(len(reference_name), len(other_name))
    return (f"output differs from the {reference_name} build's at byte {at} "
            f"({len(other)} bytes against {len(reference)}):\n"
            f"    {reference_name:{width}} {reference[max(0, at - 30):at + 30]!r}\n"
            f"    {other_name:{width}} {other[max(0, at - 30):at + 30]!r}")
