#!/usr/bin/env python3
"""Whole sessions of the Windows build under Wine, over pipes, against the
Linux build: for the same typing, the Windows korvale.exe must write the
very bytes the Linux korvale writes, end with the same status, and write the
same diagnostic (as a Windows text line, ending in CR LF).

The screen commands go through a recording interpreter that writes
"[<command>]" in their place: a shell script for the Linux build (COMSPEC),
a small Windows program for the Windows build (ComSpec, which Wine always
sets, so `cmd /c "set ComSpec=...& korvale.exe"` names it).

The Windows build is typed at with CR LF, as on Windows, except in the few
sessions about line ends themselves.

ComSpec may also be a bare name, found on the PATH that follows the
program's command directory; and when it names no program, no screen
command runs, as on Linux.

Last, the four screen commands (in ../libexec/korvale from korvale.exe) are
started with pipes and no console: they must do nothing, silently.

Usage: wine_sessions_test.py LINUX_KORVALE WINDOWS_KORVALE RECORDER_EXE
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "terminal"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import once_more_if_it_fails, run_checks
from pipe_sessions import RECORDER, SESSIONS, Session, difference, lines, run

RUN_LIMIT_S = 120  # only a guard against a program that hangs; Wine is slow to start

# Line ends: the whole CR LF is one line end on Windows; a lone CR and Ctrl-Z
# over a pipe are ordinary bytes.
WINDOWS_SESSIONS = list(SESSIONS) + [
    Session("Enter alone at an entry prompt goes back to the menu",
            lines("1", "", "q"), 0, windows_typed=b"1\r\n\r\nq\r\n"),
    Session("a CR not followed by LF is an ordinary menu answer",
            b"\rq\nq\n", 0, windows_typed=b"\rq\r\nq\r\n"),
    Session("Ctrl-Z over a pipe is an ordinary menu answer",
            b"\x1a\nq\n", 0, windows_typed=b"\x1a\r\nq\r\n"),
    Session("LF alone still ends a line", lines("1", "521230.5", "q"), 0,
            windows_typed=lines("1", "521230.5", "q"))]


class Failure(Exception):
    pass


def windows_path(path):
    """The path under Wine's drive Z:, the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Programs:
    def __init__(self, linux_korvale, windows_korvale, windows_recorder, directory):
        linux_recorder = os.path.join(directory, "interpreter")
        with open(linux_recorder, "w") as file:
            file.write(RECORDER)
        os.chmod(linux_recorder, 0o755)
        self.linux = ([linux_korvale], dict(os.environ, COMSPEC=linux_recorder))
        self.windows = (["wine", "cmd", "/c",
                         f"set ComSpec={windows_path(windows_recorder)}& "
                         f"{windows_path(windows_korvale)}"],
                        dict(os.environ, WINEDEBUG="-all"))
        # The recorder by its bare name, in a folder put on PATH. A copy
        # under a name of its own: the system looks for a bare name in the
        # current directory too, which is the recorder's own under ctest.
        folder = os.path.join(directory, "on-path")
        os.mkdir(folder)
        name = "recorder_on_path.exe"
        shutil.copy(windows_recorder, os.path.join(folder, name))
        self.windows_bare = (["wine", "cmd", "/c",
                              f"set PATH={windows_path(folder)};%PATH%& set ComSpec={name}& "
                              f"{windows_path(windows_korvale)}"],
                             self.windows[1])
        # ComSpec and COMSPEC naming a program that is not there.
        missing = os.path.join(directory, "no-such-interpreter")
        self.linux_missing = ([linux_korvale], dict(os.environ, COMSPEC=missing))
        self.windows_missing = (["wine", "cmd", "/c",
                                 f"set ComSpec={windows_path(missing)}.exe& "
                                 f"{windows_path(windows_korvale)}"],
                                self.windows[1])

    def check(self, session, bare=False):
        self.compare(session, self.linux, self.windows_bare if bare else self.windows)

    def check_missing_interpreter(self, session):
        """An interpreter that cannot be started runs nothing, and the
        session goes on as on Linux, rather than the command going to the
        system call."""
        self.compare(session, self.linux_missing, self.windows_missing, recorded=False)

    def compare(self, session, linux_program, windows_program, recorded=True):
        linux = run(*linux_program, session.typed, RUN_LIMIT_S)
        windows = run(*windows_program, session.windows_keyboard(), RUN_LIMIT_S)
        if linux.status != session.status:
            raise Failure(f"the Linux build exits {linux.status}, expected {session.status}")
        if linux.errors.decode(errors="replace") != session.diagnostic:
            raise Failure(f"the Linux build writes {linux.errors!r} on its error output")
        if windows.status != session.status:
            raise Failure(f"exit status {windows.status}, expected {session.status}; "
                          f"error output {windows.errors!r}")
        if recorded != windows.output.startswith(b"[kor_scrn] "):
            raise Failure(f"the output {'does not start' if recorded else 'starts'} with "
                          f"kor_scrn: {windows.output[:40]!r}")
        if windows.output != linux.output:
            raise Failure(difference(linux.output, "Linux", windows.output, "Windows"))
        expected_errors = session.diagnostic.replace("\n", "\r\n").encode()
        if windows.errors != expected_errors:
            raise Failure(f"error output {windows.errors!r}, expected {expected_errors!r}")


