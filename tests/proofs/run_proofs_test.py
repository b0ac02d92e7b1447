#!/usr/bin/env python3
"""Checks run_proofs.py, the runner of the Gappa proofs, by planting in a
stand-in source tree each fault it exists to catch and seeing it fail.

The stand-in is fixtures/ (a small correctly_rounded.cpp and double_double.h,
and two-line Gappa scripts in the place of the proofs) with a tables header
made here, copied into a scratch tree for each case. Its constants have
values of their own, so the bound a proof is given shows which constant the
runner read.

Usage: run_proofs_test.py             (the cases that need no Gappa)
       run_proofs_test.py --gappa PATH (those that run Gappa; a PATH ending
                                        in NOTFOUND skips them with status 77)
"""

import math
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, HERE)
from checks import run_checks
import run_proofs

RUNNER = os.path.join(HERE, "run_proofs.py")
FIXTURES = os.path.join(HERE, "fixtures")
CODE = "src/geodesy/correctly_rounded.cpp"
RUN_LIMIT_S = 60

# The constant each proof must prove, as the stand-in writes it, and the
# bound the runner must give Gappa for it.
BOUNDS = {
    "cos": ("cos_error_bound", "0x1p-53", 2.0**-53),
    "atan": ("atan2_relative_error_bound", "0x1p-52", 2.0**-52 * (1 - 2.0**-49)),
}
# A proof and its arguments, a group for atan.
PROOF_ARGUMENTS = {"cos": ["cos"], "atan": ["atan", "1-256"]}

gappa = None


class Failure(Exception):
    pass


def expect(what, found, wanted):
    if found != wanted:
        raise Failure(f"{what}: expected {wanted!r}, found {found!r}")


def expect_in(what, part, text):
    if part not in text:
        raise Failure(f"{what}: {part!r} not found in:\n{text}")


def tables_header(atan_points=257, changes=()):
    """A tables header like the code's: cos_sin_table of 513 points and
    atan_table of atan_points, each entry hi and a lo of 0, then `changes`,
    (old, new) replacements made in its text."""
    def pair(value):
        return "{" + value.hex() + ", " + (0.0).hex() + "}"

    cos_sin = ["    {" + pair(math.cos(j / 64)) + ", " + pair(math.sin(j / 64)) + "},"
               for j in range(513)]
    atan = ["    " + pair(math.atan(j / 256)) + "," for j in range(atan_points)]
    text = "\n".join(["inline constexpr CosSinEntry cos_sin_table[513] = {", *cos_sin, "};",
                      "", f"inline constexpr DoubleDouble atan_table[{atan_points}] = {{",
                      *atan, "};", ""])
    for old, new in changes:
        text = replace_once(text, old, new)
    return text


def replace_once(text, old, new):
    if text.count(old) != 1:
        raise Failure(f"the fixture does not hold {old!r} once")
    return text.replace(old, new)


class Tree:
    """A scratch copy of the stand-in source tree."""

    def __init__(self, work, name, tables=None):
        self.path = os.path.join(work, name)
        shutil.copytree(FIXTURES, self.path)
        self.write(run_proofs.TABLES, tables if tables is not None else tables_header())

    def file(self, path):
        return os.path.join(self.path, path)

    def read(self, path):
        with open(self.file(path)) as f:
            return f.read()

    def write(self, path, text):
        with open(self.file(path), "w") as f:
            f.write(text)

    def edit(self, path, old, new):
        self.write(path, replace_once(self.read(path), old, new))

    def record_digest(self, name):
        """Records the digest of function `name` as it now is in the atan
        script, as after a proof brought in line with the code."""
        script = f"{run_proofs.SCRIPTS}/atan_estimate.g"
        new = run_proofs.digest(pathlib.Path(self.path), name)
        self.write(script, re.sub(rf"^# code digest: {name} \w+$", f"# code digest: {name} {new}",
                                  self.read(script), flags=re.M))

    def run(self, *arguments):
        """The runner's exit status, output and error output on this tree."""
        run = subprocess.run([sys.executable, RUNNER, self.path, *arguments],
                             capture_output=True, text=True, timeout=RUN_LIMIT_S)
        return run.returncode, run.stdout, run.stderr

    def proof(self, which, *options):
        return self.run(*PROOF_ARGUMENTS[which], *options)


