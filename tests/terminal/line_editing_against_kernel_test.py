#!/usr/bin/env python3
"""The program's own editing of a typed line against the kernel's line mode.

On a terminal the program turns the terminal's line mode and echo off and
edits each answer itself, and that editing must be the terminal's own. The
reference is Linux's line discipline itself: each case is a random set of
terminal settings, a prompt and a few random keys, fed

  - to a pty in its own line mode, where this script reads the slave side
    as any program in line mode would, and
  - to typed_line_reader, which reads the same keys on a pty of its own,
    as its controlling terminal and in its front, through the program's
    terminal input,

and the two must agree on everything: what the terminal shows (the prompt
and the echo, as read from the master side) and every byte delivered, with
each end of input. Nothing expected comes from the program's code.

The settings vary every echo flag (echo, echoe, echok, echoke, echoctl,
echonl), iexten, iutf8, the input mappings (icrnl, inlcr, igncr), the
output processing that moves the cursor's column (opost, onlcr, ocrnl,
onlret, onocr, tabs expanded) and every editing key (erase as DEL, ^H or
another key, kill, word erase, literal next, reprint, the end of file,
the two ends of line, each also set to other control keys or printable
ones, or disabled). The keys are letters, blanks, tabs, control
characters, Enter and line feed, the editing keys, UTF-8 characters,
single bytes from 128 to 255 and the end-of-file key.

Left out, each a departure the README lists (see DEPARTURES below): the
interrupt, quit and suspend keys and the flow-control keys, which stay the
terminal's and would end or stop a reader; literal next before a carriage
return or line feed that the terminal maps on arrival; echoprt and iuclc,
which the program does not emulate.

A case's keys end with the end-of-file key three times, so that the last
key ends the input whatever came before: the reader of the kernel's side
reads until nothing more can come (a read of a terminal that would wait
flushes the terminal's pending input first, so this takes no timing), and
typed_line_reader is told to stop at the same count of ends of input.

Usage: line_editing_against_kernel_test.py TYPED_LINE_READER [--seed N]
       [--count N] [--case I] [--keep-going]

The count is 400 by default, or KORVALE_LINE_EDITING_CASES. A failure
prints the seed and case, the settings, the prompt and the keys, and the
command that runs that case alone. Exit status 77 (skipped) where no pty
can be had, on a system other than Linux, or under an emulator.
"""

import argparse
import fcntl
import os
import random
import select
import struct
import subprocess
import sys
import termios
import time

SKIPPED = 77
DEFAULT_SEED = 38
DEFAULT_COUNT = 400
STEPS = 6  # of single keys or short runs of keys, at most
LONGEST_KEYS = 16  # before the ends of input
WINDOW = (25, 4000)  # rows, columns: a line never wraps
WAIT_S = 20.0  # for typed_line_reader to start, and to end (sanitizers)

IUTF8 = getattr(termios, "IUTF8", 0o40000)  # absent from older Pythons
# Each flag that a case may set, with the share of cases that set it.
LOCAL_FLAGS = (("echo", termios.ECHO, 0.8), ("echoe", termios.ECHOE, 0.8),
               ("echok", termios.ECHOK, 0.8), ("echoke", termios.ECHOKE, 0.75),
               ("echoctl", termios.ECHOCTL, 0.65), ("echonl", termios.ECHONL, 0.3),
               ("iexten", termios.IEXTEN, 0.8), ("isig", termios.ISIG, 0.5))
INPUT_FLAGS = (("icrnl", termios.ICRNL, 0.65), ("inlcr", termios.INLCR, 0.15),
               ("igncr", termios.IGNCR, 0.1), ("ixon", termios.IXON, 0.5),
               ("iutf8", IUTF8, 0.6))
OUTPUT_FLAGS = (("opost", termios.OPOST, 0.85), ("onlcr", termios.ONLCR, 0.8),
                ("ocrnl", termios.OCRNL, 0.15), ("onlret", termios.ONLRET, 0.15),
                ("onocr", termios.ONOCR, 0.15), ("tab3", termios.TAB3, 0.2))
# The keys a case sets, by stty's names: each one's usual key, and the
# shares of cases where it is that key, another control key, a printable
# one, or disabled (NUL, _POSIX_VDISABLE).
DEL, CTRL_H = 0x7F, 0x08
KEYS = (("erase", termios.VERASE, (DEL, CTRL_H), (0.55, 0.3, 0.05, 0.05, 0.05)),
        ("kill", termios.VKILL, (0x15,), (0.7, 0.1, 0.05, 0.15)),
        ("werase", termios.VWERASE, (0x17,), (0.7, 0.15, 0.0, 0.15)),
        ("lnext", termios.VLNEXT, (0x16,), (0.75, 0.1, 0.0, 0.15)),
        ("rprnt", termios.VREPRINT, (0x12,), (0.75, 0.1, 0.0, 0.15)),
        ("eol", termios.VEOL, (0x0F,), (0.25, 0.15, 0.1, 0.5)),
        ("eol2", termios.VEOL2, (0x0E,), (0.15, 0.15, 0.1, 0.6)))
