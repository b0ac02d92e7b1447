#!/usr/bin/env python3
"""Feeds the real program bad input through pipes and checks how each run
ends: the exit status, the diagnostic on standard error, and the screen
stream, which must keep every prompt and result intact after the bad line.

Where the screen commands matter, COMSPEC names a small recording
interpreter that writes each command into the stream as a marker such as
"[home]"; elsewhere the program runs its real commands with TERM=dumb, or,
copied away from them and without COMSPEC, finds none of them. Where no
command may run at all, TERM names a real terminal type, so that a real
command that ran would leave its control strings in the stream.
Most cases also run a clean "twin" input that must give the very same
stream, so a bad line may change nothing but what the rules say it changes.

A second table checks the PATH the screen commands get: the program's own
command directory first, then the PATH it was given, or the system's default
search path when PATH is unset.

The 100 MB lines are fed in 1 MiB chunks, and the peak resident memory of
the program is reported; it must stay far below the size of the line.

A few cases give standard input something other than a pipe that cannot be
read: a directory, and a terminal whose other side has closed.

Usage: bad_input_test.py KORVALE LIBEXEC_DIR
"""

import array
import errno
import fcntl
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
from dataclasses import dataclass

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from program import emulated, program_command

RUN_LIMIT_S = 30.0
POLL_STEP_S = 0.005
MIB = 1 << 20

MENU_PROMPT = b"ENTER <1>FROM lat, <2>FROM lng, <3>TO lat <4>TO lng or <Q> to Quit: "
FIELD_PROMPTS = {
    1: b"Enter FROM Latitude <ddmmss.s>: ",
    2: b"Enter FROM Longitude <ddmmss.s>: ",
    3: b"Enter TO Latitude <ddmmss.s>: ",
    4: b"Enter TO Longitude <ddmmss.s>: ",
}
FROM_LAT_LINE = b"\n<1> FROM lat =   40.26.46.3"

# FROM 52 12 30.5 / 121 40 10.2, TO 52 12 12.3 / 121 40 40.7.
WORKED_EXAMPLE = b"1\n521230.5\n2\n1214010.2\n3\n521212.3\n4\n1214040.7\nq\n"
WORKED_RESULT = (b"\n Distance km =      0.81"
                 b"\n          m  =           807.42"
                 b"\n          mi =      0.50"
                 b"\n          ft =          2649.58"
                 b"\n"
                 b"\n Bearing deg =    225.84")

MARKER = re.compile(rb"\[(?:kor_scrn|home|clrcmd|cls)\]")
QUIT_END = MENU_PROMPT + b"[cls]\n"
END_OF_FILE = (b"end of file", b"standard input")
# Every diagnostic of a run that ends at once begins so.
DIAGNOSTIC_START = b"korvale: "


def read_error(error_number):
    """The diagnostic of a failed read, in the system's own words."""
    return (b"read error on standard input: system error %d (%s)"
            % (error_number, os.strerror(error_number).encode()),)


# What standard input is: a pipe fed the case's bytes, or one of the other
# sources.
PIPE, DIRECTORY, HUNG_UP_TERMINAL = "pipe", "directory", "hung-up terminal"

# Interpreters named by COMSPEC; REAL runs without COMSPEC, and so does AWAY,
# a copy of the program in a directory without its screen commands, and so
# does SHADOWED, with the user's own commands of the same names earlier on
# PATH. BARE names the recording interpreter by its bare name, found on PATH.
# EMPTY sets COMSPEC to nothing. TOOLS records through the system's env and
# printf, and runs with PATH unset.
RECORD, REAL, AWAY, SHADOWED, BARE = "record", "real", "away", "shadowed", "bare"
MISSING, EXITS_1, KILLED, RUNS = "missing", "exits 1", "killed", "runs"
EMPTY, TOOLS = "empty", "tools"
# Records like RECORD, and says so when it holds a pipe it did not get as
# standard input, output or error: one the program failed to keep to itself.
DESCRIPTORS = "descriptors"
# The cases about what the screen commands themselves write, which need
# them to run: left out under an emulator.
RUN_OWN_COMMANDS = (RUNS, SHADOWED)
RECORDING = (RECORD, BARE, TOOLS, DESCRIPTORS)
REAL_TERMINAL = "xterm-256color"
# Without COMSPEC the shell runs each command, and says so when it finds none.
SHELL_NOT_FOUND = re.compile(rb"^.*\b(?:kor_scrn|home|clrcmd|cls)\b.*not found\n", re.MULTILINE)
# Under an emulator the shell cannot start the screen commands, which are
# another processor's programs (there is no binfmt_misc): it says so, and
# the rest of the case holds all the same.
SHELL_CANNOT_EXECUTE = re.compile(rb"^.*\b(?:kor_scrn|home|clrcmd|cls)\b.*Exec format error\n",
                                  re.MULTILINE)
