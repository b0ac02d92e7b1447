#!/usr/bin/env python3
"""Runs the real program with options and arguments and checks its exit
status, its standard output and error, and that it ran no screen command.

COMSPEC names a recording interpreter that appends each command it is asked
to run to a file; standard input holds "q", so a program that started its
dialogue by mistake would record "kor_scrn" and "cls" and quit. A run with
no arguments shows that the recording works.

Usage: command_line_test.py KORVALE VERSION
"""

import os
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks
from program import program_command

RUN_LIMIT_S = 30  # only a guard against a program that hangs

RECORDER = '#!/bin/sh\nprintf "%s\\n" "$2" >> "$0.log"\n'
TRY_HELP = "; try 'korvale --help'\n"


class Failure(Exception):
    pass


def run(program, recorder, arguments, stdout=subprocess.PIPE):
    log = recorder + ".log"
    if os.path.exists(log):
        os.remove(log)
    env = dict(os.environ, COMSPEC=recorder, TERM="dumb")
    done = subprocess.run(program_command(program, *arguments), input=b"q\n", stdout=stdout,
                          stderr=subprocess.PIPE, env=env, timeout=RUN_LIMIT_S)
    commands = open(log).read().split() if os.path.exists(log) else []
    return done.returncode, (done.stdout or b"").decode(), done.stderr.decode(), commands


def expect(what, found, wanted):
    if found != wanted:
        raise Failure(f"{what}: expected {wanted!r}, found {found!r}")


def check_help(status, out, err, version):
    expect("status", status, 0)
    expect("standard error", err, "")
    expect("first line", out.splitlines()[0], "Usage: korvale [--help | --version]")
    for part in ("takes no arguments", "DDMMSS.S", "DDDMMSS.S", "COMSPEC", "TERM", "PATH",
                 "man korvale"):
        if part not in out:
            raise Failure(f"the usage lacks {part!r}:\n{out}")


def check_version(status, out, err, version):
    expect("status", status, 0)
    expect("standard error", err, "")
    lines = out.splitlines()
    expect("first line", lines[0], f"korvale {version}")
    if "MIT" not in lines[1]:
        raise Failure(f"the second line names no licence: {lines[1]!r}")


def complaint(text):
    def check(status, out, err, version):
        expect("status", status, 2)
        expect("standard output", out, "")
        expect("standard error", err, text + TRY_HELP)
    return check


def write_error(status, out, err, version):
    expect("status", status, 12)
    expect("standard error", err, "korvale: write error on standard output\n")


# Standard output "pipe" or "full": /dev/full, where every write fails.
CASES = [
    (["--help"], "pipe", check_help),
    (["--version"], "pipe", check_version),
    (["--bogus"], "pipe", complaint("korvale: unrecognized option '--bogus'")),
    (["stray"], "pipe", complaint("korvale: unexpected argument 'stray'")),
    # The Windows spelling of --help is an argument like any other here.
    (["/?"], "pipe", complaint("korvale: unexpected argument '/?'")),
    (["--help", "stray"], "pipe", check_help),
    (["--help"], "full", write_error),
    (["--version"], "full", write_error),
]


def main():
    program, version = sys.argv[1:3]
    with tempfile.TemporaryDirectory() as work:
        recorder = os.path.join(work, "recorder")
        with open(recorder, "w") as script:
            script.write(RECORDER)
        os.chmod(recorder, 0o755)

        status, _, _, commands = run(program, recorder, [])
        if status != 0 or commands[:1] != ["kor_scrn"] or commands[-1:] != ["cls"]:
            print(f"FAIL without arguments: status {status}, commands {commands}")
            return 1
        print("ok   without arguments: the dialogue runs its screen commands")

        def check_case(arguments, output, check):
            with open("/dev/full", "wb") as full:
                stdout = full if output == "full" else subprocess.PIPE
                status, out, err, commands = run(program, recorder, arguments, stdout)
            check(status, out, err, version)
            expect("screen commands run", commands, [])

        def name(arguments, output):
            return " ".join(arguments) + (" >/dev/full" if output == "full" else "")

        return run_checks([(name(arguments, output),
                            lambda a=arguments, o=output, c=check: check_case(a, o, c))
                           for arguments, output, check in CASES], Failure)


if __name__ == "__main__":
    sys.exit(main())
