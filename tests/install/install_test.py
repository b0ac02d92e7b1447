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

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from tmux_terminal import ROWS, Failure, TmuxServer, title_line, wait_until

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
{title_line('done')}
exec tmux wait-for never
""")
    return script, errors, status


def numbered_rows(pane):
    """The 25 rows, numbered from 1, without their trailing blanks."""
    return dict(enumerate(pane.rows(), start=1))


def wait_for(pane, what, ready):
    try:
        wait_until(ready, what)
    except Failure as error:
        rows = "\n".join(f"    {n:2d}|{text}"
                         for n, text in numbered_rows(pane).items())
        raise Failure(f"{error}; the pane shows:\n{rows}") from None


def check_opening_screen(pane):
    wait_for(pane, "the menu prompt on row 22",
             lambda: pane.cursor() == CURSOR_AT_MENU
             and numbered_rows(pane)[22].startswith(MENU_PROMPT))
    rows = numbered_rows(pane)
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
    pane.send_keys("q", "Enter")
    wait_for(pane, "the end of the program", lambda: pane.title() == "done")
    leftover = {n: text for n, text in numbered_rows(pane).items() if text}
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
        try:
            install(cmake, build_dir, prefix)
            script, errors, status = pane_script(workdir, prefix)
            with TmuxServer(workdir, "tmux-256color") as tmux:
                pane = tmux.new_pane("install", "sh", script)
                check_opening_screen(pane)
                print("ok   the installed program draws its opening "
                      "screen with its own screen commands")
                check_quit(pane, errors, status)
                print("ok   q clears the screen and exits with status 0")
        except (Failure, subprocess.TimeoutExpired, OSError) as error:
            print(f"FAIL {error}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
