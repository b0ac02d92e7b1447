#!/usr/bin/env python3
"""Installs the program into a fresh prefix and runs the installed copy in a
real 80x25 terminal, a tmux pane, from another working directory and with a
PATH that holds neither the build tree nor the prefix. The opening screen can
only come out right, over a pane full of stale text, if the program finds its
own screen commands beside itself; quitting must clear the screen and exit 0.

Usage: install_test.py CMAKE_COMMAND BUILD_DIR
"""

import os
import shlex
import subprocess
import sys
import tempfile
import time

COLUMNS, ROWS = 80, 25
POLL_LIMIT_S = 10.0
POLL_STEP_S = 0.02
INSTALL_LIMIT_S = 120.0
SEARCH_PATH = "/usr/bin:/bin"
COMMANDS = ("kor_scrn", "home", "clrcmd", "cls")

STALE_ROW = "stale text that kor_scrn must clear"
TITLE = " KORVALE      +++ Distance Between Two GPS Geographic Locations +++"
MENU_PROMPT = ("ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng "
               "or <Q> to Quit:")
INSTRUCTION = ("   ***  ENTER Location Data in DDD MM SS.S or DDDMMSS.S "
               "format ***")

# Rows (from 1) whose text the opening screen must show, from column 1.
OPENING_ROWS = {
    2: TITLE,
    6: "<1> FROM lat =    0. 0. 0.0",
    13: "<4> TO   lng =    0. 0. 0.0",
    16: " Distance km =      0.00",
    21: " Bearing deg =      0.00",
    22: MENU_PROMPT,
    25: INSTRUCTION,
}
# Rows that no line of the opening screen reaches at all.
EMPTY_OPENING_ROWS = (1, 23, 24)
# The cursor (column, row, both from 0) waits right after the menu prompt.
CURSOR_AT_MENU = (len(MENU_PROMPT) + 1, 21)


class Failure(Exception):
    pass


def install(cmake, build_dir, prefix):
    result = subprocess.run([cmake, "--install", build_dir, "--prefix", prefix],
                            capture_output=True, text=True,
                            timeout=INSTALL_LIMIT_S)
    if result.returncode != 0:
        raise Failure(f"cmake --install failed:\n{result.stdout}{result.stderr}")
    wanted = [os.path.join(prefix, "bin", "korvale")]
    wanted += [os.path.join(prefix, "libexec", "korvale", c) for c in COMMANDS]
    missing = [path for path in wanted if not os.access(path, os.X_OK)]
    if missing:
        raise Failure(f"not installed: {', '.join(missing)}")


def pane_script(workdir, prefix):
    """Fills the pane with stale text, runs the installed program from / with
    the bare system PATH, keeps its error output and exit status in files,
    and then marks the pane done through its title: the title changes only
    after the terminal has taken in everything the program wrote."""
    fill = os.path.join(workdir, "fill")
    with open(fill, "w") as out:
        out.write("\x1b[H\x1b[2J")
        out.write("".join(f"\x1b[{row};1H{STALE_ROW}"
                          for row in range(1, ROWS + 1)))
    errors = os.path.join(workdir, "stderr")
    status = os.path.join(workdir, "status")
    script = os.path.join(workdir, "pane.sh")
    program = os.path.join(prefix, "bin", "korvale")
    with open(script, "w") as out:
        out.write(f"""cat {shlex.quote(fill)}
cd /
env -u COMSPEC PATH={SEARCH_PATH} {shlex.quote(program)} 2>{shlex.quote(errors)}
echo $? >{shlex.quote(status)}
printf '\\033]2;done\\033\\\\'
exec tmux wait-for never
""")
    return script, errors, status