def expect_fails(what, result, message):
    status, out, errors = result
    if status != 1 or message not in errors:
        raise Failure(f"{what}: expected status 1 and {message!r}, found status {status}, "
                      f"output {out!r}, error output {errors!r}")


def expect_passes(what, result):
    status, out, errors = result
    if status != 0:
        raise Failure(f"{what}: status {status}, output {out!r}, error output {errors!r}")
    return out


# ---- The cases that need no Gappa.

def case_the_fixture_tree_matches_its_proofs():
    with tempfile.TemporaryDirectory() as work:
        expect_passes("match on the untouched stand-in", Tree(work, "tree").run("match"))


def case_each_proof_reads_its_own_constant():
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree")
        for which, (constant, _, goal) in BOUNDS.items():
            printed = expect_passes(f"{which} --print", tree.proof(which, "--print"))
            bounds = re.findall(r"<= (0x\S+) \}", printed)
            expect(f"the bound the {which} proof is given (from {constant})", bounds,
                   [goal.hex()])


def case_the_atan_groups_are_given_their_own_table_entries():
    """Each group's proof assumes the range of the table entries in it: the
    hi parts' least and greatest, the lo parts' greatest magnitude, and
    their error (none for atan 0 = 0)."""
    # Group 1-256 with its largest lo negative, and an entry of group 0
    # (beyond it) with a larger hi and lo than any of it.
    atan_pair = lambda j: "{" + math.atan(j / 256).hex() + ", " + (0.0).hex() + "}"
    tables = tables_header(changes=[
        ("    " + atan_pair(0) + ",", "    {0x1p+1, 0x1p-50},"),
        (atan_pair(3), "{" + math.atan(3 / 256).hex() + ", 0x1p-60}"),
        (atan_pair(200), "{" + math.atan(200 / 256).hex() + ", -0x1p-58}")])
    wanted = {"1-256": (math.atan(1 / 256).hex(), math.atan(1.0).hex(), (2.0**-58).hex(),
                        (2.0**-108).hex()),
              "0": ((2.0).hex(), (2.0).hex(), (2.0**-50).hex(), (0.0).hex())}
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree", tables)
        for group, values in wanted.items():
            printed = expect_passes(f"atan {group} --print", tree.run("atan", group, "--print"))
            found = re.search(r"hi in \[(\S+), (\S+)\],\n# \|lo\| <= (\S+), within (\S+) of",
                              printed)
            expect(f"the table entries the atan proof of points {group} assumes",
                   found and found.groups(), values)