OTHER_KEYS = (("intr", termios.VINTR, 0x03), ("quit", termios.VQUIT, 0x1C),
              ("susp", termios.VSUSP, 0x1A), ("start", termios.VSTART, 0x11),
              ("stop", termios.VSTOP, 0x13))
PRINTABLE_KEYS = b"#@;~"
CR, LF = 0x0D, 0x0A
# Whole UTF-8 characters: two-byte ones, among them those whose second byte
# lies in 128 to 159, one of three bytes and one of four; the first bytes
# of some are Latin-1 letters (é, ×), of others not (°).
UTF8_CHARACTERS = ("é", "ß", "×", "°", "ā", "ō", "€", "😀")
ASCII = (b"abcxyzABCZ0129_ " b"-.,:'^*/" b"  ")  # letters and digits first
# Single bytes from 128 on, among them the first and last Latin-1 letters
# and the two signs between them, and byte 255, which the terminal echoes
# by a way of its own; the first five are UTF-8 continuation bytes.
HIGH_BYTES = (0x80, 0x9F, 0xA0, 0xA9, 0xBF, 0xC0, 0xC3, 0xD6, 0xD7, 0xD8, 0xDF, 0xF6, 0xF7,
              0xF8, 0xFF)

# The departures from the kernel's editing, left out of the keys:
#  - The interrupt, quit and suspend keys (with isig) and the flow-control
#    keys (with ixon) stay the terminal's, also after literal next: they
#    are never typed here, as they would end or stop either reader.
#  - Literal next before a carriage return (with icrnl or igncr) or a line
#    feed (with inlcr): the terminal maps or drops it as it arrives, before
#    the program takes the literal next, and the mapping stays the
#    terminal's so that keys typed ahead for the shell keep it.
#  - echoprt is not emulated, and iuclc is not applied: neither is ever set.
# Bytes 128 to 159 are no departure: Linux echoes them as they are, even
# with echoctl, as the program does.
# typed_line_reader gives the program rows enough that no case meets the bell
# past row 24, the program's last departure.
DEPARTURES = "the signal and flow keys, literal next before a mapped line end, echoprt, iuclc"


class Failure(Exception):
    pass


def key_name(byte):
    if byte == 0:
        return "undef"
    if byte == DEL:
        return "^?"
    if byte < 32:
        return "^" + chr(byte + 64)
    return chr(byte) if byte < 128 else f"\\x{byte:02x}"


