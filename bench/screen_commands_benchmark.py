#!/usr/bin/env python3
"""Times the start of each screen command, and one whole cycle from Enter to
the next prompt, against bare shell starts.

Without COMSPEC the program runs a command through system(): /bin/sh -c
COMMAND, with the program's command directory first on PATH; the shell
forks and executes the command. A bare `sh -c true` (a shell that starts,
runs a builtin and ends) is what system() costs in any case; the command
itself costs a second process start on top of it.

- Commands: each of kor_scrn, home, clrcmd and cls started alone (the
  process the shell starts), and through `sh -c COMMAND` as system() runs
  it, each set against `sh -c true`. All are started in turns (so that a
  change in the machine's load falls on all alike) with posix_spawn and
  waited for, standard output a pseudo-terminal of 80x25.
- Cycle, bare: `sh -c home` then `sh -c clrcmd`, the two commands of a cycle
  that ends at the menu prompt, against `sh -c true` twice.
- Cycle, in the program: the program itself on the pseudo-terminal, fed a
  session of K ignored menu answers and q, and the same with none; the
  difference divided by K is one cycle from Enter to the next prompt, with
  the program's own reading and writing.

Figures only; nothing here passes or fails.

Usage (a Release build gives the figures worth reading):
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
    cmake --build build-bench -j2
    python3 bench/screen_commands_benchmark.py build-bench/bin/korvale \\
        [--rounds 1000] [--term xterm]
"""

import argparse
import fcntl
import os
import statistics
import struct
import subprocess
import termios
import time

COMMANDS = ("kor_scrn", "home", "clrcmd", "cls")
CYCLE = ("home", "clrcmd")
IGNORED_ANSWERS = 50


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("korvale", help="the program, e.g. build-bench/bin/korvale")
    parser.add_argument("--rounds", type=int, default=1000,
                        help="starts of each command (default 1000)")
    parser.add_argument("--sessions", type=int, default=20,
                        help="program sessions of each kind (default 20)")
    parser.add_argument("--term", default="xterm", help="TERM (default xterm)")
    return parser.parse_args()


class Terminal:
    """A pseudo-terminal of 80x25 whose output is read and dropped as it
    comes, so that no writer ever waits for room. The reader is a process of
    its own, as a terminal emulator is: a reading thread of this script
    would compete with the timing for the interpreter each time a command
    writes, and charge that to the commands (about 0.1 of a shell start)."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.reader = subprocess.Popen(["cat"], stdin=self.master, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)


def environment(korvale, term):
    env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
    env["TERM"] = term
    libexec = os.path.normpath(os.path.join(os.path.dirname(korvale), "..", "libexec", "korvale"))
    env["PATH"] = libexec + os.pathsep + env.get("PATH", os.defpath)
    return env, libexec


def start(path, argv, env, terminal):
    """Seconds for one process, started and waited for."""
    actions = [(os.POSIX_SPAWN_DUP2, terminal.slave, 1)]
    begin = time.perf_counter()
    child = os.posix_spawn(path, argv, env, file_actions=actions)
    os.waitpid(child, 0)
    return time.perf_counter() - begin


def shell_start(text, env, terminal):
    """Seconds for `sh -c text`."""
    return start("/bin/sh", ["sh", "-c", text], env, terminal)


def time_starts(env, libexec, terminal, rounds):
    """`sh -c true`, every command alone and through the shell, in turns;
    then the cycle pairs."""
    kinds = [("sh -c true", lambda: shell_start("true", env, terminal))]
    for command in COMMANDS:
        path = os.path.join(libexec, command)
        kinds.append((command, lambda p=path: start(p, [p], env, terminal)))
        kinds.append((f"sh -c {command}", lambda c=command: shell_start(c, env, terminal)))
    times = {name: [] for name, _ in kinds}
    cycle, bare_pair = [], []
    for _, run in kinds:  # warm the caches once, untimed
        run()
    for _ in range(rounds):
        for name, run in kinds:
            times[name].append(run())
        cycle.append(sum(shell_start(kind, env, terminal) for kind in CYCLE))
        bare_pair.append(shell_start("true", env, terminal) + shell_start("true", env, terminal))
    return times, cycle, bare_pair


def session(korvale, env, terminal, ignored):
    """Seconds for one whole session with `ignored` menu answers before q."""
    read_end, write_end = os.pipe()
    os.write(write_end, b"x\n" * ignored + b"q\n")
    os.close(write_end)
    actions = [(os.POSIX_SPAWN_DUP2, read_end, 0), (os.POSIX_SPAWN_DUP2, terminal.slave, 1)]
    start = time.perf_counter()
    child = os.posix_spawn(korvale, [korvale], env, file_actions=actions)
    _, status = os.waitpid(child, 0)
    elapsed = time.perf_counter() - start
    os.close(read_end)
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"the session ended with status {os.waitstatus_to_exitcode(status)}")
    return elapsed


def time_program_cycles(korvale, env, terminal, sessions):
    """Median seconds per cycle of the real program: long sessions against
    short ones, taken in turns."""
    session(korvale, env, terminal, IGNORED_ANSWERS)  # warm-up, untimed
    per_cycle = []
    for _ in range(sessions):
        long_s = session(korvale, env, terminal, IGNORED_ANSWERS)
        short_s = session(korvale, env, terminal, 0)
        per_cycle.append((long_s - short_s) / IGNORED_ANSWERS)
    return statistics.median(per_cycle)


def ms(seconds):
    return f"{seconds * 1e3:6.3f} ms"


def main():
    args = parse_arguments()
    korvale = os.path.abspath(args.korvale)
    env, libexec = environment(korvale, args.term)
    missing = [c for c in COMMANDS if not os.access(os.path.join(libexec, c), os.X_OK)]
    if missing:
        raise SystemExit(f"screen commands missing from {libexec}: {', '.join(missing)}")

    terminal = Terminal()
    times, cycle, bare_pair = time_starts(env, libexec, terminal, args.rounds)
    program_cycle = time_program_cycles(korvale, env, terminal, args.sessions)

    load = os.getloadavg()
    print(f"TERM={args.term}, {args.rounds} starts of each, output on a pseudo-terminal; "
          f"load average {load[0]:.2f} {load[1]:.2f} {load[2]:.2f}")
    true_s = statistics.median(times["sh -c true"])
    print(f"{'sh -c true':<16} median {ms(true_s)}")
    for name, samples in times.items():
        if name != "sh -c true":
            median = statistics.median(samples)
            print(f"{name:<16} median {ms(median)}   ratio {median / true_s:5.2f} to sh -c true")
    bare_s, cycle_s = statistics.median(bare_pair), statistics.median(cycle)
    print(f"{'sh -c true twice':<16} median {ms(bare_s)}")
    print(f"{'cycle, bare':<16} median {ms(cycle_s)}   ratio {cycle_s / bare_s:5.2f}"
          " to sh -c true twice (sh -c home, sh -c clrcmd)")
    print(f"{'cycle, program':<16} median {ms(program_cycle)}   ratio {program_cycle / bare_s:5.2f}"
          f" to sh -c true twice (Enter to the next prompt, {args.sessions} x"
          f" {IGNORED_ANSWERS} cycles)")


if __name__ == "__main__":
    main()
