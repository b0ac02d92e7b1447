#!/usr/bin/env python3
"""Checks that every include in src/ points down: a module includes only
its own headers and those of the modules below it, so that each library
can be built and tested with what lies under it alone. The programs are
on top: the screen commands, and the program itself, whose files (the
main routine and its command line) stand at the top of src/ as one module.

A file in a directory that no level names has no place in the order, so it
is reported too, whatever it includes: a new module is given its level
here first.

An include written without a directory names the header beside the
including file, as the compiler looks there first; when there is none, it
names one at the top of src/, the program's, which a module below reaches
through its include path.

It first plants includes that break the rule in a stand-in tree (one that
points up from a source, one that points up from a header written with
blanks around the #, one between two modules of one level, one of the
program's header without a directory from a module below, and a file of a
module no level names) and expects each to be reported, and the includes
that keep it not, so that a check that finds nothing is not taken for a
tree without faults.

Usage: include_layers_test.py SOURCE_DIRECTORY
"""

import os
import re
import sys
import tempfile

# The files at the top of src/: main and its command line.
PROGRAM = "the program"
# From the bottom up; the modules of one level may not include each other.
LEVELS = [
    {"common"},
    {"geodesy", "session"},
    {"screen"},
    {"entry"},
    {"platform"},
    {"dialogue"},
    {"commands", PROGRAM},
]
LEVEL_OF = {module: level for level, modules in enumerate(LEVELS) for module in modules}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
# What is reported of a file of a module that no level names, in the place
# of an include.
NO_LEVEL = "(a module that no level names)"


def module_of(relative_path):
    """The module a path under src/ belongs to: its first directory, or the
    program for a file at the top."""
    if "/" not in relative_path:
        return PROGRAM
    return relative_path.split("/", 1)[0]


def included_path(source_directory, directory, included):
    """The path under src/ of what an include names, or None for a header
    that is not in src/ (a generated one)."""
    if "/" in included:
        return included
    beside = os.path.join(directory, included)
    if os.path.isfile(beside):
        return os.path.relpath(beside, source_directory).replace(os.sep, "/")
    if os.path.isfile(os.path.join(source_directory, included)):
        return included
    return None


def includes_pointing_up(source_directory):
    """Every (file, included path) in `source_directory` whose include names
    a module at the same level or above the file's own, and (file, NO_LEVEL)
    for each file of a module that no level names."""
    faults = []
    for directory, _, names in os.walk(source_directory):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, source_directory).replace(os.sep, "/")
            own = module_of(relative)
            if own not in LEVEL_OF:
                faults.append((relative, NO_LEVEL))
                continue
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                resolved = included_path(source_directory, directory, included)
                if resolved is None:
                    continue  # a generated header
                target = module_of(resolved)
                if target == own or target not in LEVEL_OF:
                    continue  # its own module's header, or a generated one
                if LEVEL_OF[target] >= LEVEL_OF[own]:
                    faults.append((relative, included))
    return sorted(faults)


def described(relative, included):
    if included == NO_LEVEL:
        return f"{relative} is in src/{module_of(relative)}/, a module that no level names"
    return f"{relative} includes {included}"


# The stand-in tree: each file with its text, and what the check must report
# of it: nothing (None), the include that breaks the rule, or NO_LEVEL.
PLANTED = [
    ("common/types.h", "#pragma once\n", None),
    ("geodesy/geodesy.h", '#include "common/types.h"\n', None),
    ("geodesy/geodesy.cpp", '#include "geodesy/geodesy.h"\n', None),
    # Up from a source, as the console layer once included a platform header.
    ("screen/console.cpp", '#include "platform/posix/foreground.h"\n',
     "platform/posix/foreground.h"),
    ("platform/posix/foreground.h", '#include "screen/console.h"\n', None),
    # Beside it: geodesy and session are one level.
    ("geodesy/distance.cpp", '#include "session/line_editor.h"\n', "session/line_editor.h"),
    # Up from a header, after another include, in a conditional and with
    # blanks on both sides of the #, as a preprocessor reads it.
    ("entry/entry.h", '#include "common/types.h"\n#ifdef ENTRY_DIALOGUE\n'
     '  #  include "dialogue/dialogue.h"\n#endif\n', "dialogue/dialogue.h"),
    # A new module that no level names yet, which includes from the top.
    ("network/session.cpp", '#include "dialogue/dialogue.h"\n', NO_LEVEL),
    # The program's files at the top are one module, which includes from
    # every level below it; a header beside the includer, written without
    # its directory, is its own.
    ("command_line.h", "#pragma once\n", None),
    ("command_line.cpp", '#include "command_line.h"\n#include "common/types.h"\n', None),
    ("main.cpp", '#include "command_line.h"\n#include "dialogue/dialogue.h"\n'
     '#include "korvale/version.h"\n', None),
    # A header of a module below with the name of the program's: the
    # compiler finds the one beside the includer first.
    ("platform/command_line.h", "#pragma once\n", None),
    ("platform/command_line.cpp", '#include "command_line.h"\n', None),
    # Up to the program's header, written without its directory, which the
    # include path finds at the top.
    ("dialogue/screen_commands.cpp", '#include "command_line.h"\n', "command_line.h"),
]


def planted_faults_missed():
    """The planted faults that the check does not report as they are, and
    what it reports that keeps the rule."""
    with tempfile.TemporaryDirectory(prefix="korvale-layers.") as tree:
        for relative, text, _ in PLANTED:
            path = os.path.join(tree, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        found = set(includes_pointing_up(tree))
    wanted = {(relative, reported) for relative, _, reported in PLANTED if reported}
    return [described(relative, included) + ": "
            + ("missed" if (relative, included) in wanted else "reported, but keeps the rule")
            for relative, included in sorted(wanted ^ found)]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    missed = planted_faults_missed()
    for fault in missed:
        print(f"FAIL in the stand-in tree, {fault}")
    if missed:
        return 1
    faults = includes_pointing_up(sys.argv[1])
    for relative, included in faults:
        if included == NO_LEVEL:
            print(f"FAIL {described(relative, included)}: give it a level in LEVELS")
        else:
            print(f"FAIL {described(relative, included)}, which is not below it")
    print(f"{1 if not faults else 0} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
