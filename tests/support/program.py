"""How the tests start the program under test: directly, or in a cross build
with the emulator that KORVALE_EMULATOR names (words split as a shell would)
in front of it. The tests themselves run on the build machine's Python."""

import os
import shlex


def program_command(program, *arguments):
    return [*shlex.split(os.environ.get("KORVALE_EMULATOR", "")), program, *arguments]


def emulated():
    """Whether the program under test runs under an emulator."""
    return bool(shlex.split(os.environ.get("KORVALE_EMULATOR", "")))
