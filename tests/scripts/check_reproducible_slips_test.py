#!/usr/bin/env python3
"""Checks that scripts/check-reproducible --self-test catches slips in the
check: each case copies scripts/ into a scratch tree, makes one small
change to check-reproducible there, runs --self-test and expects it to fail
naming the planted faults that the slip lets through.

It runs reprotest about 36 times (a few minutes on 2 cores), so it is run
by hand after changing the check, not by ctest. As root, or as a user who
may use sudo, on a machine where the self-test passes.

Usage: check_reproducible_slips_test.py REPOSITORY
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks

ALL_VARIED = "  variations=+all\n"
DIFFER_FAILS = ('      fail "the two builds differ; both builds\' artifacts '
                'are kept in $work/artifacts (control/, experiment-1/)"\n')
BUT_USER = ["file-order", "build-date", "time-zone", "build-path", "cpus",
            "collation", "umask"]

# (name, text in check-reproducible, its replacement, the faults that
# --self-test must then name as passed)
SLIPS = [
    ("file_ordering_not_varied", ALL_VARIED,
     "  variations=+all,-fileordering\n", ["file-order"]),
    ("time_and_time_zone_not_varied", ALL_VARIED,
     "  variations=+all,-time,-timezone\n", ["build-date", "time-zone"]),
    ("a_difference_passes", DIFFER_FAILS, "", BUT_USER),
    ("both_builds_alike", ALL_VARIED, "  variations=+all,-all\n", BUT_USER),
]


class Failure(Exception):
    pass


def self_test_with(repository, text, replacement):
    """Runs --self-test of a copy of scripts/ in which `replacement` stands
    for `text` in check-reproducible; gives its status and output."""
    with tempfile.TemporaryDirectory(prefix="korvale-slip.") as scratch:
        # The self-test works under TMPDIR, kept when it fails; its second
        # build may run as nobody.
        os.chmod(scratch, 0o755)
        scripts = os.path.join(scratch, "scripts")
        shutil.copytree(os.path.join(repository, "scripts"), scripts)
        script = os.path.join(scripts, "check-reproducible")
        with open(script, encoding="utf-8") as f:
            source = f.read()
        if source.count(text) != 1:
            raise Failure(f"the slip does not apply: {text.strip()!r} is "
                          f"there {source.count(text)} times, not once")
        with open(script, "w", encoding="utf-8") as f:
            f.write(source.replace(text, replacement))
        run = subprocess.run([script, "--self-test"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, check=False,
                             env=dict(os.environ, TMPDIR=scratch))
        return run.returncode, run.stdout


def slip_caught(repository, text, replacement, expected):
    status, output = self_test_with(repository, text, replacement)
    named = [line for line in output.splitlines()
             if line.startswith("check-reproducible: self-test failed: ")]
    if status == 0 or not named:
        raise Failure(f"the self-test did not fail (status {status}):\n"
                      + output)
    faults = named[0].split(": ")[2].split(";")[0].split()
    missing = [fault for fault in expected if fault not in faults]
    if missing:
        raise Failure(f"the self-test did not name {missing}: {named[0]}")
    for line in output.splitlines():
        if "and must not" in line or line in named:
            print(f"     {line}")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    repository = os.path.abspath(sys.argv[1])
    checks = [(name, lambda t=text, r=replacement, e=expected:
               slip_caught(repository, t, r, e))
              for name, text, replacement, expected in SLIPS]
    return run_checks(checks, Failure)


if __name__ == "__main__":
    sys.exit(main())
