"""A tmux server of the test's own, with panes of 80 columns and 25 rows, for
the tests that watch the program and its screen commands in a real terminal.

Known habits of tmux 3.3a worked around here:
- kill-server leaves the socket file behind, so the socket lives in the
  caller's private temporary directory, which takes it away;
- a new session makes the server exit while `window-size manual` is set for
  the whole server (in the start-up file, or by `set -g` before it), so each
  window gets it for itself, once it exists.
"""

import fcntl
import os
import re
import shlex
import struct
import subprocess
import termios
import time

from terminals import ATTRIBUTES, SIZE_VARIABLES, Terminal

COLUMNS, ROWS = 80, 25
POLL_LIMIT_S = 10.0
POLL_STEP_S = 0.02


# What capture-pane -e writes: SGR strings, other escape strings (character
# sets), and the characters of the cells.
CAPTURED = re.compile(r"\x1b\[([0-9;:]*)m|\x1b(?:\[[0-9;:?]*[@-~]|[()].|.)|(.)")
SGR_SETS = {1: "bold", 2: "dim", 3: "italic", 4: "underline", 5: "blink", 7: "inverse",
            8: "invisible", 9: "strikethrough", 53: "overline"}
SGR_CLEARS = {22: ("bold", "dim"), 23: ("italic",), 24: ("underline",), 25: ("blink",),
              27: ("inverse",), 28: ("invisible",), 29: ("strikethrough",), 55: ("overline",)}


class Failure(Exception):
    """A check that does not hold, or a tmux command that fails."""


class CellAttributes:
    """The character attributes that SGR strings set, followed in order."""

    def __init__(self):
        self.reset()

    def reset(self):
        self.colours = {"fg": None, "bg": None}
        self.attributes = set()

    def describe(self):
        colours = [f"{layer} {value}" for layer, value in self.colours.items()
                   if value is not None]
        return ", ".join(colours + [name for name in ATTRIBUTES if name in self.attributes])

    def apply(self, parameters):
        codes = parameters.split(";") if parameters else ["0"]
        while codes:
            code, *sub = (int(part or 0) for part in codes.pop(0).split(":"))
            if code == 0:
                self.reset()
            elif code in SGR_SETS and sub == [0]:  # 4:0, the underline style none
                self.attributes.discard(SGR_SETS[code])
            elif code in SGR_SETS:
                self.attributes.add(SGR_SETS[code])
            elif code in SGR_CLEARS:
                self.attributes.difference_update(SGR_CLEARS[code])
            elif 30 <= code <= 49 or 90 <= code <= 107:
                self.set_colour(code, codes)

    def set_colour(self, code, codes):
        layer = "fg" if code < 40 or 90 <= code < 100 else "bg"
        low = code % 10
        if low == 9:
            self.colours[layer] = None
        elif low == 8 and codes[:1] == ["5"]:
            self.colours[layer] = int(codes[1])
            del codes[:2]
        elif low == 8 and codes[:1] == ["2"]:
            red, green, blue = (int(part) for part in codes[1:4])
            self.colours[layer] = f"#{red:02x}{green:02x}{blue:02x}"
            del codes[:4]
        else:
            self.colours[layer] = low + (8 if code >= 90 else 0)


def styled_cells(captured_rows):
    """The cells of `captured_rows` (capture-pane -e, which carries the
    attributes on from one row to the next) whose attributes are not the
    defaults: {(column, row): description}."""
    attributes = CellAttributes()
    styled = {}
    for row, text in enumerate(captured_rows):
        column = 0
        for match in CAPTURED.finditer(text):
            if match.group(1) is not None:
                attributes.apply(match.group(1))
            elif match.group(2) is not None:
                if attributes.describe():
                    styled[(column, row)] = attributes.describe()
                column += 1
    return styled


def wait_until(ready, what, limit_s=None):
    """Asks `ready` every POLL_STEP_S until it is true, for at most
    `limit_s` or else POLL_LIMIT_S, which a slower test may raise."""
    limit_s = POLL_LIMIT_S if limit_s is None else limit_s
    deadline = time.monotonic() + limit_s
    while not ready():
        if time.monotonic() > deadline:
            raise Failure(f"waited {limit_s:g} s for {what}")
        time.sleep(POLL_STEP_S)


def title_line(title):
    """A shell line that sets the pane title. The terminal takes the title in
    order, so a new title means it has shown everything written before."""
    return f"printf '\\033]2;{title}\\033\\\\'"


class TmuxServer:
    """Started by the first command, ended by kill() or by leaving a `with`
    block. `terminal` is the TERM of its panes, `settings` more lines of the
    start-up file, `unset` variables its panes must not inherit."""

    def __init__(self, directory, terminal, settings=(), unset=()):
        self.socket = os.path.join(directory, "tmux.sock")
        self.config = os.path.join(directory, "tmux.conf")
        lines = ("set -g status off", f"set -g default-terminal {terminal}",
                 *settings)
        with open(self.config, "w") as file:
            file.write("".join(f"{line}\n" for line in lines))
        hidden = {"TMUX", "TMUX_PANE", *SIZE_VARIABLES, *unset}
        self.env = {name: value for name, value in os.environ.items()
                    if name not in hidden}

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.kill()

    def run(self, *args):
        """Runs one tmux command and gives its output."""
        try:
            result = subprocess.run(
                ["tmux", "-S", self.socket, "-f", self.config, *args],
                env=self.env, capture_output=True, text=True,
                timeout=POLL_LIMIT_S)
        except subprocess.TimeoutExpired:
            raise Failure(f"tmux {' '.join(args)}: no answer within "
                          f"{POLL_LIMIT_S:g} s") from None
        if result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def new_pane(self, session, *command, columns=COLUMNS, rows=ROWS):
        """A new detached session whose only pane runs `command`; its window
        keeps its size until resize-window changes it."""
        pane_id = self.run("new-session", "-d", "-s", session,
                           "-x", str(columns), "-y", str(rows),
                           "-P", "-F", "#{pane_id}", *command,
                           ";", "set", "-w", "-t", session,
                           "window-size", "manual")
        return Pane(self, pane_id.strip())

    def kill(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"],
                       env=self.env, capture_output=True, timeout=POLL_LIMIT_S)