class Case:
    """One case's settings, prompt and keys, drawn from its own seed."""

    def __init__(self, seed, index):
        self.seed, self.index = seed, index
        rng = random.Random(f"{seed}/{index}")
        self.flags = {}
        for name, _, share in LOCAL_FLAGS + INPUT_FLAGS + OUTPUT_FLAGS:
            self.flags[name] = rng.random() < share
        self.keys = {name: code for name, _, code in OTHER_KEYS}
        for name, _, usual, shares in KEYS:
            self.keys[name] = self._draw_key(rng, usual, shares)
        if rng.random() < 0.15:
            # Two keys the same, so that the order the terminal tries them
            # in shows.
            one, other = rng.sample([name for name, *_ in KEYS], 2)
            self.keys[one] = self.keys[other]
        self.keys["eof"] = 0x04 if rng.random() < 0.8 else rng.choice((0x01, 0x05, 0x18, 0x19))
        blocked = self.blocked()
        while self.keys["eof"] in self.acting_keys() or self.keys["eof"] in blocked:
            self.keys["eof"] = rng.choice([c for c in range(1, 32) if c not in (CR, LF)])
        self.prompt = self._draw_prompt(rng)
        self.typed = self._draw_keys(rng) + bytes([self.keys["eof"]]) * 3

    @staticmethod
    def _draw_key(rng, usual, shares):
        pick = rng.random()
        for kind, share in enumerate(shares):
            if pick < share:
                break
            pick -= share
        kinds = [*usual, "control", "printable", "disabled"]
        kind = kinds[min(kind, len(kinds) - 1)]
        if kind == "control":
            return rng.choice([c for c in range(1, 32)] + [DEL])
        if kind == "printable":
            return rng.choice(PRINTABLE_KEYS)
        if kind == "disabled":
            return 0
        return kind

    def blocked(self):
        """Bytes never typed: the keys that the terminal keeps for itself."""
        blocked = set()
        if self.flags["isig"]:
            blocked |= {self.keys[n] for n in ("intr", "quit", "susp")}
        if self.flags["ixon"]:
            blocked |= {self.keys[n] for n in ("start", "stop")}
        return blocked - {0}

    def acting_keys(self):
        """The bytes that the end-of-file key must differ from to end the
        input: the editing keys that the kernel looks at before it. (It is
        never a carriage return or line feed.)"""
        acting = {self.keys["erase"], self.keys["kill"]}
        if self.flags["iexten"]:
            acting |= {self.keys["werase"], self.keys["lnext"], self.keys["rprnt"]}
        return acting

    @staticmethod
    def _draw_prompt(rng):
        pieces = []
        if rng.random() < 0.3:
            pieces.append(b"\r")
        for _ in range(rng.randrange(0, 10)):
            pick = rng.random()
            if pick < 0.7:
                pieces.append(bytes(rng.choice(ASCII) for _ in range(rng.randrange(1, 12))))
            elif pick < 0.8:
                pieces.append(b"\t")
            elif pick < 0.88:
                pieces.append(b"\r\n" if rng.random() < 0.5 else b"\n")
            elif pick < 0.93:
                pieces.append(b"\r")
            else:
                pieces.append(rng.choice(UTF8_CHARACTERS).encode())
        return b"".join(pieces)

    def _draw_keys(self, rng):
        """A few keys, single or in the short runs where the editing keys
        show most: a tab erased (after reprint too), word erase after
        letters, the tail of a character erased."""
        blocked = self.blocked()
        keys = []
        for _ in range(rng.randrange(1, STEPS + 1)):
            if rng.random() < 0.5:
                keys.append(self._draw_one(rng))
            else:
                keys += self._draw_run(rng)
        typed = bytearray()
        for key in keys[:LONGEST_KEYS]:
            if key[0] in blocked or (typed and self._mapped_after_literal_next(typed[-1], key[0])):
                continue
            typed += key
        return bytes(typed)

    def _draw_one(self, rng):
        pick = rng.random()
        if pick < 0.3:
            return bytes([rng.choice(ASCII)])
        if pick < 0.52:
            editing = [self.keys[n] for n, _, _, _ in KEYS] + [DEL, CTRL_H, 0x15, 0x17, 0x16, 0x12]
            return bytes([rng.choice(editing)])
        if pick < 0.6:
            return b"\t"
        if pick < 0.68:
            return bytes([rng.choice((CR, CR, LF))])
        if pick < 0.76:
            return bytes([rng.choice(list(range(32)) + [DEL])])
        if pick < 0.86:
            return rng.choice(UTF8_CHARACTERS).encode()
        if pick < 0.94:
            return bytes([rng.choice((rng.randrange(0x80, 0x100), rng.choice(HIGH_BYTES)))])
        return bytes([self.keys["eof"]])

    def _draw_run(self, rng):
        def some(count):
            return [self._draw_one(rng) for _ in range(rng.randrange(count + 1))]

        def key(name):
            return bytes([self.keys[name]])

        def letters(count):
            return [bytes([rng.choice(ASCII[:15])]) for _ in range(rng.randrange(count + 1))]

        pick = rng.random()
        if pick < 0.35:
            # A tab erased, counted from where the line began: after the
            # prompt, or after a line begun again, or a reprint.
            run = []
            if rng.random() < 0.4:
                run += [bytes([rng.choice((0x01, 0x1B, CTRL_H, 0xFF, ord("x")))]),
                        rng.choice((bytes([CR]), bytes([LF]), key("kill"), key("erase"),
                                    key("eof")))]
            run += some(2) + [b"\t"] + some(1)
            if rng.random() < 0.4:
                run.append(key("rprnt"))
            return run + [key("erase")] * rng.randrange(1, 3)
        if pick < 0.5:
            return [b"\t"] + some(2) + [b"\t", key("erase")]
        if pick < 0.65:
            # A carriage return inside the line, where the terminal does not
            # map it, echoed as it is without echoctl.
            return letters(2) + [bytes([CR])] + letters(2) + [b"\t", key("erase")]
        if pick < 0.9:
            run = [bytes([rng.choice(ASCII[:15] + bytes(HIGH_BYTES))])
                   for _ in range(rng.randrange(1, 4))]
            if rng.random() < 0.3:
                run.insert(rng.randrange(len(run) + 1), rng.choice(UTF8_CHARACTERS).encode())
            return run + ([b" "] if rng.random() < 0.4 else []) + [key("werase")]
        # The tail of a character alone on its line, the first byte passed on.
        return [rng.choice(UTF8_CHARACTERS).encode()[:1], key("eof"),
                bytes([rng.choice(HIGH_BYTES[:5])]), key(rng.choice(("erase", "werase", "kill")))]

    def _mapped_after_literal_next(self, before, key):
        if not self.flags["iexten"] or before != self.keys["lnext"] or before == 0:
            return False
        return ((key == CR and (self.flags["icrnl"] or self.flags["igncr"]))
                or (key == LF and self.flags["inlcr"]))

    def settings(self, fresh):
        """termios attributes: those of a fresh pty (`fresh`), with this
        case's flags and keys."""
        iflag, oflag, cflag, lflag, ispeed, ospeed, cc = fresh
        iflag &= ~(termios.ICRNL | termios.INLCR | termios.IGNCR | termios.IXON | termios.IXANY
                   | IUTF8 | termios.ISTRIP | termios.IUCLC)
        oflag &= ~(termios.OPOST | termios.ONLCR | termios.OCRNL | termios.ONLRET | termios.ONOCR
                   | termios.OLCUC | termios.TABDLY)
        lflag &= ~(termios.ECHO | termios.ECHOE | termios.ECHOK | termios.ECHOKE
                   | termios.ECHOCTL | termios.ECHONL | termios.IEXTEN | termios.ISIG
                   | termios.ECHOPRT | termios.NOFLSH)
        lflag |= termios.ICANON
        for name, flag, _ in INPUT_FLAGS:
            iflag |= flag if self.flags[name] else 0
        for name, flag, _ in OUTPUT_FLAGS:
            oflag |= flag if self.flags[name] else 0
        for name, flag, _ in LOCAL_FLAGS:
            lflag |= flag if self.flags[name] else 0
        cc = list(cc)
        for name, index, *_ in KEYS + OTHER_KEYS:
            cc[index] = bytes([self.keys[name]])
        cc[termios.VEOF] = bytes([self.keys["eof"]])
        return [iflag, oflag, cflag, lflag, ispeed, ospeed, cc]

    def describe(self):
        flags = " ".join(("" if on else "-") + name for name, on in self.flags.items())
        keys = " ".join(f"{name} {key_name(code)}" for name, code in self.keys.items())
        return (f"seed {self.seed}, case {self.index}\n"
                f"  stty: {flags}\n"
                f"        {keys}\n"
                f"  prompt: {self.prompt!r}\n"
                f"  keys:   {self.typed!r}\n"
                f"  alone:  {sys.argv[0]} {sys.argv[1]} --seed {self.seed} --case {self.index}")


