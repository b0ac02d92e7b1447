#!/usr/bin/env python3
"""Checks scripts/mutate on a stand-in repository: a trivial CMake project
with a few ctest tests, and mutant lists in which the faults the script
exists to catch are planted: a find text that is missing or occurs twice, a
duplicate name, a malformed mutant, a source under src/ that no list names
and a "no promise" line for a file that is not there, a mutant that
survives, one that does not build, one that applies to the working tree but
not to HEAD, a test pattern that names no test, a suite that fails without
any mutant (twice: one that fails once is run again, and the run goes on),
a mutant marked equivalent but killed (again when its failed tests run once
more: a kill that does not come again leaves the mark standing), by its own
tests or by the whole suite, or by a test that stalls, which is stopped
again when it runs once more. It also checks that a survivor of its own
tests goes through the whole suite, that a kill by a timeout is told apart,
that mutants of a list marked "one at a time" never run beside another,
that --jobs 1 builds and tests one job at a time, that --only and --changed
pick the mutants they should (--changed those of the branch's own commits,
on a branch behind main too), and that the working tree is left as it was.

Usage: mutate_test.py REPOSITORY
"""

import contextlib
import glob
import hashlib
import os
import re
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
add_executable(smaller_test smaller_test.cpp)
add_test(NAME smaller COMMAND smaller_test)
add_test(NAME loops COMMAND sh loops.sh WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
# Fails under any mutant, as the real tree's check of its lists does: the
# runner must leave it out.
add_test(NAME unchanged COMMAND git -C ${CMAKE_SOURCE_DIR} diff --quiet)
set_tests_properties(unchanged PROPERTIES LABELS mutate)
"""

ADDS_H = """\
#pragma once
inline int add(int a, int b) { return a + b; }
inline int twice(int a) { return a * 2; }
// Only the whole suite tests it: a slip here survives its own tests.
inline int smaller(int a, int b) { return a < b ? a : b; }
// Nothing tests it: a slip here survives.
inline int larger(int a, int b) { return a > b ? a : b; }
// loop
// stall
// probe one
// probe two
// probe three
// probe four
"""

ADDS_TEST = """\
#include "adds.h"
int main() { return add(2, 3) == 5 && twice(4) == 8 ? 0 : 1; }
"""

SMALLER_TEST = """\
#include "adds.h"
int main() { return smaller(2, 3) == 2 && add(1, 1) == 2 ? 0 : 1; }
"""

# Fails when told to, as a broken suite does, or only the first time (told
# to, or under the mutant that swaps a + b), as a test that fails now and
# then; loops under the mutant that marks its line in adds.h, as a slip can
# make a test loop; and under the one that marks the stall line, takes far
# longer than a test may, but ends and passes: a run that waited for it
# instead of stopping it would take the mutant for one that survives.
LOOPS = """\
#!/bin/sh
test -z "$STANDIN_BROKEN" || exit 1
if test -n "$STANDIN_FLAKY" && test ! -e "$PROBE_DIR/flaked"; then
  touch "$PROBE_DIR/flaked"
  exit 1
fi
if grep -q 'b + a' adds.h && test ! -e "$PROBE_DIR/flaked-suite"; then
  touch "$PROBE_DIR/flaked-suite"
  exit 1
fi
grep -q 'loop!' adds.h && exec sleep 600
grep -q 'stall!' adds.h && exec sleep 40
exit 0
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


def mutant(name, find, replace, tests="ctest ^adds$", extra="", file="adds.h"):
    return (f"[{name}]\nfile: {file}\nslip: {name} planted\ntests: {tests}\n"
            f"find: {find}\nreplace: {replace}\n{extra}\n")


KILLED = mutant("add-subtracts", "return a + b;", "return a - b;")
KILLED_BY_COMMAND = mutant("twice-triples", "return a * 2;", "return a * 3;",
                           tests='run "$BUILD/adds_test"')
EQUIVALENT = mutant("twice-adds", "return a * 2;", "return a + a;",
                    extra="equivalent: a + a is a * 2 for every int here\n")
SURVIVOR = mutant("larger-inverted", "a > b ? a : b", "a < b ? a : b")
# Survives its own tests; the whole suite kills it.
KILLED_BY_THE_SUITE = mutant("smaller-swapped", "a < b ? a : b", "a < b ? b : a")
UNBUILDABLE = mutant("add-unbuildable", "return a + b;", "return a +;")
# An empty replace: drops the text.
DROPPING = mutant("add-dropped", " + b", "")
# Fails both tests of its own; the first, in declaration order, stops them.
KILLED_FIRST = mutant("add-negated", "return a + b;", "return -(a + b);",
                      tests="ctest ^(smaller|adds)$")
LOOPING_TEST = mutant("loops-in-ctest", "// loop", "// loop!", tests="ctest ^loops$")
LOOPING_COMMAND = mutant("loops-in-command", "// loop", "// loop!", tests="run sh loops.sh")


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
        write(os.path.join(self.root, "smaller_test.cpp"), SMALLER_TEST)
        write(os.path.join(self.root, "loops.sh"), LOOPS)
        write(os.path.join(self.root, "probe.sh"), PROBE)
        write(os.path.join(self.root, "tests", "mutants", "empty.txt"), "# none yet\n")
        self.git("init", "--quiet", "--initial-branch=main")
        self.git("add", "-A")
        self.commit("stand-in")
        write(os.path.join(self.root, "untracked.txt"), "left alone\n")
        self.probes = os.path.join(scratch, "probes")
        os.makedirs(self.probes)

    def git(self, *arguments):
        status, output = run(["git", *arguments], self.root)
        if status != 0:
            raise Failure(f"git {' '.join(arguments)}: {output}")
        return output

    def commit(self, message, *paths):
        self.git("-c", "user.name=t", "-c", "user.email=t@t", "commit", "--quiet",
                 "-m", message, *paths)

    def lists(self, **texts):
        directory = os.path.join(self.root, "tests", "mutants")
        shutil.rmtree(directory)
        for name, text in texts.items():
            write(os.path.join(directory, name + ".txt"), text)

    def mutate(self, *arguments, **environment):
        env = dict(os.environ, KORVALE_SKIP_INSTALL="1", PROBE_DIR=self.probes, **environment)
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


def expect(status, output, wanted_status, *wanted_texts, unwanted=()):
    if status != wanted_status:
        raise Failure(f"exit status {status}, not {wanted_status}:\n{output}")
    missing = [text for text in wanted_texts if text not in output]
    if missing:
        raise Failure(f"{missing} not in the output:\n{output}")
    present = [text for text in unwanted if text in output]
    if present:
        raise Failure(f"{present} in the output:\n{output}")


@contextlib.contextmanager
def sources(stand_in, *paths):
    """The stand-in with these files under src/ for a while."""
    for path in paths:
        write(os.path.join(stand_in.root, path), "// a source\n")
    try:
        yield
    finally:
        shutil.rmtree(os.path.join(stand_in.root, "src"))


def check_cases(stand_in):
    def good_list_passes():
        stand_in.lists(a=KILLED + SURVIVOR + DROPPING, b=EQUIVALENT)
        expect(*stand_in.mutate("--check"), 0, "4 mutants")

    def missing_find_fails():
        stand_in.lists(a=KILLED + mutant("gone", "return a / b;", "return b;"))
        expect(*stand_in.mutate("--check"), 2, "[gone] the find: text occurs 0 times")

    def find_twice_fails():
        stand_in.lists(a=mutant("twice-found", "? a : b", "? b : a"))
        expect(*stand_in.mutate("--check"), 2, "[twice-found] the find: text occurs 2 times")

    def duplicate_name_fails():
        stand_in.lists(a=KILLED + "no promise: adds.h: one\n",
                       b=KILLED.replace("return a - b;", "return a * b;")
                       + "no promise: adds.h: two\n")
        expect(*stand_in.mutate("--check"), 2, "[add-subtracts] is also at",
               "no promise: adds.h is also at")

    def malformed_mutants_fail():
        stand_in.lists(a=KILLED.replace("tests: ctest ^adds$\n", "")
                       + SURVIVOR.replace("slip:", "slips:")
                       + EQUIVALENT.replace("[twice-adds]", "[Twice adds]"),
                       b="[block]\nfile: adds.h\nfind: <<<\nreturn a + b;\n",
                       c="no promise: adds.h:\nno promise: probe.sh\n")
        expect(*stand_in.mutate("--check"), 2, "[add-subtracts] has no tests:",
               "unknown key slips:", "[Twice adds] is not a kebab-case name",
               "has no >>> line", "c.txt:1: no promise: adds.h gives no reason",
               "c.txt:2: no promise: is written")

    def multi_line_values_and_setting_read():
        stand_in.lists(a="one at a time: yes\n\n[both-lines]\nfile: adds.h\nslip: s\n"
                       "tests: ctest ^adds$\nfind: <<<\n// probe one\n// probe two\n>>>\n"
                       "replace: <<<\n// probe two\n// probe one\n>>>\n")
        expect(*stand_in.mutate("--check"), 0, "1 mutants")

    covered = mutant("covered-slip", "// a source", "// a slip", file="src/covered.h")

    def every_source_named_passes():
        with sources(stand_in, "src/covered.h", "src/plain.h", "src/version.h.in",
                     "src/CMakeLists.txt"):
            stand_in.lists(a=covered, b="no promise: src/plain.h: declarations only\n"
                           "no promise: src/version.h.in: a constant the build fills in\n")
            expect(*stand_in.mutate("--check"), 0, "every source under src/ named by a list")

    def unnamed_sources_fail():
        with sources(stand_in, "src/covered.h", "src/forgotten.cpp", "src/deep/config.h.in",
                     "src/CMakeLists.txt"):
            stand_in.lists(a=KILLED + covered, b="no promise: src/gone.h: declarations only\n"
                           "no promise: src/covered.h: declarations only\n")
            expect(*stand_in.mutate("--check"), 2, "2 mutants, well formed",
                   "\n  src/forgotten.cpp\n", "\n  src/deep/config.h.in\n",
                   "b.txt:1: no promise: src/gone.h is no file of the repository",
                   "b.txt:2: no promise: src/covered.h has mutants",
                   unwanted=("CMakeLists", "every source"))
            # One list alone cannot tell what the others name.
            expect(*stand_in.mutate("--check", "tests/mutants/a.txt"), 0, "2 mutants",
                   unwanted=("forgotten",))

    def only_and_changed_refuse_what_is_not_there():
        stand_in.lists(a=KILLED)
        expect(*stand_in.mutate("--only", "nosuch"), 2, "no mutant named nosuch")
        expect(*stand_in.mutate("--changed=nosuch"), 2, "git merge-base nosuch HEAD")

    return [
        ("--check passes a good list", good_list_passes),
        ("--check fails a find text that is missing", missing_find_fails),
        ("--check fails a find text that occurs twice", find_twice_fails),
        ("--check fails a name, or a file without a promise, given twice", duplicate_name_fails),
        ("--check fails malformed mutants, naming each fault", malformed_mutants_fail),
        ("--check reads multi-line values and the one-at-a-time line",
         multi_line_values_and_setting_read),
        ("--check passes when every source under src/ is named", every_source_named_passes),
        ("--check fails a source under src/ that no list names, and a no promise line for a "
         "file that is not there or has mutants", unnamed_sources_fail),
        ("--only and --changed refuse a mutant or a revision that is not there",
         only_and_changed_refuse_what_is_not_there),
    ]


def refusals(stand_in):
    """Runs that must stop before any mutant, with exit status 2."""
    cases = [
        ("a ctest pattern that names no test",
         KILLED + mutant("no-test", "return a * 2;", "return a * 3;", tests="ctest ^nosuch$"),
         {}, "tests: ctest ^nosuch$ names no test (used by no-test)"),
        ("a suite that fails without any mutant", KILLED, {"STANDIN_BROKEN": "1"},
         "the suite fails without any mutant, twice: loops"),
        ("a command that fails without any mutant",
         KILLED + mutant("command-fails", "return a * 2;", "return a * 3;", tests="run exit 3"),
         {}, "tests: run exit 3 fails without any mutant, twice"),
    ]

    def refused(text, environment, message):
        def check():
            stand_in.lists(a=text)
            expect(*stand_in.mutate(**environment), 2, message, unwanted=("[1/",))
        return check

    return [(f"a run is refused before any mutant for {name}", refused(*case))
            for name, *case in cases]


def run_cases(stand_in):
    def outcomes_reported_and_a_survivor_fails():
        stand_in.lists(
            side_by_side=KILLED + KILLED_BY_COMMAND + EQUIVALENT + SURVIVOR
            + KILLED_BY_THE_SUITE + UNBUILDABLE + DROPPING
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
               "smaller-swapped: killed by smaller (",
               "add-unbuildable: BUILD FAILED (",
               "add-dropped: killed by adds (",
               "SURVIVED (1):", "BUILD FAILED (1):", "[11/11]")
        if stand_in.snapshot() != before:
            raise Failure("the working tree or HEAD changed")
        with open(os.path.join(stand_in.probes, "seen"), encoding="utf-8") as f:
            seen = f.read().splitlines()
        crowded = [line for line in seen
                   if line.startswith("probe-alone") and len(line.split()) != 3]
        if crowded or len(seen) != 4:
            raise Failure("a mutant of a one-at-a-time list ran beside another:\n"
                          + "\n".join(seen))

    def a_first_failure_without_a_mutant_is_run_again():
        # The suite's loops test fails once, and so does the command, which
        # kills its mutant as adds_test does.
        flaky = ('run test -e "$PROBE_DIR/flaked-command" || '
                 '{ touch "$PROBE_DIR/flaked-command"; exit 1; }; "$BUILD/adds_test"')
        stand_in.lists(a=KILLED + mutant("twice-triples", "return a * 2;", "return a * 3;",
                                         tests=flaky))
        for marker in ("flaked", "flaked-command"):
            with contextlib.suppress(FileNotFoundError):
                os.remove(os.path.join(stand_in.probes, marker))
        expect(*stand_in.mutate(STANDIN_FLAKY="1"), 0,
               "the whole suite failed without a mutant; once more",
               "note: the whole suite passed the second time",
               "failed without a mutant; once more", "twice-triples: killed by run test -e")

    def all_killed_or_equivalent_passes():
        stand_in.lists(a=KILLED + EQUIVALENT)
        expect(*stand_in.mutate(), 0, "killed (1):", "equivalent (1):")

    def equivalent_killed_once_survives():
        # Fails the first time under the mutant only, as a test that fails
        # now and then: the kill does not come again, so the mark stands.
        flaky = ("run ! grep -q 'a + a' adds.h || test -e \"$PROBE_DIR/flaked-equivalent\" || "
                 "{ touch \"$PROBE_DIR/flaked-equivalent\"; exit 1; }")
        # The loops test of the whole suite fails once under the other.
        commutes = mutant("add-commutes", "return a + b;", "return b + a;",
                          extra="equivalent: int addition commutes\n")
        stand_in.lists(a=EQUIVALENT.replace("tests: ctest ^adds$", "tests: " + flaky)
                       + commutes)
        for marker in ("flaked-equivalent", "flaked-suite"):
            with contextlib.suppress(FileNotFoundError):
                os.remove(os.path.join(stand_in.probes, marker))
        expect(*stand_in.mutate(), 0, "twice-adds: equivalent, survived as expected (run ! grep",
               "add-commutes: equivalent, survived as expected (loops failed once, and passed "
               "when run again)", "\nequivalent (2):\n")

    def equivalent_but_killed_fails():
        # Killed by its own tests; and by the whole suite after its own
        # command passed, a kill that is run again as the suite's test that
        # failed, not as the command.
        wrongly = "equivalent: claimed wrongly\nslip:"
        stand_in.lists(a=KILLED.replace("slip:", wrongly)
                       + KILLED_BY_THE_SUITE.replace("slip:", wrongly).replace(
                           "tests: ctest ^adds$", 'tests: run "$BUILD/adds_test"'))
        expect(*stand_in.mutate(), 1, "add-subtracts: marked equivalent, but killed by adds (",
               "smaller-swapped: marked equivalent, but killed by smaller (",
               "\nequivalent (2):\n", unwanted=("survived as expected",))

    def equivalent_killed_by_a_stall_is_stopped_again():
        # The first run of its tests is stopped, and so must be the second:
        # a run that waited would see them pass, after far longer than a
        # test may take, and take the mark for right.
        wrongly = "equivalent: claimed wrongly\n"
        stand_in.lists(a=mutant("stalls-in-ctest", "// stall", "// stall!",
                                tests="ctest ^loops$", extra=wrongly)
                       + mutant("stalls-in-command", "// stall", "// stall!",
                                tests="run sh loops.sh", extra=wrongly))
        expect(*stand_in.mutate("--min-timeout", "3"), 1,
               "stalls-in-ctest: marked equivalent, but killed by a timeout of loops (timeout) (",
               "stalls-in-command: marked equivalent, but killed by a timeout of run sh loops.sh "
               "(timeout) (", unwanted=("survived as expected",))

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

    def timeouts_told_apart():
        stand_in.lists(a=KILLED + LOOPING_TEST + LOOPING_COMMAND)
        expect(*stand_in.mutate("--min-timeout", "3"), 0,
               "add-subtracts: killed by adds (",
               "loops-in-ctest: killed by a timeout of loops (timeout) (",
               "loops-in-command: killed by a timeout of run sh loops.sh (timeout) (",
               "\nkilled (1):\n  add-subtracts", "\nkilled by a timeout (2):\n")

    def one_job_only_named_and_kept():
        stand_in.lists(a=KILLED + SURVIVOR + KILLED_FIRST)
        status, output = stand_in.mutate("--jobs", "1", "--keep", "--only", "add-subtracts",
                                         "--only", "add-negated")
        kept = re.search(r"the clones are kept in (\S+)", output)
        try:
            expect(status, output, 0, "add-subtracts: killed by adds (",
                   "add-negated: killed by adds (", "[2/2]",
                   unwanted=("larger-inverted", "adds, smaller"))
            if not kept:
                raise Failure(f"--keep kept nothing:\n{output}")
            logs = glob.glob(os.path.join(kept.group(1), "clone-*.log"))
            commands = []
            for log in logs:
                with open(log, encoding="utf-8") as f:
                    commands += [line for line in f
                                 if line.startswith(("$ cmake --build", "$ ctest"))]
            if len(logs) != 1 or not commands:
                raise Failure(f"--jobs 1 ran {len(logs)} clones, {len(commands)} builds and tests")
            many = [line for line in commands if " -j 1 " not in line.rstrip() + " "]
            if many:
                raise Failure("under --jobs 1, more than one job at once:\n" + "".join(many))
        finally:
            if kept:
                shutil.rmtree(kept.group(1))

    def changed_files_pick_the_mutants():
        stand_in.lists(a=KILLED + mutant("test-inverted", "== 5 &&", "!= 5 &&",
                                         file="adds_test.cpp"))
        test_path = os.path.join(stand_in.root, "adds_test.cpp")
        main_before = stand_in.git("rev-parse", "main").strip()
        stand_in.git("checkout", "--quiet", "-b", "work")
        try:
            with open(os.path.join(stand_in.root, "adds.h"), "a", encoding="utf-8") as f:
                f.write("// changed\n")
            stand_in.commit("adds changed", "adds.h")
            write(os.path.join(stand_in.root, "notes.txt"), "notes\n")
            stand_in.git("add", "notes.txt")
            stand_in.commit("notes", "notes.txt")
            write(test_path, ADDS_TEST + "// not committed, so not changed for --changed\n")
            expect(*stand_in.mutate("--changed"), 0,
                   "the mutants of the files that the commits since main (", "change: adds.h\n",
                   "[1/1] add-subtracts: killed by adds (", unwanted=("test-inverted",))
            expect(*stand_in.mutate("--changed=HEAD~1"), 0,
                   "no mutants of the files that the commits since HEAD~1 (",
                   "change: notes.txt", unwanted=("[1/",))
            write(test_path, ADDS_TEST)
            # main goes on after the branch began, with a change to a file
            # that has mutants: the branch, behind it now, has not changed
            # that file, and its own change is still the one that counts.
            stand_in.git("checkout", "--quiet", "main")
            write(test_path, ADDS_TEST + "// changed on main after the branch began\n")
            stand_in.commit("adds_test changed on main", "adds_test.cpp")
            stand_in.git("checkout", "--quiet", "work")
            expect(*stand_in.mutate("--changed"), 0,
                   f"the mutants of the files that the commits since main ({main_before[:12]}) "
                   "change: adds.h\n", "[1/1] add-subtracts: killed by adds (",
                   unwanted=("test-inverted", "adds_test.cpp"))
        finally:
            write(test_path, ADDS_TEST)
            stand_in.git("checkout", "--quiet", "main")
            stand_in.git("reset", "--quiet", "--hard", main_before)
            stand_in.git("branch", "--quiet", "-D", "work")

    return [
        ("each outcome is reported, a survivor of its own tests goes through the whole "
         "suite, a survivor fails the run, the tree is untouched, and one-at-a-time mutants "
         "run alone", outcomes_reported_and_a_survivor_fails),
        ("a run with every mutant killed or equivalent passes", all_killed_or_equivalent_passes),
        ("a suite or command that fails once without a mutant is run again, and the run goes "
         "on", a_first_failure_without_a_mutant_is_run_again),
        ("a mutant marked equivalent that is killed, by its own tests or by the whole suite, "
         "fails the run", equivalent_but_killed_fails),
        ("the tests that killed a mutant marked equivalent by a timeout are stopped again "
         "when they run once more", equivalent_killed_by_a_stall_is_stopped_again),
        ("a mutant marked equivalent whose kill does not come again when its tests run once "
         "more survives as expected", equivalent_killed_once_survives),
        ("a mutant that applies to the working tree but not to HEAD fails the run",
         applying_to_the_working_tree_only_fails),
        ("a kill by a timeout is told apart from the other kills", timeouts_told_apart),
        ("--jobs 1 builds and tests one job at a time, --only runs the mutants named, "
         "a mutant's tests stop at the first failing, and --keep keeps the clones",
         one_job_only_named_and_kept),
        ("--changed runs the mutants of the files the commits since REV change, from the "
         "merge base on a branch that main has gone on from", changed_files_pick_the_mutants),
    ] + refusals(stand_in)


def main():
    repository = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="korvale-mutate-test.") as scratch:
        stand_in = StandIn(repository, scratch)
        return run_checks(check_cases(stand_in) + run_cases(stand_in),
                          (Failure, subprocess.TimeoutExpired, OSError))


if __name__ == "__main__":
    sys.exit(main())
