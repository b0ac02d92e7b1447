#!/usr/bin/env python3
"""Whole sessions over pipes of a build for another processor, run under an
emulator, against a reference build of the machine's own: for the same
typing, the program must write the very bytes, end with the same status and
write the same diagnostic. --help, --version and a bad argument likewise.

KORVALE_EMULATOR names the emulator put in front of KORVALE (for example
"qemu-aarch64-static -L /usr/aarch64-linux-gnu"); the reference runs as it is.

Usage: sessions_against_reference_test.py REFERENCE_KORVALE KORVALE
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "terminal"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks
from pipe_sessions import OPTIONS, RECORDER, SESSIONS, difference, run
from program import program_command

RUN_LIMIT_S = 60  # only a guard against a program that hangs


class Failure(Exception):
    pass


def same_run(reference, other, what):
    if other.status != reference.status:
        raise Failure(f"{what}exit status {other.status}, the reference's {reference.status}; "
                      f"error output {other.errors!r}")
    if other.output != reference.output:
        raise Failure(what + difference(reference.output, "reference", other.output, "emulated"))
    if other.errors != reference.errors:
        raise Failure(f"{what}error output {other.errors!r}, the reference's {reference.errors!r}")


class Programs:
    def __init__(self, reference, korvale, directory):
        recorder = os.path.join(directory, "interpreter")
        with open(recorder, "w") as file:
            file.write(RECORDER)
        os.chmod(recorder, 0o755)
        self.environment = dict(os.environ, COMSPEC=recorder, TERM="dumb")
        self.reference, self.korvale = reference, korvale

    def runs(self, keyboard, arguments=()):
        return (run([self.reference, *arguments], self.environment, keyboard, RUN_LIMIT_S),
                run(program_command(self.korvale, *arguments), self.environment, keyboard,
                    RUN_LIMIT_S))

    def check_session(self, session):
        reference, other = self.runs(session.typed)
        if (reference.status, reference.errors.decode(errors="replace")) != (
                session.status, session.diagnostic):
            raise Failure(f"the reference exits {reference.status} writing {reference.errors!r}, "
                          f"expected {session.status} and {session.diagnostic!r}")
        if not reference.output.startswith(b"[kor_scrn]"):
            raise Failure(f"the reference's output starts {reference.output[:40]!r}")
        same_run(reference, other, "")

    def check_options(self):
        for arguments in OPTIONS:
            same_run(*self.runs(b"", arguments), " ".join(arguments) + ": ")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="korvale-cross-sessions-") as directory:
        programs = Programs(*sys.argv[1:], directory)
        checks = [(session.name, lambda s=session: programs.check_session(s))
                  for session in SESSIONS]
        checks.append(("--help, --version and a bad argument", programs.check_options))
        return run_checks(checks, (Failure, subprocess.TimeoutExpired))


if __name__ == "__main__":
    sys.exit(main())