def case_each_atan_group_is_given_every_q_the_code_takes_to_it():
    """The code takes q to the table point j nearest 256 q, a half rounding
    up: the proof of points first to last must hold from half a step below
    the first, where the code begins to take q to it, to the last double
    below half a step above the last (or the ends of the path, 2^-61 and
    1). A range that begins or ends a double or more inside that leaves q
    unproved; one beyond it assumes a table point the code does not take."""
    below, above = (lambda q: math.nextafter(q, 0)), (lambda q: math.nextafter(q, 2))
    ranges = {"0": (2.0**-61, below(2.0**-9)), "1-256": (2.0**-9, 1.0)}
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree")
        for group, wanted in ranges.items():
            printed = expect_passes(f"atan {group} --print", tree.run("atan", group, "--print"))
            found = re.search(r"q in \[(\S+), (\S+)\];", printed)
            expect(f"the q the atan proof of points {group} is given",
                   found and tuple(float.fromhex(q) for q in found.groups()), wanted)

    # (what, group, its q range, what the check must say; nothing for a
    # range that is right).
    planted = [
        ("points 1-256 as the code takes them", "1-256", ranges["1-256"], None),
        ("point 0 as the code takes it", "0", ranges["0"], None),
        ("points 1-256 from half a step high", "1-256", (2.0**-8, 1.0),
         "it begins at q = 0x1.0000000000000p-8, and leaves out q = 0x1.fffffffffffffp-9, "
         "which the code takes to j = 1"),
        ("points 1-256 from one double high", "1-256", (above(2.0**-9), 1.0),
         "and leaves out q = 0x1.0000000000000p-9, which the code takes to j = 1"),
        ("points 1-256 from one double low", "1-256", (below(2.0**-9), 1.0),
         "it begins at q = 0x1.fffffffffffffp-10, which the code takes to j = 0"),
        ("points 1-256 to one double below 1", "1-256", (2.0**-9, below(1.0)),
         "and leaves out q = 0x1.0000000000000p+0, which the code takes to j = 256"),
        ("points 1-256 beyond 1", "1-256", (2.0**-9, above(1.0)),
         "it ends at q = 0x1.0000000000001p+0, beyond the q of the path"),
        ("point 0 to half a step", "0", (2.0**-61, 2.0**-9),
         "it ends at q = 0x1.0000000000000p-9, which the code takes to j = 1"),
        ("point 0 to a quarter step", "0", (2.0**-61, 2.0**-10),
         "it ends at q = 0x1.0000000000000p-10, and leaves out q = 0x1.0000000000001p-10, "
         "which the code takes to j = 0"),
        ("point 0 from above the path's least q", "0", (2.0**-60, ranges["0"][1]),
         "it begins at q = 0x1.0000000000000p-60, and leaves out q = 0x1.fffffffffffffp-61"),
        ("point 0 from below the path's least q", "0", (2.0**-62, ranges["0"][1]),
         "it begins at q = 0x1.0000000000000p-62, beyond the q of the path"),
    ]
    for what, group, (low, high), message in planted:
        errors = run_proofs.q_range_errors(256.0, *run_proofs.ATAN_GROUPS[group], low, high)
        if message is None:
            expect(f"what the check finds in {what}", errors, [])
        elif not any(message in error for error in errors):
            raise Failure(f"the check of {what}: expected {message!r}, found {errors!r}")

    # The code's own grouping, read from it: its scale, the points it takes
    # against the table, and its rounding against the runner's model of it.
    grouping = "nearest_integer(q * 256.0)"
    changes = [
        ("q taken to the nearest of 512 points to 1", grouping, "nearest_integer(q * 512.0)",
         "estimate_atan takes q = 0x1.0000000000000p-61 to 0x1.0000000000000p+0 to table "
         "points j = 0 to 512, but atan_table[257] holds j = 0 to 256"),
        ("q taken to the table point below it", grouping, "static_cast<int>(q * 256.0)",
         "takes its table point otherwise than as nearest_integer(q * scale)"),
        ("a half rounded down", "scaled - below >= 0.5", "scaled - below > 0.5",
         "nearest_integer has changed since the runner's model of it was written"),
    ]
    with tempfile.TemporaryDirectory() as work:
        for number, (what, old, new, message) in enumerate(changes):
            tree = Tree(work, str(number))
            tree.edit(CODE, old, new)
            for name in ("estimate_atan", "nearest_integer"):
                tree.record_digest(name)
            expect_fails(f"match, {what}", tree.run("match"), message)
            expect_fails(f"the atan proof, {what}", tree.proof("atan", "--print"), message)


def case_a_proof_fails_unless_gappa_proves_it():
    """Gappa's status decides, its output aside; a Gappa that is missing
    is a skip, not a pass; a script with a value the runner does not give
    is not handed to Gappa."""
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree")
        for which in run_proofs.PROOFS:
            expect_fails(f"the {which} proof with a Gappa that fails without a word",
                         tree.proof(which, "--gappa", shutil.which("false")),
                         "Gappa could not prove")
            status, out, _ = tree.proof(which, "--gappa", "KORVALE_GAPPA-NOTFOUND")
            expect(f"the status of the {which} proof without Gappa", status, 77)
            expect_in(f"the {which} proof without Gappa", "the proof is skipped", out)
        script = f"{run_proofs.SCRIPTS}/cos_estimate.g"
        tree.write(script, tree.read(script) + "# @NO_SUCH_VALUE@\n")
        expect_fails("the cos proof with a value nobody gives",
                     tree.proof("cos", "--print"), "nothing to put in place of @NO_SUCH_VALUE@")


