#!/usr/bin/env python3
"""Times whole scripted sessions of the real program and sets them against
the cost of only starting its screen commands.

One session: start-up, the four coordinates of a worked example (FROM
52 12 30.5 / 121 40 10.2, TO 52 12 12.3 / 121 40 40.7), quit. The program
runs as a user would start it: no COMSPEC, so its screen commands go through
system(), with its own command directory first on PATH, and a real TERM.
Standard output goes to /dev/null.

The commands one session runs are counted by running it once with COMSPEC
naming a small recording interpreter. The same commands are then started
the same number of times, in turns with the sessions, the way system()
starts them (/bin/sh -c COMMAND through posix_spawn, waited for), with the
same PATH, TERM and /dev/null output. What is left of the session time is
the program's own share: its start, its writes, its reads and its computing.
On a busy machine that difference drowns in the noise of the process
starts, so the same sessions are also timed with COMSPEC naming a missing
program: the program's own work plus one failed process start per command,
an upper bound of its share.

Figures only; nothing here passes or fails.

Usage (a Release build gives the figures worth reading):
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
    cmake --build build-bench
    python3 bench/session_benchmark.py build-bench/bin/korvale [--runs 20] [--term xterm]
"""

import argparse
import collections
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

SESSION = b"1\n521230.5\n2\n1214010.2\n3\n521212.3\n4\n1214040.7\nq\n"
RESULT_SHOWN = b"Distance km =      0.81"
MARKER = re.compile(rb"\[cmd:([a-z_]+)\]")


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("korvale", help="the program, e.g. build-bench/bin/korvale")
    parser.add_argument("--runs", type=int, default=20, help="sessions to time (default 20)")
    parser.add_argument("--term", default="xterm", help="TERM for the program (default xterm)")
    return parser.parse_args()


def command_environment(korvale, term):
    """The environment the screen commands see: TERM set, no COMSPEC, and the
    program's command directory first on PATH as the program puts it."""
    env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
    env["TERM"] = term
    libexec = os.path.normpath(os.path.join(os.path.dirname(korvale), "..", "libexec", "korvale"))
    env["PATH"] = libexec + os.pathsep + env.get("PATH", os.defpath)
    return env, libexec


def count_commands(korvale, workdir):
    """The screen commands of one session, in the order they ran."""
    recorder = os.path.join(workdir, "record")
    with open(recorder, "w") as script:
        script.write('#!/bin/sh\nprintf "[cmd:%s]" "$2"\n')
    os.chmod(recorder, 0o755)
    env = dict(os.environ, COMSPEC=recorder)
    run = subprocess.run([korvale], input=SESSION, stdout=subprocess.PIPE, env=env, check=True)
    if RESULT_SHOWN not in run.stdout:
        sys.exit("the session did not show the expected result; is the program built?")
    return [name.decode() for name in MARKER.findall(run.stdout)]


def run_session(korvale, env, devnull):
    subprocess.run([korvale], input=SESSION, stdout=devnull, env=env, check=True)


def start_commands(commands, env, devnull):
    actions = [(os.POSIX_SPAWN_DUP2, devnull.fileno(), 1)]
    for command in commands:
        child = os.posix_spawn("/bin/sh", ["sh", "-c", command], env, file_actions=actions)
        os.waitpid(child, 0)


def timed(action, *arguments):
    start = time.perf_counter()
    action(*arguments)
    return time.perf_counter() - start


def time_all(korvale, commands, env, runs):
    """Whole sessions, command starts and sessions without commands, taken in
    turns so that a change in the machine's load falls on all alike."""
    without_commands = dict(env, COMSPEC=os.path.join(os.sep, "nonexistent", "interpreter"))
    sessions, starts, bare = [], [], []
    with open(os.devnull, "wb") as devnull:
        run_session(korvale, env, devnull)  # warm the caches once, untimed
        for _ in range(runs):
            sessions.append(timed(run_session, korvale, env, devnull))
            starts.append(timed(start_commands, commands, env, devnull))
            bare.append(timed(run_session, korvale, without_commands, devnull))
    return sessions, starts, bare


def main():
    args = parse_arguments()
    korvale = os.path.abspath(args.korvale)
    env, libexec = command_environment(korvale, args.term)
    missing = [c for c in ("kor_scrn", "home", "clrcmd", "cls")
               if not os.access(os.path.join(libexec, c), os.X_OK)]
    if missing:
        sys.exit(f"screen commands missing from {libexec}: {', '.join(missing)}")

    with tempfile.TemporaryDirectory() as workdir:
        commands = count_commands(korvale, workdir)
    counts = collections.Counter(commands)

    sessions, starts, bare = time_all(korvale, commands, env, args.runs)
    session_s, commands_s = sum(sessions), sum(starts)
    own_s = session_s - commands_s

    names = ("kor_scrn", "home", "clrcmd", "cls")
    print(f"TERM={args.term}, {args.runs} sessions of start-up, four entries and quit")
    print("screen commands per session: "
          + ", ".join(f"{name} {counts[name]}" for name in names) + f" ({len(commands)} in all)")
    print(f"whole sessions:             {session_s:8.3f} s"
          f"  (median {statistics.median(sessions) * 1e3:7.2f} ms per session)")
    print(f"starting the commands only: {commands_s:8.3f} s"
          f"  (median {statistics.median(starts) * 1e3:7.2f} ms per session,"
          f" {commands_s * 1e3 / (args.runs * len(commands)):.3f} ms per command)")
    print(f"ratio session / commands:   {session_s / commands_s:8.2f}")
    print(f"the program's own share:    {own_s:8.3f} s"
          f"  ({own_s * 1e3 / args.runs:7.2f} ms per session,"
          f" {own_s / session_s * 100:.1f} % of the session time)")
    print(f"sessions, COMSPEC missing:  {sum(bare):8.3f} s"
          f"  (median {statistics.median(bare) * 1e3:7.2f} ms per session:"
          f" no command runs, each start fails)")

if __name__ == "__main__":
    main()