def new_pty():
    master, slave = os.openpty()
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", *WINDOW, 0, 0))
    return master, slave


def read_ready(descriptor):
    """Everything `descriptor` (made non-blocking) has, as a list of the
    reads: on a terminal a read that finds nothing first lets the terminal
    take every key written to it before, so the list is complete."""
    fcntl.fcntl(descriptor, fcntl.F_SETFL, fcntl.fcntl(descriptor, fcntl.F_GETFL) | os.O_NONBLOCK)
    reads = []
    while True:
        try:
            reads.append(os.read(descriptor, 4096))
        except BlockingIOError:
            return reads


def delivered(reads):
    """The bytes delivered, in hexadecimal, a full stop for an end of input."""
    return "".join(r.hex() if r else "." for r in reads)


def kernel_run(case, fresh):
    """(what the terminal shows, what its line mode delivers)."""
    master, slave = new_pty()
    try:
        termios.tcsetattr(slave, termios.TCSANOW, case.settings(fresh))
        os.write(slave, case.prompt)
        os.write(master, case.typed)
        reads = read_ready(slave)
        return b"".join(read_ready(master)), delivered(reads)
    finally:
        os.close(master)
        os.close(slave)


def read_report(descriptor, said, limit_s, enough):
    """What typed_line_reader has said on `descriptor` (`said`, and what
    follows) until enough(what it said) holds, and how that went: "enough",
    "ended" (it closed the report) or "late" (`limit_s` passed)."""
    deadline = time.monotonic() + limit_s
    while not enough(said):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([descriptor], [], [], left)[0]:
            return said, "late"
        more = os.read(descriptor, 4096)
        if not more:
            return said, "ended"
        said += more
    return said, "enough"