SCREEN_COMMANDS = ("kor_scrn", "home", "clrcmd", "cls")

# Arguments on Windows and the Linux arguments whose answer they must give:
# /? is the Windows spelling of --help. None of them runs a screen command.
OPTIONS = ((["/?"], ["--help"]), (["--help"], ["--help"]), (["--version"], ["--version"]),
           (["--bogus"], ["--bogus"]))


def check_options(programs):
    """The same texts and statuses as the Linux build, with Windows line
    ends, and not a single screen command."""
    for windows_arguments, linux_arguments in OPTIONS:
        linux = run(programs.linux[0] + linux_arguments, programs.linux[1], b"", RUN_LIMIT_S)
        windows_command = programs.windows[0][:-1] + [
            programs.windows[0][-1] + " " + " ".join(windows_arguments)]
        windows = run(windows_command, programs.windows[1], b"", RUN_LIMIT_S)
        expected = (linux.status, linux.output.replace(b"\n", b"\r\n"),
                    linux.errors.replace(b"\n", b"\r\n"))
        if (windows.status, windows.output, windows.errors) != expected:
            raise Failure(f"{' '.join(windows_arguments)}: status {windows.status}, output "
                          f"{windows.output[:60]!r}, error output {windows.errors!r}; "
                          f"expected {expected[0]}, {expected[1][:60]!r}, {expected[2]!r}")


def check_commands_without_console(windows_korvale):
    """Started with pipes and no console of their own, the screen commands
    do nothing: status 0 and not a byte on either output."""
    directory = os.path.join(os.path.dirname(windows_korvale), os.pardir, "libexec", "korvale")
    for command in SCREEN_COMMANDS:
        ran = run(["wine", os.path.join(directory, command + ".exe")],
                  dict(os.environ, WINEDEBUG="-all"), b"", RUN_LIMIT_S)
        if (ran.status, ran.output, ran.errors) != (0, b"", b""):
            raise Failure(f"{command}: status {ran.status}, output {ran.output!r}, "
                          f"error output {ran.errors!r}")


# Wine now and then fails to start one of the many processes a run starts
# (the recorder or a screen command, whose mark is then missing), or loses
# a process's connection to its server as it ends. So a session that fails
# is run once more, and fails the test only if it fails again: a slip of
# the program fails both runs, and the first failure is shown too. A
# mutant's run (KORVALE_WINE_STOP_AT_FIRST_FAILURE) is judged by one run.
def once_more_if_it_fails_under_wine(check):
    def run_once():
        try:
            check()
            return None
        except (Failure, subprocess.TimeoutExpired) as failure:
            print(f"     failed: {failure}")
            return failure

    def checked():
        failure = once_more_if_it_fails(
            run_once, lambda failure: failure is not None,
            os.environ.get("KORVALE_WINE_STOP_AT_FIRST_FAILURE") == "1")
        if failure is not None:
            raise failure
    return checked


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with tempfile.TemporaryDirectory(prefix="korvale-wine-sessions-") as directory:
        programs = Programs(*sys.argv[1:], directory)
        checks = [(session.name, lambda s=session: programs.check(s))
                  for session in WINDOWS_SESSIONS]
        worked = next(session for session in SESSIONS if session.name.startswith("worked"))
        checks += [
            (f"ComSpec a bare name on PATH: {worked.name}",
             lambda: programs.check(worked, bare=True)),
            (f"ComSpec naming no program, so no screen command runs: {worked.name}",
             lambda: programs.check_missing_interpreter(worked)),
            ("/?, --help, --version and a bad argument answer as on Linux",
             lambda: check_options(programs)),
            ("the screen commands without a console: silent, status 0",
             lambda: check_commands_without_console(sys.argv[2])),
        ]
        return run_checks([(name, once_more_if_it_fails_under_wine(check))
                           for name, check in checks], (Failure, subprocess.TimeoutExpired))

if __name__ == "__main__":
    sys.exit(main())