INTERPRETER_SCRIPTS = {
    RECORD: '#!/bin/sh\n[ "$1" = /c ] || exit 1\nprintf "[%s]" "$2"\n',
    EXITS_1: "#!/bin/sh\nexit 1\n",
    KILLED: "#!/bin/sh\nkill -KILL $$\n",
    RUNS: '#!/bin/sh\n[ "$1" = /c ] || exit 1\nexec "$2"\n',
    TOOLS: '#!/bin/sh\n[ "$1" = /c ] || exit 1\nexec env printf "[%s]" "$2"\n',
    DESCRIPTORS: ('#!/bin/sh\n[ "$1" = /c ] || exit 1\n'
                  'for fd in /proc/$$/fd/*; do [ "${fd##*/}" -gt 2 ] && readlink "$fd"; done |'
                  ' grep -q "^pipe:" && printf "[an inherited pipe]"\n'
                  'printf "[%s]" "$2"\n'),
}
# The user's own commands, in a directory of their own.
USER_COMMANDS = "user-commands"
USER_COMMAND = '#!/bin/sh\nprintf "[user\'s %s]" "${0##*/}"\n'


def after_prompt(field_id=None):
    """The end of a stream that stopped while waiting for an answer."""
    return b"[clrcmd]\n" + (FIELD_PROMPTS[field_id] if field_id else MENU_PROMPT)


def asked_again(field_id):
    """The prompt of a rejected or blank answer, then the next refresh, with
    no field line redrawn in between."""
    return FIELD_PROMPTS[field_id] + b"[home]" + b"\n" * 15 + b" Distance km ="


