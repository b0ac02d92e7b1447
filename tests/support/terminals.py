"""One way to drive a program in a real terminal, whichever terminal it is:
a tmux pane, or xterm.js headless fed from a pty. A test writes its checks
once against Terminal and runs them in each kind.

tmux and GNU screen swallow some control strings, such as a window title,
that xterm-family terminals handle themselves or print; xterm.js is the
terminal of many editors, so it catches what tmux forgives.
"""

import os
import signal

COLUMNS, ROWS = 80, 25
KINDS = ("tmux", "xterm.js")
# The exit status by which a test tells CTest that it could not run here.
SKIPPED = 77
# Character attributes as the terminals describe them, in this order.
ATTRIBUTES = ("bold", "dim", "italic", "underline", "blink", "inverse", "invisible",
              "strikethrough", "overline")
# The terminal sizes the program must not read from anywhere but the window.
SIZE_VARIABLES = ("COLUMNS", "LINES")


class Unavailable(Exception):
    """The terminal cannot be run on this machine; the test is skipped."""


class Terminal:
    """A terminal of its own size running one program, started by the
    constructor of each kind with (directory, argv, columns, rows, unset,
    term): `directory` a private temporary directory, `argv` the program and
    its arguments, `unset` environment variables the program must not
    inherit, `term` the TERM the program sees (None: the kind's own).
    Coordinates and cursor positions count from 0."""

    def size(self):
        """(columns, rows) of the window."""
        raise NotImplementedError

    def rows(self):
        """Every row of the window, without trailing blanks."""
        raise NotImplementedError

    def cursor(self):
        """(column, row) of the cursor."""
        raise NotImplementedError

    def styled_cells(self):
        """{(column, row): description} of the cells whose character
        attributes are not the terminal's defaults, described by their
        colours (a palette number or #rrggbb) and then their attributes in
        the order of ATTRIBUTES, such as "fg 1, bg 4, bold". tmux shows no
        blanks at the end of a row, whatever their colours."""
        raise NotImplementedError

    def title(self):
        """The window title the program set last. The terminal takes the
        title in order, so a new title means it has shown everything
        written before it."""
        raise NotImplementedError

    def type_line(self, answer):
        """Types `answer` and Enter."""
        raise NotImplementedError

    def type_keys(self, text):
        """Types `text` without Enter."""
        raise NotImplementedError

    def press_suspend_key(self):
        """Types the terminal's suspend key, Ctrl-Z."""
        raise NotImplementedError

    def stop_and_continue(self, other_output):
        """Stops the terminal's foreground process group with SIGSTOP, as
        another process may, writes the bytes `other_output` to the terminal
        as another program on it would, then continues the group with
        SIGCONT."""
        group = self.foreground_group()
        os.killpg(group, signal.SIGSTOP)
        tty = os.open(self.tty_name(), os.O_WRONLY | os.O_NOCTTY)
        try:
            os.write(tty, other_output)
        finally:
            os.close(tty)
        os.killpg(group, signal.SIGCONT)

    def foreground_group(self):
        """The process group in the front of the program's terminal."""
        raise NotImplementedError

    def tty_name(self):
        """The path of the program's terminal device."""
        raise NotImplementedError

    def output(self):
        """Every byte the program has written to the terminal since the
        start (tmux: since shortly after), for waiting on a prompt."""
        raise NotImplementedError

    def exit_status(self):
        """The program's exit status once it has ended, else None."""
        raise NotImplementedError

    def resize(self, columns, rows):
        """Changes the window's size, as a user dragging its corner does."""
        raise NotImplementedError

    def close(self):
        """Ends the terminal and whatever still runs in it."""
        raise NotImplementedError

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()


def describe_styled(styled, shown=4):
    """How many cells of `styled` (as Terminal.styled_cells gives them) are
    out of the default attributes, and the first few in reading order, for a
    failure message."""
    first = sorted(styled.items(), key=lambda item: (item[0][1], item[0][0]))[:shown]
    return (f"{len(styled)} cells not in the default attributes: "
            + ", ".join(f"({column}, {row}) {text}" for (column, row), text in first))


def environment(unset=()):
    """The tests' environment without the variables a terminal must not pass
    on to the program it runs."""
    hidden = {"TMUX", "TMUX_PANE", *SIZE_VARIABLES, *unset}
    return {name: value for name, value in os.environ.items() if name not in hidden}


def open_terminal(kind, directory, argv, columns=COLUMNS, rows=ROWS, unset=(), term=None):
    """A Terminal of the given kind (one of KINDS) running `argv`. Raises
    Unavailable when that kind cannot run here."""
    if kind == "tmux":
        from tmux_terminal import TmuxTerminal
        return TmuxTerminal(directory, argv, columns, rows, unset, term)
    if kind == "xterm.js":
        from xterm_terminal import XtermTerminal
        return XtermTerminal(directory, argv, columns, rows, unset, term)
    raise ValueError(f"no terminal kind {kind!r}; known: {', '.join(KINDS)}")