class Pane:
    def __init__(self, server, pane_id):
        self.server = server
        self.id = pane_id

    def run(self, command, *args):
        """Runs a tmux command aimed at this pane."""
        return self.server.run(command, "-t", self.id, *args)

    def show(self, form):
        """A tmux format such as #{pane_title} filled in for this pane."""
        return self.run("display", "-p", form).rstrip("\n")

    def title(self):
        return self.show("#{pane_title}")

    def cursor(self):
        """Column and row of the cursor, both from 0."""
        column, row = self.show("#{cursor_x},#{cursor_y}").split(",")
        return int(column), int(row)

    def size(self):
        return self.show("#{pane_width}x#{pane_height}")

    def rows(self, count=ROWS):
        """The `count` rows of the pane, without their trailing blanks."""
        lines = self.run("capture-pane", "-p").split("\n")[:count]
        lines += [""] * (count - len(lines))
        return [line.rstrip() for line in lines]

    def styled_cells(self, count=ROWS):
        """The cells of the `count` rows whose attributes are not the
        defaults, as Terminal.styled_cells gives them."""
        return styled_cells(self.run("capture-pane", "-p", "-e").split("\n")[:count])

    def send_keys(self, *keys):
        self.run("send-keys", *keys)


class TmuxTerminal(Terminal):
    """A Terminal: one pane of a tmux server of its own, TERM=screen unless
    the caller names another terminal type. tmux
    does not always collect the status of a program that has ended, so the
    shell that runs it writes the status to a file. Everything written to
    the pane is also copied to a log; the program starts only once the log
    is set up, so that the log holds its first byte too."""

    TERMINAL_TYPE = "screen"  # a terminfo entry every Debian system has
    SESSION = "terminal"

    def __init__(self, directory, argv, columns, rows, unset=(), term=None):
        self._log = os.path.join(directory, "pane-output")
        self._status_file = os.path.join(directory, "exit-status")
        go = os.path.join(directory, "log-ready")
        self._size = (columns, rows)
        self._server = TmuxServer(
            directory, term or self.TERMINAL_TYPE,
            ("set -g default-shell /bin/sh", "set -g remain-on-exit on"), unset)
        command = (f"while [ ! -e {shlex.quote(go)} ]; do sleep 0.01; done; "
                   f"{shlex.join(argv)}; echo $? > {shlex.quote(self._status_file)}")
        try:
            self.pane = self._server.new_pane(self.SESSION, command,
                                              columns=columns, rows=rows)
            self.pane.run("pipe-pane", "cat >> " + shlex.quote(self._log))
            open(go, "w").close()
        except Exception:
            self._server.kill()
            raise

    def size(self):
        columns, rows = self.pane.size().split("x")
        return int(columns), int(rows)

    def rows(self):
        return self.pane.rows(self._size[1])

    def cursor(self):
        return self.pane.cursor()

    def styled_cells(self):
        return self.pane.styled_cells(self._size[1])

    def title(self):
        return self.pane.title()

    def type_line(self, answer):
        if answer:
            self.pane.send_keys("-l", answer)
        self.pane.send_keys("Enter")

    def type_keys(self, text):
        self.pane.send_keys("-l", text)

    def press_suspend_key(self):
        self.pane.send_keys("C-z")

    def foreground_group(self):
        # The tty's foreground group, as the pane's first process sees it
        # (the eighth field of its stat line, after the command's name in
        # parentheses). tmux itself continues that process as soon as it
        # stops (unless by SIGTTIN or SIGTTOU), so where it is in the group,
        # the program may be continued, and draw, twice after a stop: once
        # by tmux, maybe before the other lines, and once by the test.
        with open(f"/proc/{self.pane.show('#{pane_pid}')}/stat") as file:
            group = int(file.read().rsplit(")", 1)[1].split()[5])
        if group <= 1:
            raise Failure(f"no foreground process group on the pane's tty ({group})")
        return group

    def tty_name(self):
        return self.pane.show("#{pane_tty}")

    def output(self):
        try:
            with open(self._log, "rb") as file:
                return file.read()
        except FileNotFoundError:
            return b""

    def exit_status(self):
        try:
            with open(self._status_file) as file:
                text = file.read()
        except FileNotFoundError:
            return None
        return int(text) if text.endswith("\n") else None

    def resize(self, columns, rows):
        self._server.run("resize-window", "-t", self.SESSION,
                         "-x", str(columns), "-y", str(rows))
        self._size = (columns, rows)
        # tmux gives the pane's terminal its new size a moment later, and
        # only then does the program learn of it.
        wait_until(lambda: self.terminal_size() == (columns, rows),
                   f"the pane's terminal at {columns}x{rows}")

    def terminal_size(self):
        """(columns, rows) of the pane's terminal, as the program finds it."""
        fd = os.open(self.pane.show("#{pane_tty}"), os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            rows, columns = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, bytes(8)))[:2]
        finally:
            os.close(fd)
        return columns, rows

    def close(self):
        self._server.kill()