def make_change(tree, name, comment_only):
    """Changes the body of function `name` where the stand-in defines it:
    a statement more, or only a comment and spacing."""
    for path in run_proofs.DIGESTED:
        text = tree.read(path)
        match = re.search(run_proofs.definition(name), text, re.M)
        if match:
            added = ("    // a comment\n\n" if comment_only
                     else "    static_cast<void>(0.0);\n")
            tree.write(path, text[:match.end()] + added + text[match.end():])
            return
    raise Failure(f"the stand-in defines no function {name}")


def case_a_stale_digest_fails_whichever_of_its_scripts_digests_it_is():
    with tempfile.TemporaryDirectory() as work:
        for which in run_proofs.PROOFS:
            script = f"{run_proofs.SCRIPTS}/{run_proofs.PROOFS[which].script}"
            with open(os.path.join(FIXTURES, script)) as f:
                names = re.findall(r"^# code digest: (\w+) ", f.read(), re.M)
            if len(names) < 3:
                raise Failure(f"{script} of the stand-in records fewer than 3 digests")
            for name in names:
                tree = Tree(work, f"{which}-{name}")
                make_change(tree, name, comment_only=False)
                stale = f"{name} has changed since its proof was written"
                expect_fails(f"match, {name} changed", tree.run("match"), stale)
                expect_fails(f"the {which} proof, {name} changed",
                             tree.proof(which, "--print"), stale)
                tree = Tree(work, f"{which}-{name}-comment")
                make_change(tree, name, comment_only=True)
                expect_passes(f"match, a comment added to {name}", tree.run("match"))


def cos_sin_entry(j, cos=None, sin=None):
    """Entry j of the stand-in's cos_sin_table as tables_header writes it,
    and with `cos` or `sin` (a pair of doubles) in place of its part."""
    def pair(part):
        return "{" + part[0].hex() + ", " + part[1].hex() + "}"

    cos_part, sin_part = (math.cos(j / 64), 0.0), (math.sin(j / 64), 0.0)
    return "{" + pair(cos or cos_part) + ", " + pair(sin or sin_part) + "}"


def case_a_script_that_records_no_digest_fails():
    """A proof whose digest lines were dropped would check nothing of the
    code it models."""
    with tempfile.TemporaryDirectory() as work:
        for which, proof in run_proofs.PROOFS.items():
            tree = Tree(work, which)
            script = f"{run_proofs.SCRIPTS}/{proof.script}"
            text = tree.read(script)
            tree.write(script, re.sub(r"^# code digest: .*\n", "", text, flags=re.M))
            message = f"{proof.script} records no digest of the code it proves"
            expect_fails(f"match, no digest in {proof.script}", tree.run("match"), message)
            expect_fails(f"the {which} proof, no digest in {proof.script}",
                         tree.proof(which, "--print"), message)


def case_a_table_point_left_out_fails():
    """Each table the runner reads whole; every point of atan_table in one
    group, every entry of cos_sin_table within the cos proof's limits, each
    of its four parts (the proof assumes |hi| <= 1 and |lo| <= 2^-54 of the
    cos and the sin alike)."""
    atan_3 = "{" + math.atan(3 / 256).hex() + ", "
    # Just beyond each limit, every other part of the entry as it was.
    beyond_lo, beyond_hi = 2.0**-54 * (1 + 2.0**-52), 1 + 2.0**-52
    cos_sin_beyond = [
        ("its cos lo", 7, dict(cos=(math.cos(7 / 64), -beyond_lo))),
        ("its sin lo", 9, dict(sin=(math.sin(9 / 64), beyond_lo))),
        ("its cos hi", 0, dict(cos=(beyond_hi, 0.0))),
        ("its sin hi", 100, dict(sin=(-beyond_hi, 0.0))),
    ]
    cases = [
        ("atan_table one point longer than its groups", tables_header(atan_points=258),
         "leave out table points j = [257] of atan_table[258]"),
        ("atan_table one point shorter than its groups", tables_header(atan_points=256),
         "names table points j = [256], beyond atan_table[256]"),
        ("an atan_table entry the runner cannot read",
         tables_header(changes=[(atan_3, "{0.01171875, ")]),
         "atan_table[257] holds 256 entries"),
    ] + [
        (f"a cos_sin_table entry beyond the cos proof's limits in {part}",
         tables_header(changes=[(cos_sin_entry(j), cos_sin_entry(j, **beyond))]),
         f"cos_sin_table[j] for j = [{j}] lies outside")
        for part, j, beyond in cos_sin_beyond
    ]
    with tempfile.TemporaryDirectory() as work:
        for number, (what, tables, message) in enumerate(cases):
            tree = Tree(work, str(number), tables)
            expect_fails(f"match, {what}", tree.run("match"), message)
            which = "cos" if "cos_sin_table" in message else "atan"
            expect_fails(f"the {which} proof, {what}", tree.proof(which, "--print"), message)
        # The limits themselves are within.
        at_limits = tables_header(changes=[
            (cos_sin_entry(5), cos_sin_entry(5, cos=(1.0, -2.0**-54), sin=(-1.0, 2.0**-54)))])
        expect_passes("match, a cos_sin_table entry at the cos proof's limits",
                      Tree(work, "at-limits", at_limits).run("match"))
    # A gap between groups, which the code's groups could leave.
    expect("the points that groups 0 and 2-256 leave out of 257",
           run_proofs.points_left_out({"0": (0, 0), "2-256": (2, 256)}, 257), ([1], []))


