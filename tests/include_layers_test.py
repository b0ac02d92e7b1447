#!/usr/bin/env python3
"""Checks that every include in src/ points down: a module includes only
its own headers and those of the modules below it, so that each library
can be built and tested with what lies under it alone. The programs (the
main routine and the four screen commands) are on top.

It first plants an include that points up in a stand-in tree and expects
it to be reported, so that a check that finds nothing is not taken for a
tree without faults.

Usage: include_layers_test.py SOURCE_DIRECTORY
"""

import os
import re
import sys
import tempfile

# From the bottom up; the modules of one level may not include each other.
LEVELS = [
    {"common"},
    {"geodesy", "screen"},
    {"entry"},
    {"platform"},
    {"dialogue"},
    {"commands", "main.cpp"},
]
LEVEL_OF = {module: level for level, modules in enumerate(LEVELS) for module in modules}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def module_of(relative_path):
    """The module a path under src/ belongs to: its first directory, or the
    file itself at the top."""
    return relative_path.split("/", 1)[0]


def includes_pointing_up(source_directory):
    """Every (file, included path) in `source_directory` whose include names
    a module at the same level or above the file's own."""
    faults = []
    for directory, _, names in os.walk(source_directory):
        for name in sorted(names):
            if not name.endswith((".cpp", ".h")):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, source_directory).replace(os.sep, "/")
            own = module_of(relative)
            if own not in LEVEL_OF:
                faults.append((relative, "(a file in no known module)"))
                continue
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = module_of(included)
                if "/" not in included or target == own or target not in LEVEL_OF:
                    continue  # its own directory's header, or a generated one
                if LEVEL_OF[target] >= LEVEL_OF[own]:
                    faults.append((relative, included))
    return sorted(faults)


def planted_fault_is_found():
    """A stand-in tree in which the console layer includes a platform
    header, as the screen commands once did."""
    with tempfile.TemporaryDirectory(prefix="korvale-layers.") as tree:
        for relative, text in [
            ("common/types.h", "#pragma once\n"),
            ("screen/console.cpp", '#include "common/types.h"\n'
                                   '#include "platform/posix/foreground.h"\n'),
            ("platform/posix/foreground.h", '#include "screen/console.h"\n'),
        ]:
            path = os.path.join(tree, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        return includes_pointing_up(tree) == [("screen/console.cpp",
                                               "platform/posix/foreground.h")]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    if not planted_fault_is_found():
        print("FAIL the check missed an include planted to point up")
        return 1
    faults = includes_pointing_up(sys.argv[1])
    for relative, included in faults:
        print(f"FAIL {relative} includes {included}, which is not below it")
    print(f"{1 if not faults else 0} passed, {1 if faults else 0} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
