"""A tmux server of the test's own, with panes of 80 columns and 25 rows, for
the tests that watch the program and its screen commands in a real terminal.

Known habits of tmux 3.3a worked around here:
- kill-server leaves the socket file behind, so the socket lives in the
  caller's private temporary directory, which takes it away;
- a new session makes the server exit while `window-size manual` is set for
  the whole server (in the start-up file, or by `set -g` before it), so each
  window gets it for itself, once it exists.
"""

import os
import subprocess
import time

COLUMNS, ROWS = 80, 25
POLL_LIMIT_S = 10.0
POLL_STEP_S = 0.02


class Failure(Exception):
    """A check that does not hold, or a tmux command that fails."""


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
        hidden = {"TMUX", "TMUX_PANE", *unset}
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

    def new_pane(self, session, *command):
        """A new detached session whose only pane runs `command`."""
        pane_id = self.run("new-session", "-d", "-s", session,
                           "-x", str(COLUMNS), "-y", str(ROWS),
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

    def rows(self):
        """The 25 rows, without their trailing blanks."""
        lines = self.run("capture-pane", "-p").split("\n")[:ROWS]
        lines += [""] * (ROWS - len(lines))
        return [line.rstrip() for line in lines]

    def send_keys(self, *keys):
        self.run("send-keys", *keys)
