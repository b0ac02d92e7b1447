"""How the tests start the program under test: directly, or in a cross build
with the emulator that KORVALE_EMULATOR names (words split as a shell would)
in front of it. The tests themselves run on the build machine's Python."""

import os
import shlex


def emulator():
    """The emulator's command words; none when the program runs natively."""
    return shlex.split(os.environ.get("KORVALE_EMULATOR", ""))


def program_command(program, *arguments):
    return [*emulator(), program, *arguments]


def emulated():
    """Whether the program under test runs under an emulator."""
    return bool(emulator())
