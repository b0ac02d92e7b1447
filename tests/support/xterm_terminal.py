"""xterm.js headless as a Terminal: the program runs in a pty of the test's
own, and every byte it writes there goes to a small node script that feeds an
xterm.js Terminal and shows its screen on request.

The node packages come from tests/xterm (`npm ci --prefix tests/xterm`, as
scripts/check does); without node or without them the terminal is
Unavailable.
"""

import base64
import fcntl
import json
import os
import queue
import shutil
import struct
import subprocess
import termios
import threading

from terminals import Terminal, Unavailable, environment

PACKAGE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "xterm")
SCRIPT = os.path.join(PACKAGE_DIR, "xterm_terminal.js")
HEADLESS_PACKAGE = os.path.join(PACKAGE_DIR, "node_modules", "@xterm", "headless", "package.json")
# The TERM of xterm.js in the editors that embed it.
TERMINAL_TYPE = "xterm-256color"
ANSWER_LIMIT_S = 10.0
READ_SIZE = 65536


class Failure(Exception):
    """The terminal did not answer, or answered nonsense."""


def unavailable_reason():
    """Why xterm.js cannot run here, or None when it can."""
    if shutil.which("node") is None:
        return "node is not installed"
    if not os.path.exists(HEADLESS_PACKAGE):
        return f"@xterm/headless is not installed in {os.path.normpath(PACKAGE_DIR)} (npm ci)"
    return None


# The pty becomes the controlling terminal of a new session, as a terminal
# window's shell has it, so that a change of size reaches the program as
# SIGWINCH. setsid execs the program in its own place, so the status is its.
NEW_SESSION = ("setsid", "--ctty", "--wait")


def set_window_size(fd, columns, rows):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class XtermTerminal(Terminal):
    def __init__(self, directory, argv, columns, rows, unset=(), term=None):
        reason = unavailable_reason()
        if reason:
            raise Unavailable(reason)
        self._lock = threading.Lock()
        self._output = bytearray()
        self._answers = queue.Queue()
        self._node = subprocess.Popen(
            ["node", SCRIPT, str(columns), str(rows)], cwd=directory,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._collect_answers, daemon=True).start()

        self._master, slave = os.openpty()
        self._slave_name = os.ttyname(slave)
        set_window_size(slave, columns, rows)
        env = environment(unset)
        env["TERM"] = term or TERMINAL_TYPE
        try:
            self._program = subprocess.Popen(
                [*NEW_SESSION, *argv], stdin=slave, stdout=slave, stderr=slave, env=env,
                cwd=directory)
        finally:
            os.close(slave)
        self._reader = threading.Thread(target=self._forward_output, daemon=True)
        self._reader.start()

    def _collect_answers(self):
        for line in self._node.stdout:
            self._answers.put(line)

    def _send(self, request):
        self._node.stdin.write(json.dumps(request) + "\n")
        self._node.stdin.flush()

    def _forward_output(self):
        """Passes every byte from the pty to xterm.js, in order, until the
        last holder of the pty's other end has gone (EIO)."""
        while True:
            try:
                data = os.read(self._master, READ_SIZE)
            except OSError:
                return
            if not data:
                return
            with self._lock:
                self._output += data
                self._send({"write": base64.b64encode(data).decode()})

    def _show(self):
        with self._lock:
            self._send({"show": True})
        try:
            return json.loads(self._answers.get(timeout=ANSWER_LIMIT_S))
        except queue.Empty:
            raise Failure(f"xterm.js did not answer within {ANSWER_LIMIT_S:g} s") from None

    def size(self):
        return tuple(self._show()["size"])

    def rows(self):
        return [row.rstrip() for row in self._show()["rows"]]

    def cursor(self):
        return tuple(self._show()["cursor"])

    def styled_cells(self):
        return {(column, row): text for column, row, text in self._show()["styled"]}

    def title(self):
        return self._show()["title"]

    def type_line(self, answer):
        # Enter sends a carriage return; the tty makes it the line end.
        os.write(self._master, answer.encode() + b"\r")

    def type_keys(self, text):
        os.write(self._master, text.encode())

    def press_suspend_key(self):
        os.write(self._master, b"\x1a")

    def foreground_group(self):
        return os.tcgetpgrp(self._master)

    def tty_name(self):
        return self._slave_name

    def output(self):
        with self._lock:
            return bytes(self._output)

    def exit_status(self):
        return self._program.poll()

    def resize(self, columns, rows):
        with self._lock:
            self._send({"resize": [columns, rows]})
        set_window_size(self._master, columns, rows)

    def close(self):
        if self._program.poll() is None:
            self._program.kill()
        self._program.wait()
        # The reader ends once the last holder of the pty's other end, the
        # program or a screen command it started, has gone.
        self._reader.join(ANSWER_LIMIT_S)
        os.close(self._master)
        self._node.stdin.close()
        self._node.wait()