def ended(process, said, how):
    """How typed_line_reader ended after saying `said`, as read_report()
    found it `how`: its exit status, or why it is to be stopped."""
    if how == "late":
        return "stopped: it still waited for input"
    if how == "enough" and not said.endswith(b"\n"):
        return "stopped: it delivered what the kernel did not"
    try:
        return process.wait(WAIT_S)
    except subprocess.TimeoutExpired:
        return "stopped: it did not end after its last end of input"


def program_run(reader, case, fresh, expected):
    """(what the terminal shows, what the program's input delivers, how
    typed_line_reader ended, its standard error, whether the terminal's
    settings were put back). It is stopped as soon as it delivers anything
    that the kernel did not, `expected`."""
    master, slave = new_pty()
    report, report_end = os.pipe()
    error_read, error_write = os.pipe()
    settings = case.settings(fresh)
    ready = b"ready\n"
    try:
        termios.tcsetattr(slave, termios.TCSANOW, settings)

        def in_front():
            # A session of its own whose controlling terminal is the pty,
            # with the reader's process group in front; the report on 3.
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
            os.dup2(report_end, 3)

        process = subprocess.Popen([reader, str(expected.count(".")), case.prompt.hex()],
                                   stdin=slave, stdout=slave, stderr=error_write,
                                   close_fds=False, start_new_session=True, preexec_fn=in_front)
        os.close(report_end)
        report_end = -1
        os.close(error_write)
        error_write = -1
        try:
            said, how = read_report(report, b"", WAIT_S, lambda s: len(s) >= len(ready))
            if said == ready:
                os.write(master, case.typed)
                said, how = read_report(
                    report, b"", WAIT_S, lambda s: s.endswith(b"\n")
                    or not expected.startswith(s.decode(errors="replace")))
                status = ended(process, said, how)
            else:
                status = f"stopped: it said {said!r} ({how}) where it should be ready"
                said = b""
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
        errors = b""
        while more := os.read(error_read, 4096):
            errors += more
        settings_after = termios.tcgetattr(slave)
        shown = b"".join(read_ready(master))
        return (shown, said.decode(errors="replace").strip(), status, errors,
                settings_after == settings)
    finally:
        for descriptor in (master, slave, report, report_end, error_read, error_write):
            if descriptor >= 0:
                os.close(descriptor)


def check(reader, case, fresh):
    kernel_shown, kernel_delivered = kernel_run(case, fresh)
    shown, got, status, errors, settings_back = program_run(reader, case, fresh,
                                                            kernel_delivered)
    differences = []
    if shown != kernel_shown:
        differences.append(f"  shown by the kernel:  {kernel_shown!r}\n"
                           f"  shown by the program: {shown!r}")
    if got != kernel_delivered:
        differences.append(f"  delivered by the kernel:  {kernel_delivered}\n"
                           f"  delivered by the program: {got}")
    if status != 0:
        if isinstance(status, int):
            status = f"exit status {status}" if status > 0 else f"ended by signal {-status}"
        differences.append(f"  typed_line_reader: {status}, {errors!r}")
    if not settings_back:
        differences.append("  the terminal's settings were not put back")
    if differences:
        raise Failure(case.describe() + "\n" + "\n".join(differences))


def skip_reason():
    if not sys.platform.startswith("linux"):
        return "the reference is Linux's own line discipline"
    if os.environ.get("KORVALE_EMULATOR") or os.environ.get("KORVALE_UNDER_EMULATOR"):
        return "under an emulator a pty's side may never see the other's output"
    try:
        master, slave = new_pty()
    except OSError as error:
        return f"no pty can be had: {error}"
    os.close(master)
    os.close(slave)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("reader", help="the typed_line_reader executable")
    parser.add_argument("--seed", type=int, default=DEFAULT_SEED)
    parser.add_argument("--count", type=int,
                        default=int(os.environ.get("KORVALE_LINE_EDITING_CASES", DEFAULT_COUNT)))
    parser.add_argument("--case", type=int, help="run this case alone")
    parser.add_argument("--keep-going", action="store_true",
                        help="report every failing case, not only the first")
    arguments = parser.parse_args()
    reason = skip_reason()
    if reason:
        print(f"skipped: {reason}")
        return SKIPPED
    master, slave = new_pty()
    fresh = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    indices = [arguments.case] if arguments.case is not None else range(arguments.count)
    started = time.monotonic()
    failed = ran = 0
    for index in indices:
        ran += 1
        try:
            check(arguments.reader, Case(arguments.seed, index), fresh)
        except Failure as failure:
            failed += 1
            print(f"FAIL {failure}\n")
            if not arguments.keep_going:
                break
    print(f"{ran - failed} of {ran} cases agree with the kernel (seed {arguments.seed}, "
          f"{time.monotonic() - started:.1f} s); left out: {DEPARTURES}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