# ---- The cases that run Gappa.

def case_the_fixture_proofs_hold():
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree")
        for which, arguments in [("cos", ["cos"]), ("atan", ["atan", "0"]),
                                 ("atan", ["atan", "1-256"])]:
            out = expect_passes(" ".join(arguments), tree.run(*arguments, "--gappa", gappa))
            expect_in(" ".join(arguments), f"({BOUNDS[which][2].hex()})", out)


def case_a_false_bound_fails():
    with tempfile.TemporaryDirectory() as work:
        for which, (constant, value, _) in BOUNDS.items():
            tree = Tree(work, which)
            tree.edit(CODE, f"{constant} = {value};", f"{constant} = 0x1p-54;")
            expect_fails(f"the {which} proof with {constant} = 2^-54",
                         tree.proof(which, "--gappa", gappa), "Gappa could not prove")


def case_a_hint_that_is_not_an_identity_fails():
    # The hint makes Gappa take the error for 0: it warns, then "proves" a
    # bound that is false.
    with tempfile.TemporaryDirectory() as work:
        tree = Tree(work, "tree")
        tree.edit(CODE, "cos_error_bound = 0x1p-53;", "cos_error_bound = 0x1p-60;")
        script = f"{run_proofs.SCRIPTS}/cos_estimate.g"
        tree.write(script, tree.read(script) + "x - x_in -> 0 * x_in;\n")
        text = expect_passes("cos --print", tree.proof("cos", "--print"))
        alone = subprocess.run([gappa], input=text, capture_output=True, text=True,
                               timeout=RUN_LIMIT_S)
        expect("Gappa's own status on the false bound with the hint", alone.returncode, 0)
        expect_in("Gappa's warning", "Difference:", alone.stdout + alone.stderr)
        expect_fails("the cos proof with the hint", tree.proof("cos", "--gappa", gappa),
                     "Difference:")


WITHOUT_GAPPA = [case_the_fixture_tree_matches_its_proofs,
                 case_each_proof_reads_its_own_constant,
                 case_the_atan_groups_are_given_their_own_table_entries,
                 case_each_atan_group_is_given_every_q_the_code_takes_to_it,
                 case_a_proof_fails_unless_gappa_proves_it,
                 case_a_stale_digest_fails_whichever_of_its_scripts_digests_it_is,
                 case_a_script_that_records_no_digest_fails,
                 case_a_table_point_left_out_fails]
WITH_GAPPA = [case_the_fixture_proofs_hold,
              case_a_false_bound_fails,
              case_a_hint_that_is_not_an_identity_fails]


def main():
    global gappa
    cases = WITHOUT_GAPPA
    if sys.argv[1:2] == ["--gappa"]:
        gappa = sys.argv[2] if len(sys.argv) > 2 else ""
        if not gappa or gappa.endswith("NOTFOUND"):
            print("skipped: Gappa not found (Debian package gappa)")
            return 77
        cases = WITH_GAPPA
    return run_checks([(case.__name__[len("case_"):].replace("_", " "), case)
                       for case in cases], Failure)


if __name__ == "__main__":
    sys.exit(main())