def long_line(head, total=100 * MIB):
    """`head`, then junk up to `total` bytes, never a line end: every other
    byte value, NUL, CR and codes 128 to 255 among them. Yields 1 MiB chunks
    so that no more than one chunk is ever held."""
    pattern = bytes(b for b in range(256) if b != ord("\n"))
    chunk = (pattern * (MIB // len(pattern) + 1))[:MIB]
    yield head
    for _ in range((total - len(head)) // MIB):
        yield chunk


@dataclass
class Case:
    name: str
    feed: object  # bytes, or a function giving the chunks
    status: int  # exit status, or minus the signal that ended the run
    diagnostic: tuple = ()  # what the one line on stderr holds; () for none
    ends: bytes = b""  # the end of the screen stream
    shows: tuple = ()  # texts the screen stream holds
    twin: bytes = None  # a clean input that gives the same screen stream
    twin_interpreter: str = None  # default: the case's own
    interpreter: str = RECORD
    memory_limit_mib: int = None  # peak resident memory allowed
    closed_stdout: bool = False
    ignore_sigpipe: bool = False
    # Children are reaped by the system, so no wait for one succeeds.
    ignore_sigchld: bool = False
    hidden: tuple = ()  # bytes stderr must not hold
    term: str = "dumb"
    source: str = PIPE  # what standard input is


CASES = [
    # 100 MB without a line end, through the real commands.
    Case("menu: a 100 MB line counts by its first character, then end of input",
         lambda: long_line(b"1"), 12, END_OF_FILE,
         ends=b"\n" + FIELD_PROMPTS[1], twin=b"1\n", interpreter=REAL, memory_limit_mib=64),
    Case("FROM latitude: a 100 MB line counts by its first 12 characters",
         lambda: long_line(b"1\n40 26 46.3  "), 12, END_OF_FILE,
         ends=b"\n" + MENU_PROMPT, shows=(FROM_LAT_LINE,), twin=b"1\n40 26 46.3\n",
         interpreter=REAL, memory_limit_mib=64),

    # NUL and codes 128 to 255 are ordinary characters.
    Case("menu: a NUL before q is the answer, so q does not quit",
         b"\x00q\nq\n", 0, ends=QUIT_END, twin=b"xq\nq\n"),
    Case("menu: byte 200 is an answer like any other and is ignored",
         b"\xc8\nq\n", 0, ends=QUIT_END, twin=b"x\nq\n"),
    Case("FROM latitude: NULs in the answer are squeezed out",
         b"1\n40\x0026\x0046.3\nq\n", 0, ends=QUIT_END, shows=(FROM_LAT_LINE,),
         twin=b"1\n402646.3\nq\n"),
    Case("FROM latitude: bytes 255 in the answer are squeezed out",
         b"1\n40\xff26\xff46.3\nq\n", 0, ends=QUIT_END, shows=(FROM_LAT_LINE,),
         twin=b"1\n402646.3\nq\n"),
    Case("TO latitude: NULs take 2 of the 9 columns before they are squeezed",
         b"3\n\x00\x00402646.3\n\nq\n", 0, ends=QUIT_END, shows=(asked_again(3),),
         twin=b"3\n  402646.3\n\nq\n"),
    *[Case(f"field {k}: byte {code} in the number columns ends the run, shown as a code",
           b"%d\n%s\n" % (k, answer), 4, (b"invalid decimal character of code %d" % code,),
           ends=after_prompt(k), hidden=(bytes([code]),))
      for k, answer, code in ((1, b"4026\x806.3", 128),
                              (1, b"4026\xc86.3", 200),
                              (2, b"\xfe740012.5", 254))],
    Case("field 1: '!' (code 33, the lowest the squeeze keeps) ends the run, named",
         b"1\n40!2646.3\n", 4, (b"invalid decimal character '!' found in the answer",),
         ends=after_prompt(1)),

    # Line ends.
    Case("Windows line ends: the worked example with CR LF",
         WORKED_EXAMPLE.replace(b"\n", b"\r\n"), 0, ends=QUIT_END, shows=(WORKED_RESULT,),
         twin=WORKED_EXAMPLE),
    Case("input ends inside an answer: the last line counts, then end of input",
         b"1\n402646.3", 12, END_OF_FILE, ends=after_prompt(), shows=(FROM_LAT_LINE,),
         twin=b"1\n402646.3\n"),
    Case("input ends inside the menu answer: q without a line end quits",
         b"q", 0, ends=QUIT_END, twin=b"q\n"),

    # End of input at every kind of prompt.
    Case("end of input at the menu", b"", 12, END_OF_FILE, ends=after_prompt()),
    *[Case(f"end of input at the prompt of field {k}", b"%d\n" % k, 12, END_OF_FILE,
           ends=after_prompt(k)) for k in FIELD_PROMPTS],

    # Standard input that cannot be read: a read error, not the end of the
    # input, and not the status of a bad character.
    Case("standard input a directory: a read error at the menu", b"", 12,
         read_error(errno.EISDIR), ends=after_prompt(), hidden=(b"end of file",),
         source=DIRECTORY),
    # A read that begins after the hangup is told of an end of file, not of
    # an error, so the run ends as at the end of input.
    Case("standard input a terminal hung up: the run ends at the menu", b"", 12,
         (b"standard input",), ends=after_prompt(), source=HUNG_UP_TERMINAL),

    # Standard output a closed pipe.
    Case("closed standard output, SIGPIPE at its default: the run dies by SIGPIPE",
         b"q\n", -signal.SIGPIPE, interpreter=REAL, closed_stdout=True),
    Case("closed standard output, SIGPIPE ignored: a write error ends the run",
         b"q\n", 12, (b"write error on standard output",), interpreter=REAL,
         closed_stdout=True, ignore_sigpipe=True),

    # Interpreters that do not work: the dialogue goes on as if they had.
    *[Case(f"COMSPEC interpreter {kind}: the commands do nothing, the dialogue goes on",
           WORKED_EXAMPLE, 0, ends=MENU_PROMPT + b"\n", shows=(WORKED_RESULT,),
           twin=WORKED_EXAMPLE, twin_interpreter=RECORD, interpreter=kind,
           term=REAL_TERMINAL)
      for kind in (MISSING, EXITS_1, KILLED, EMPTY)],
    # It finds the real commands only through the program's PATH and TERM.
    Case("COMSPEC an interpreter that runs the command: it gets the program's environment",
         b"1\n402646.3\nq\n", 0, shows=(FROM_LAT_LINE, b"\x1b[H\x1b[2J"),
         twin=b"1\n402646.3\nq\n", twin_interpreter=REAL, interpreter=RUNS,
         term=REAL_TERMINAL),
    Case("COMSPEC a bare name: the interpreter is found on PATH",
         WORKED_EXAMPLE, 0, ends=QUIT_END, shows=(WORKED_RESULT,), twin=WORKED_EXAMPLE,
         twin_interpreter=RECORD, interpreter=BARE),
    # The program's own directory goes first on PATH.
    Case("no COMSPEC, the user's own cls and home earlier on PATH: ours run, not theirs",
         b"1\n402646.3\nq\n", 0, ends=MENU_PROMPT + b"\n", shows=(FROM_LAT_LINE,),
         twin=b"1\n402646.3\nq\n", twin_interpreter=RECORD, interpreter=SHADOWED),
    Case("PATH unset: an interpreter that runs the system's tools still finds them",
         WORKED_EXAMPLE, 0, ends=QUIT_END, shows=(WORKED_RESULT,), twin=WORKED_EXAMPLE,
         twin_interpreter=RECORD, interpreter=TOOLS),
    # A command service whose commands are all missing must not end the run.
    Case("no COMSPEC, program copied away from its commands: the dialogue goes on",
         b"1\n402646.3\nq\n", 0, ends=MENU_PROMPT + b"\n", shows=(FROM_LAT_LINE,),
         twin=b"1\n402646.3\nq\n", twin_interpreter=RECORD, interpreter=AWAY),
    # The pipe that wakes the program after a stop is its own: a screen
    # command holding it could keep it open past the program's end.
    Case("the screen commands get no descriptor of the program's but the console's",
         WORKED_EXAMPLE, 0, ends=QUIT_END, twin=WORKED_EXAMPLE, twin_interpreter=RECORD,
         interpreter=DESCRIPTORS),
    # The system call cannot run a command at all when it cannot wait for it.
    Case("no COMSPEC, SIGCHLD ignored: the failed command service ends the run",
         b"q\n", 12, (b'the system command service could not run "kor_scrn"',
                      b"system error %d " % errno.ECHILD),
         interpreter=REAL, ignore_sigchld=True),
]


# Where the program runs from in the PATH cases: beside its commands, copied
# away from them, or through a symbolic link in another directory.
OWN, LINK = "own", "link"
SYSTEM_PATH = "/usr/bin:/bin"
# An interpreter that shows the PATH each command would be looked up on.
PATH_REPORTER = "path reporter"
PATH_REPORT = '#!/bin/sh\n[ "$1" = /c ] || exit 1\nprintf "[%s PATH=%s]" "$2" "$PATH"\n'


@dataclass
class PathCase:
    name: str
    program: str  # OWN, AWAY or LINK
    given: object  # the PATH the program starts with; None: unset
    expected: object  # the commands' PATH, from the program's command directory


PATH_CASES = [
    PathCase("the command directory first, then the PATH given", OWN, SYSTEM_PATH,
             lambda commands: f"{commands}:{SYSTEM_PATH}"),
    PathCase("PATH unset: the command directory, then the system's default search path",
             OWN, None, lambda commands: f"{commands}:{os.confstr('CS_PATH')}"),
    # An empty last entry would search the working directory.
    PathCase("PATH empty: the command directory alone", OWN, "", lambda commands: commands),
    PathCase("started through a link: the directory beside the program itself", LINK,
             SYSTEM_PATH, lambda commands: f"{commands}:{SYSTEM_PATH}"),
    # A directory that does not exist could be made later by anyone.
    PathCase("copied away from its commands: the PATH as given", AWAY, SYSTEM_PATH,
             lambda commands: SYSTEM_PATH),
]


@dataclass
class Run:
    status: int  # exit status, or minus the signal that ended the run
    screen: bytes
    errors: bytes
    peak_kib: int = None  # VmHWM once the program had read all its input


def write_all(pipe, feed, close):
    chunks = [feed] if isinstance(feed, bytes) else feed()
    try:
        for chunk in chunks:
            pipe.write(chunk)
        pipe.flush()
        if close:
            pipe.close()
    except BrokenPipeError:
        pass  # the run ended before reading everything; the case judges that


def read_all(pipe, into):
    into.append(pipe.read())


def close_quietly(pipe):
    try:
        pipe.close()
    except BrokenPipeError:
        pass


def has_ended(pid):
    return os.waitid(os.P_PID, pid, os.WEXITED | os.WNOHANG | os.WNOWAIT) is not None


def pipe_holds(fd):
    count = array.array("i", [0])
    fcntl.ioctl(fd, termios.FIONREAD, count)
    return count[0]


def peak_after_reading(process):
    """The program's peak resident memory in KiB, taken while it waits for
    more input after its whole input has left the pipe; None if it ended
    first. Its own pages only: the figure a wait reports would also count
    the pages of this test process, which the child holds until its exec."""
    deadline = time.monotonic() + RUN_LIMIT_S
    while not has_ended(process.pid) and time.monotonic() < deadline:
        if pipe_holds(process.stdin.fileno()) == 0:
            with open(f"/proc/{process.pid}/status") as status:
                for line in status:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        time.sleep(POLL_STEP_S)
    return None


def ignoring(signals):
    """A preexec_fn that sets `signals` to be ignored, or None for none."""
    if not signals:
        return None
    return lambda: [signal.signal(number, signal.SIG_IGN) for number in signals]


def start(korvale, env, closed_stdout, ignored):
    stdout = subprocess.PIPE
    if closed_stdout:
        read_end, stdout = os.pipe()
        os.close(read_end)
    try:
        return subprocess.Popen(
            program_command(korvale), stdin=subprocess.PIPE, stdout=stdout,
            stderr=subprocess.PIPE, env=env, preexec_fn=ignoring(ignored))
    finally:
        if closed_stdout:
            os.close(stdout)


def run_korvale(korvale, feed, env, closed_stdout=False, ignored=(), measure=False):
    """Runs the program on `feed`, with the signals `ignored` ignored. With
    `measure`, standard input stays open after the feed until the peak
    memory has been taken."""
    process = start(korvale, env, closed_stdout, ignored)
    screen, errors = [], []
    writer = threading.Thread(target=write_all, args=(process.stdin, feed, not measure))
    threads = [writer, threading.Thread(target=read_all, args=(process.stderr, errors))]
    if not closed_stdout:
        threads.append(threading.Thread(target=read_all, args=(process.stdout, screen)))
    for thread in threads:
        thread.start()
    peak = None
    if measure:
        writer.join(RUN_LIMIT_S)
        if not writer.is_alive():
            peak = peak_after_reading(process)
        close_quietly(process.stdin)
    try:
        process.wait(RUN_LIMIT_S)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    for thread in threads:
        thread.join()
    return Run(process.returncode, b"".join(screen), errors[0], peak)


def run_from_source(korvale, source, env, tools):
    """Runs the program with standard input `source`, which holds nothing
    to read."""
    command = program_command(korvale)
    master = None
    if source == DIRECTORY:
        stdin = os.open(tools, os.O_RDONLY | os.O_DIRECTORY)
    else:
        master, stdin = os.openpty()
        os.close(master)  # hung up before the program starts
        master = None
    try:
        done = subprocess.run(command, stdin=stdin, capture_output=True, env=env,
                              timeout=RUN_LIMIT_S + 5)
    except subprocess.TimeoutExpired as timeout:
        return Run(None, timeout.stdout or b"", timeout.stderr or b"")
    finally:
        os.close(stdin)
        if master is not None:
            os.close(master)
    return Run(done.returncode, done.stdout, done.stderr)


def environment(interpreter, tools, term):
    env = {k: v for k, v in os.environ.items() if k != "COMSPEC"}
    env["TERM"] = term
    if interpreter == AWAY:
        env["PATH"] = "/usr/bin:/bin"  # no directory of screen commands
    elif interpreter == SHADOWED:
        env["PATH"] = os.path.join(tools, USER_COMMANDS) + os.pathsep + env["PATH"]
    elif interpreter == BARE:
        env["PATH"] = tools + os.pathsep + env["PATH"]
        env["COMSPEC"] = RECORD
    elif interpreter == EMPTY:
        env["COMSPEC"] = ""
    elif interpreter != REAL:
        env["COMSPEC"] = os.path.join(tools, interpreter.replace(" ", "_"))
    if interpreter == TOOLS:
        del env["PATH"]
    return env


def program_for(interpreter, korvale, tools):
    if interpreter in (AWAY, LINK):
        return os.path.join(tools, interpreter, "korvale")
    return korvale


def copy_away(korvale, tools):
    """The program alone in a directory with no screen commands near it, and
    a link to the program in another."""
    os.mkdir(os.path.join(tools, AWAY))
    shutil.copy2(korvale, program_for(AWAY, korvale, tools))
    os.mkdir(os.path.join(tools, LINK))
    os.symlink(korvale, program_for(LINK, korvale, tools))


def make_script(path, text):
    with open(path, "w") as file:
        file.write(text)
    os.chmod(path, 0o755)


def make_interpreters(tools):
    for kind, script in INTERPRETER_SCRIPTS.items():
        make_script(os.path.join(tools, kind.replace(" ", "_")), script)
    make_script(os.path.join(tools, PATH_REPORTER.replace(" ", "_")), PATH_REPORT)
    os.mkdir(os.path.join(tools, USER_COMMANDS))
    for command in ("kor_scrn", "home", "clrcmd", "cls"):
        make_script(os.path.join(tools, USER_COMMANDS, command), USER_COMMAND)


def tail_of(text):
    return repr(text[-160:]) if len(text) > 160 else repr(text)


def check_case(case, korvale, tools):
    """Runs one case (and its twin); returns its faults and its figures."""
    measure = case.memory_limit_mib is not None
    ignored = ((signal.SIGPIPE,) if case.ignore_sigpipe else ()) + \
        ((signal.SIGCHLD,) if case.ignore_sigchld else ())
    if case.source != PIPE:
        run = run_from_source(program_for(case.interpreter, korvale, tools), case.source,
                              environment(case.interpreter, tools, case.term), tools)
    else:
        run = run_korvale(program_for(case.interpreter, korvale, tools), case.feed,
                          environment(case.interpreter, tools, case.term), case.closed_stdout,
                          ignored, measure)
    if case.interpreter == AWAY:
        run.errors = SHELL_NOT_FOUND.sub(b"", run.errors)
    elif case.interpreter == REAL and emulated():
        run.errors = SHELL_CANNOT_EXECUTE.sub(b"", run.errors)
    faults = status_faults(case, run) + screen_faults(case, run)
    twin_peak = None
    if case.twin is not None:
        interpreter = case.twin_interpreter or case.interpreter
        twin = run_korvale(program_for(interpreter, korvale, tools), case.twin,
                           environment(interpreter, tools, case.term), measure=measure)
        same_markers = (interpreter in RECORDING) == (case.interpreter in RECORDING)
        expected = twin.screen if same_markers else MARKER.sub(b"", twin.screen)
        faults += twin_faults(case, run.screen, expected)
        twin_peak = twin.peak_kib
    if not measure:
        return faults, ""
    if run.peak_kib is None:
        return faults + ["the peak memory could not be taken"], ""
    figures = f"peak RSS {mib(run.peak_kib)}"
    if twin_peak is not None:
        figures += f", clean twin {mib(twin_peak)}"
    if run.peak_kib > case.memory_limit_mib * 1024:
        faults.append(f"{figures}: more than {case.memory_limit_mib} MiB")
    return faults, figures


def check_path_case(case, korvale, commands, tools):
    """Runs the program with the PATH reporter; returns the case's faults."""
    env = environment(PATH_REPORTER, tools, "dumb")
    if case.given is None:
        del env["PATH"]
    else:
        env["PATH"] = case.given
    run = run_korvale(program_for(case.program, korvale, tools), b"q\n", env)
    expected = b"[kor_scrn PATH=%s]" % case.expected(commands).encode()
    faults = [] if run.status == 0 else [f"exit status {run.status}, expected 0"]
    if run.errors:
        faults.append(f"stderr should be empty: {run.errors!r}")
    if not run.screen.startswith(expected):
        faults.append(f"screen starts {run.screen[:len(expected) + 40]!r},"
                      f" expected {expected!r}")
    return faults


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def status_faults(case, run):
    faults = []
    if run.status != case.status:
        faults.append(f"exit status {run.status}, expected {case.status}")
    if case.diagnostic:
        if run.errors.count(b"\n") != 1 or not run.errors.endswith(b"\n"):
            faults.append(f"stderr is not one line: {run.errors!r}")
        if not run.errors.startswith(DIAGNOSTIC_START):
            faults.append(f"stderr does not begin {DIAGNOSTIC_START!r}: {run.errors!r}")
        faults += [f"stderr lacks {text!r}: {run.errors!r}" for text in case.diagnostic
                   if text not in run.errors]
    elif run.errors:
        faults.append(f"stderr should be empty: {run.errors!r}")
    faults += [f"stderr holds {text!r}: {run.errors!r}" for text in case.hidden
               if text in run.errors]
    return faults


def screen_faults(case, run):
    faults = []
    if not run.screen.endswith(case.ends):
        faults.append(f"screen ends {tail_of(run.screen)},"
                      f" expected it to end {tail_of(case.ends)}")
    faults += [f"screen lacks {text!r}" for text in case.shows if text not in run.screen]
    if case.interpreter in RECORDING and (b"[cls]" in run.screen) != (case.status == 0):
        faults.append("cls ran" if case.status else "cls did not run")
    return faults


def twin_faults(case, screen, expected):
    if screen == expected:
        return []
    at = next((i for i, (a, b) in enumerate(zip(screen, expected)) if a != b),
              min(len(screen), len(expected)))
    return [f"screen differs from the twin {case.twin!r} at byte {at}:"
            f" {screen[at:at + 60]!r} against {expected[at:at + 60]!r}"]


def report(name, faults, figures, counts):
    if faults:
        counts["failed"] += 1
        print(f"FAIL {name}")
        for fault in faults:
            print(f"     {fault}")
    else:
        counts["passed"] += 1
        note = f" ({figures})" if figures else ""
        print(f"ok   {name}{note}")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    korvale = os.path.abspath(sys.argv[1])
    commands = os.path.realpath(sys.argv[2])
    counts = {"passed": 0, "failed": 0}
    with tempfile.TemporaryDirectory() as tools:
        make_interpreters(tools)
        copy_away(korvale, tools)
        for case in CASES:
            if emulated() and case.interpreter in RUN_OWN_COMMANDS:
                print(f"skip {case.name}: the screen commands cannot run under the emulator")
                continue
            report(case.name, *check_case(case, korvale, tools), counts)
        for case in PATH_CASES:
            report(f"the commands' PATH: {case.name}",
                   check_path_case(case, korvale, commands, tools), "", counts)
    print(f"{counts['passed']} passed, {counts['failed']} failed")
    return 1 if counts["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