class Pane:
    """One pane of a private tmux server on a socket in the work directory,
    so no other tmux session is ever touched."""

    def __init__(self, workdir, script):
        self.socket = os.path.join(workdir, "tmux.sock")
        self.config = os.path.join(workdir, "tmux.conf")
        with open(self.config, "w") as config:
            config.write("set -g status off\n"
                         "set -g default-terminal tmux-256color\n")
        self.env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        self.id = self.tmux("new-session", "-d", "-s", "install",
                            "-x", str(COLUMNS), "-y", str(ROWS),
                            "-P", "-F", "#{pane_id}", "sh", script).strip()

    def tmux(self, *args):
        result = subprocess.run(
            ["tmux", "-S", self.socket, "-f", self.config, *args],
            env=self.env, capture_output=True, text=True,
            timeout=POLL_LIMIT_S)
        if result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def kill_server(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       env=self.env, capture_output=True, timeout=POLL_LIMIT_S)

    def rows(self):
        """The 25 rows, numbered from 1, without their trailing blanks."""
        lines = self.tmux("capture-pane", "-p", "-t", self.id).split("\n")
        lines = [line.rstrip() for line in lines[:ROWS]]
        lines += [""] * (ROWS - len(lines))
        return dict(enumerate(lines, start=1))

    def title_and_cursor(self):
        out = self.tmux("display", "-p", "-t", self.id,
                        "#{cursor_x} #{cursor_y} #{pane_title}")
        column, row, title = out.rstrip("\n").split(" ", 2)
        return title, (int(column), int(row))

    def wait_until(self, what, ready):
        deadline = time.monotonic() + POLL_LIMIT_S
        while not ready():
            if time.monotonic() > deadline:
                rows = "\n".join(f"    {n:2d}|{text}"
                                 for n, text in self.rows().items())
                raise Failure(f"no {what} within {POLL_LIMIT_S:g} s; "
                              f"the pane shows:\n{rows}")
            time.sleep(POLL_STEP_S)


def check_opening_screen(pane):
    pane.wait_until("menu prompt on row 22",
                    lambda: pane.title_and_cursor()[1] == CURSOR_AT_MENU
                    and pane.rows()[22].startswith(MENU_PROMPT))
    rows = pane.rows()
    problems = [f"row {n}: expected {text!r} from column 1, found {rows[n]!r}"
                for n, text in OPENING_ROWS.items()
                if not rows[n].startswith(text)]
    problems += [f"row {n}: expected nothing, found {rows[n]!r}"
                 for n in EMPTY_OPENING_ROWS if rows[n]]
    problems += [f"row {n}: stale text left: {text!r}"
                 for n, text in rows.items() if "stale" in text]
    if problems:
        raise Failure("opening screen:\n    " + "\n    ".join(problems))


def check_quit(pane, errors, status):
    pane.tmux("send-keys", "-t", pane.id, "q", "Enter")
    pane.wait_until("end of the program",
                    lambda: pane.title_and_cursor()[0] == "done")
    leftover = {n: text for n, text in pane.rows().items() if text}
    if leftover:
        raise Failure(f"screen not cleared after q: {leftover}")
    with open(status) as file:
        code = file.read().strip()
    if code != "0":
        raise Failure(f"exit status {code} after q, expected 0")
    with open(errors) as file:
        written = file.read()
    if written:
        raise Failure(f"error output: {written!r}")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: install_test.py CMAKE_COMMAND BUILD_DIR")
    cmake, build_dir = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="korvale-install-") as workdir:
        prefix = os.path.join(workdir, "prefix")
        pane = None
        try:
            install(cmake, build_dir, prefix)
            script, errors, status = pane_script(workdir, prefix)
            pane = Pane(workdir, script)
            check_opening_screen(pane)
            print("ok   the installed program draws its opening screen "
                  "with its own screen commands")
            check_quit(pane, errors, status)
            print("ok   q clears the screen and exits with status 0")
        except (Failure, subprocess.TimeoutExpired, OSError) as error:
            print(f"FAIL {error}")
            return 1
        finally:
            if pane is not None:
                pane.kill_server()
    return 0


if __name__ == "__main__":
    sys.exit(main())
