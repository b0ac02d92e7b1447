#!/usr/bin/env python3
"""Checks scripts/mutate on a stand-in repository: a trivial CMake project
with one ctest test, and mutant lists in which the faults the script exists
to catch are planted: a find text that is missing or occurs twice, a
duplicate name, a malformed mutant, a mutant that survives, one that
applies to the working tree but not to HEAD. It also checks that mutants
of a list marked "one at a time" never run beside another, and that the
working tree is left as it was.

Usage: mutate_test.py REPOSITORY
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks

RUN_LIMIT_S = 300

CMAKE_LISTS = """\
cmake_minimum_required(VERSION 3.25)
project(standin LANGUAGES CXX)
enable_testing()
add_executable(adds_test adds_test.cpp)
add_test(NAME adds COMMAND adds_test)
# Fails under any mutant, as the real tree's check of its lists does: the
# runner must leave it out.
add_test(NAME unchanged COMMAND git -C ${CMAKE_SOURCE_DIR} diff --quiet)
set_tests_properties(unchanged PROPERTIES LABELS mutate)
"""

ADDS_H = """\
#pragma once
inline int add(int a, int b) { return a + b; }
inline int twice(int a) { return a * 2; }
// Nothing tests it: a slip here survives.
inline int larger(int a, int b) { return a > b ? a : b; }
// probe one
// probe two
// probe three
// probe four
"""

ADDS_TEST = """\
#include "adds.h"
int main() { return add(2, 3) == 5 && twice(4) == 8 ? 0 : 1; }
"""

# Under a mutant, notes in $PROBE_DIR which probes run at once, then fails
# (so the mutant is killed). A probe of a list run one at a time must find itself alone.
PROBE = """\
#!/bin/sh
grep -q '!' adds.h || exit 0
touch "$PROBE_DIR/running.$1"
sleep 1
echo "$1 saw $(cd "$PROBE_DIR" && ls running.* | tr '\\n' ' ')" >> "$PROBE_DIR/seen"
rm "$PROBE_DIR/running.$1"
exit 1
"""


def mutant(name, find, replace, tests="ctest ^adds$", extra=""):
    return (f"[{name}]\nfile: adds.h\nslip: {name} planted\ntests: {tests}\n"
            f"find: {find}\nreplace: {replace}\n{extra}\n")


KILLED = mutant("add-subtracts", "return a + b;", "return a - b;")
KILLED_BY_COMMAND = mutant("twice-triples", "return a * 2;", "return a * 3;",
                           tests='run "$BUILD/adds_test"')
EQUIVALENT = mutant("twice-adds", "return a * 2;", "return a + a;",
                    extra="equivalent: a + a is a * 2 for every int here\n")
SURVIVOR = mutant("larger-inverted", "a > b ? a : b", "a < b ? a : b")


def probe(name, number):
    return mutant(name, f"// probe {number}", f"// probe {number}!",
                  tests=f"run sh probe.sh {name}")


class Failure(Exception):
    pass


def run(arguments, cwd, env=None):
    result = subprocess.run(arguments, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=RUN_LIMIT_S, env=env, check=False)
    return result.returncode, result.stdout


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class StandIn:
    """A stand-in repository with scripts/mutate, committed, plus an
    untracked file that must come through untouched."""

    def __init__(self, repository, scratch):
        self.root = os.path.join(scratch, "standin")
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy2(os.path.join(repository, "scripts", "mutate"),
                     os.path.join(self.root, "scripts", "mutate"))
        write(os.path.join(self.root, "CMakeLists.txt"), CMAKE_LISTS)
        write(os.path.join(self.root, "adds.h"), ADDS_H)
        write(os.path.join(self.root, "adds_test.cpp"), ADDS_TEST)
        write(os.path.join(self.root, "probe.sh"), PROBE)
        write(os.path.join(self.root, "tests", "mutants", "empty.txt"), "# none yet\n")
        for command in (["git", "init", "--quiet"], ["git", "add", "-A"],
                        ["git", "-c", "user.name=t", "-c", "user.email=t@t", "commit",
                         "--quiet", "-m", "stand-in"]):
            status, output = run(command, self.root)
            if status != 0:
                raise Failure(f"{' '.join(command)}: {output}")
        write(os.path.join(self.root, "untracked.txt"), "left alone\n")
        self.probes = os.path.join(scratch, "probes")
        os.makedirs(self.probes)

    def lists(self, **texts):
        directory = os.path.join(self.root, "tests", "mutants")
        shutil.rmtree(directory)
        for name, text in texts.items():
            write(os.path.join(directory, name + ".txt"), text)

    def mutate(self, *arguments):
        env = dict(os.environ, KORVALE_SKIP_INSTALL="1", PROBE_DIR=self.probes)
        return run([sys.executable, "scripts/mutate", *arguments], self.root, env)

    def snapshot(self):
        """Every file outside .git with a digest of its bytes, and HEAD."""
        files = {}
        for directory, subdirectories, names in os.walk(self.root):
            subdirectories[:] = [d for d in subdirectories if d != ".git"]
            for name in names:
                path = os.path.join(directory, name)
                with open(path, "rb") as f:
                    files[os.path.relpath(path, self.root)] = hashlib.sha256(f.read()).hexdigest()
        head = run(["git", "rev-parse", "HEAD"], self.root)[1]
        return files, head


def expect(status, output, wanted_status, *wanted_texts):
    if status != wanted_status:
        raise Failure(f"exit status {status}, not {wanted_status}:\n{output}")
    missing = [text for text in wanted_texts if text not in output]
    if missing:
        raise Failure(f"{missing} not in the output:\n{output}")


def check_cases(stand_in):
    def good_list_passes():
        stand_in.lists(a=KILLED + SURVIVOR, b=EQUIVALENT)
        expect(*stand_in.mutate("--check"), 0, "3 mutants")

    def missing_find_fails():
        stand_in.lists(a=KILLED + mutant("gone", "return a / b;", "return b;"))
        expect(*stand_in.mutate("--check"), 2, "[gone] the find: text occurs 0 times")

    def find_twice_fails():
        stand_in.lists(a=mutant("twice-found", "int b)", "int c)"))
        expect(*stand_in.mutate("--check"), 2, "[twice-found] the find: text occurs 2 times")

    def duplicate_name_fails():
        stand_in.lists(a=KILLED, b=KILLED.replace("return a - b;", "return a * b;"))
        expect(*stand_in.mutate("--check"), 2, "[add-subtracts] is also at")

    def malformed_mutants_fail():
        stand_in.lists(a=KILLED.replace("tests: ctest ^adds$\n", "")
                       + SURVIVOR.replace("slip:", "slips:")
                       + EQUIVALENT.replace("[twice-adds]", "[Twice adds]"),
                       b="[block]\nfile: adds.h\nfind: <<<\nreturn a + b;\n")
        expect(*stand_in.mutate("--check"), 2, "[add-subtracts] has no tests:",
               "unknown key slips:", "[Twice adds] is not a kebab-case name",
               "has no >>> line")

    def multi_line_values_and_setting_read():
        stand_in.lists(a="one at a time: yes\n\n[both-lines]\nfile: adds.h\nslip: s\n"
                       "tests: ctest ^adds$\nfind: <<<\n// probe one\n// probe two\n>>>\n"
                       "replace: <<<\n// probe two\n// probe one\n>>>\n")
        expect(*stand_in.mutate("--check"), 0, "1 mutants")

    return [
        ("--check passes a good list", good_list_passes),
        ("--check fails a find text that is missing", missing_find_fails),
        ("--check fails a find text that occurs twice", find_twice_fails),
        ("--check fails a name used twice", duplicate_name_fails),
        ("--check fails malformed mutants, naming each fault", malformed_mutants_fail),
        ("--check reads multi-line values and the one-at-a-time line",
         multi_line_values_and_setting_read),
    ]


def run_cases(stand_in):
    def outcomes_reported_and_a_survivor_fails():
        stand_in.lists(
            side_by_side=KILLED + KILLED_BY_COMMAND + EQUIVALENT + SURVIVOR
            + probe("probe-beside-1", "one") + probe("probe-beside-2", "two"),
            alone="one at a time: yes\n\n" + probe("probe-alone-1", "three")
            + probe("probe-alone-2", "four"))
        before = stand_in.snapshot()
        status, output = stand_in.mutate("--jobs", "2")
        expect(status, output, 1,
               "add-subtracts: killed by adds (",
               "twice-triples: killed by run \"$BUILD/adds_test\" (",
               "twice-adds: equivalent, survived as expected (",
               "larger-inverted: SURVIVED (",
               "SURVIVED (1):", "[8/8]")
        if stand_in.snapshot() != before:
            raise Failure("the working tree or HEAD changed")
        with open(os.path.join(stand_in.probes, "seen"), encoding="utf-8") as f:
            seen = f.read().splitlines()
        crowded = [line for line in seen
                   if line.startswith("probe-alone") and len(line.split()) != 3]
        if crowded or len(seen) != 4:
            raise Failure("a mutant of a one-at-a-time list ran beside another:\n"
                          + "\n".join(seen))

    def all_killed_or_equivalent_passes():
        stand_in.lists(a=KILLED + EQUIVALENT)
        expect(*stand_in.mutate(), 0, "killed (1):", "equivalent (1):")

    def equivalent_but_killed_fails():
        stand_in.lists(a=KILLED.replace("slip:", "equivalent: claimed wrongly\nslip:"))
        expect(*stand_in.mutate(), 1, "marked equivalent, but killed by adds")

    def applying_to_the_working_tree_only_fails():
        stand_in.lists(a=mutant("uncommitted", "// probe one!", "// probe one"))
        path = os.path.join(stand_in.root, "adds.h")
        with open(path, encoding="utf-8") as f:
            committed = f.read()
        write(path, committed.replace("// probe one", "// probe one!"))
        try:
            expect(*stand_in.mutate(), 2, "[uncommitted] the find: text occurs 0 times")
        finally:
            write(path, committed)

    return [
        ("each outcome is reported, a survivor fails the run, the tree is untouched, "
         "and one-at-a-time mutants run alone", outcomes_reported_and_a_survivor_fails),
        ("a run with every mutant killed or equivalent passes", all_killed_or_equivalent_passes),
        ("a mutant marked equivalent that is killed fails the run", equivalent_but_killed_fails),
        ("a mutant that applies to the working tree but not to HEAD fails the run",
         applying_to_the_working_tree_only_fails),
    ]


def main():
    repository = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="korvale-mutate-test.") as scratch:
        stand_in = StandIn(repository, scratch)
        return run_checks(check_cases(stand_in) + run_cases(stand_in),
                          (Failure, subprocess.TimeoutExpired, OSError))


if __name__ == "__main__":
    sys.exit(main())
