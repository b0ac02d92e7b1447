#!/usr/bin/env python3
"""Times how long a key takes to show on the terminal: the program's own
echo at a prompt against the terminal's own echo, on the same kind of
terminal.

Each program runs on a pseudo-terminal of its own, with a real TERM, as a
user would start it. The keyboard end writes one key and reads until its
echo comes back, again and again: for the program, at the FROM latitude
prompt, a digit and then BackSpace (so that the answer never grows); for
the terminal, `cat` reading in the terminal's usual line mode, which the
terminal itself echoes, the same two keys. The median, the 90th and the
99th percentile of each are reported in microseconds.

Figures only; nothing here passes or fails.

Usage (a Release build gives the figures worth reading):
    cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release
    cmake --build build-bench
    python3 bench/echo_benchmark.py build-bench/bin/korvale [--keys 500] [--term xterm]
"""

import argparse
import os
import pty
import select
import signal
import statistics
import time

MENU_PROMPT = b"or <Q> to Quit: "
LAT_PROMPT = b"Enter FROM Latitude <ddmmss.s>: "
# A digit, and BackSpace as the terminal's usual erase key, with what each
# shows.
KEYS = ((b"5", b"5"), (b"\x7f", b"\b \b"))
WAIT_S = 10.0


def start(argv, term):
    """argv on a pseudo-terminal of its own: (pid, keyboard end)."""
    pid, keyboard = pty.fork()
    if pid == 0:
        os.environ["TERM"] = term
        os.environ.pop("COMSPEC", None)
        os.execvp(argv[0], argv)
    return pid, keyboard


def read_until(keyboard, wanted):
    """Reads the terminal's output until `wanted` has come."""
    seen = b""
    deadline = time.monotonic() + WAIT_S
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([keyboard], [], [], left)[0]:
            raise SystemExit(f"waited {WAIT_S:g} s for {wanted!r}; got {seen[-200:]!r}")
        seen += os.read(keyboard, 4096)


def echo_times(keyboard, count):
    """Microseconds from each key written to its echo read back."""
    times = []
    for number in range(count):
        key, shown = KEYS[number % len(KEYS)]
        started = time.perf_counter_ns()
        os.write(keyboard, key)
        read_until(keyboard, shown)
        times.append((time.perf_counter_ns() - started) / 1000)
    return times


def echo_times_of(argv, term, count, reach_a_prompt=lambda keyboard: None):
    """The echo times of `count` keys typed to argv, once `reach_a_prompt`
    has brought it to where the keys are typed."""
    pid, keyboard = start(argv, term)
    try:
        reach_a_prompt(keyboard)
        return echo_times(keyboard, count)
    finally:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        os.close(keyboard)


def at_the_latitude_prompt(keyboard):
    read_until(keyboard, MENU_PROMPT)
    os.write(keyboard, b"1\r")
    read_until(keyboard, LAT_PROMPT)


def describe(name, times):
    ordered = sorted(times)
    at = lambda share: ordered[min(len(ordered) - 1, int(share * len(ordered)))]
    print(f"{name:24} median {statistics.median(ordered):8.1f} µs   "
          f"90% {at(0.90):8.1f} µs   99% {at(0.99):8.1f} µs")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("korvale")
    parser.add_argument("--keys", type=int, default=500)
    parser.add_argument("--term", default="xterm")
    arguments = parser.parse_args()
    korvale = os.path.abspath(arguments.korvale)
    # In turns, so that both see the same load.
    program, terminal = [], []
    for _ in range(5):
        program += echo_times_of([korvale], arguments.term, arguments.keys // 5,
                                 at_the_latitude_prompt)
        terminal += echo_times_of(["cat"], arguments.term, arguments.keys // 5)
    describe("the program's echo", program)
    describe("the terminal's echo", terminal)
    print(f"ratio of the medians: {statistics.median(program) / statistics.median(terminal):.2f}")


if __name__ == "__main__":
    main()
