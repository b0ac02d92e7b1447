#!/usr/bin/env python3
"""Runs the Gappa proofs of the fast estimates' error bounds.

    run_proofs.py SOURCE_DIR match
    run_proofs.py SOURCE_DIR groups
    run_proofs.py SOURCE_DIR cos [--gappa PATH] [--measure | --print]
    run_proofs.py SOURCE_DIR atan GROUP [--gappa PATH] [--measure | --print]

Everything is read from SOURCE_DIR: the scripts from tests/proofs, the code
and its tables from src/geodesy. `match` fails when the proofs no longer
describe the code, and so does every proof before Gappa runs: each script
holds a digest of the functions it models, which must match their code (its
comments and spacing aside), so a change to a fast path needs its proof
changed with it; and the proofs must cover every point of the code's tables.
The bound a proof establishes is the constant of correctly_rounded.cpp that
PROOFS names, so a bound made tighter than Gappa can prove fails. --measure
asks Gappa for the tightest bound it finds instead; --print writes the script
Gappa would be given. `groups` lists the groups of atan table points, each
proved by a test of its own.
"""

import hashlib
import pathlib
import re
import subprocess
import sys
import time
from dataclasses import dataclass

SCRIPTS = "tests/proofs"
CODE = "src/geodesy/correctly_rounded.cpp"
TABLES = "src/geodesy/correctly_rounded_tables.h"
DIGESTED = [CODE, "src/geodesy/double_double.h"]


@dataclass(frozen=True)
class Proof:
    script: str
    bound: str  # the constant of CODE whose value the script proves
    margin: float  # what the script proves is the constant times this


PROOFS = {
    # |true - (hi + lo)| <= cos_error_bound, as the rounding test uses it.
    "cos": Proof("cos_estimate.g", "cos_error_bound", 1.0),
    # The code allows magnitude * bound, magnitude being the result's hi.
    # With |hi + lo| <= (1 + 2^-53) |hi| (hi is the nearest double), a
    # relative error r against the true value gives an error below
    # r (1 + 2^-53) / (1 - r) |hi|, which r = bound (1 - 2^-49) keeps
    # below bound |hi| (with room for the rounding of the product).
    "atan": Proof("atan_estimate.g", "atan2_relative_error_bound", 1 - 2.0**-49),
}

# The table points of atan proved together, as (first j, last j): j = 0 is
# atan q = q itself, proved binade by binade; the rest in one piece. Together
# they must cover atan_table exactly.
ATAN_GROUPS = {"0": (0, 0), "1-256": (1, 256)}

# What the cos script assumes of every entry of cos_sin_table, cos and sin
# alike: |hi| <= TABLE_HI_MAX and |lo| <= TABLE_LO_MAX.
COS_TABLE_LIMITS = {"TABLE_HI_MAX": 1.0, "TABLE_LO_MAX": 2.0**-54}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read(source_dir, path):
    return (source_dir / path).read_text()


def definition(name):
    """A line that opens the definition of function `name`."""
    return r"^(?:inline )?[\w:<>]+ " + name + r"\([^)]*\) \{\n"


def function_body(text, name):
    """The text of function `name`, from its signature to the closing brace
    at the start of a line, without comments and with spacing collapsed."""
    match = re.search(definition(name) + r".*?^\}\n", text, re.M | re.S)
    if not match:
        fail(f"No function {name} found: the proofs model a function that is gone.")
    code = re.sub(r"//[^\n]*", "", match.group(0))
    return " ".join(code.split())


def digest(source_dir, name):
    for path in DIGESTED:
        text = read(source_dir, path)
        if re.search(definition(name), text, re.M):
            return hashlib.sha256(function_body(text, name).encode()).hexdigest()[:16]
    fail(f"No function {name} in {', '.join(DIGESTED)}.")


def stale_digests(source_dir, script):
    """A message for each digest recorded in the script that no longer
    matches the code."""
    text = read(source_dir, f"{SCRIPTS}/{script}")
    recorded = re.findall(r"^# code digest: (\w+) (\S+)$", text, re.M)
    if not recorded:
        return [f"{script} records no digest of the code it proves."]
    return [f"{script}: {name} has changed since its proof was written (digest {old}, now "
            f"{new}). Bring the proof in line with the code, then record the new digest."
            for name, old in recorded
            for new in [digest(source_dir, name)] if new != old]


def table(source_dir, name, entry):
    """The entries of table `name` of TABLES, each the tuple of doubles that
    `entry` (a pattern with a group for each) finds, and the size the table
    declares. Fails unless every entry declared is read."""
    text = read(source_dir, TABLES)
    match = re.search(r"\b" + name + r"\[(\d+)\] = \{\n(.*?)\n\};", text, re.S)
    if not match:
        fail(f"No table {name} in {TABLES}.")
    size = int(match.group(1))
    entries = [tuple(float.fromhex(x) for x in found)
               for found in re.findall(entry, match.group(2))]
    if len(entries) != size:
        fail(f"{TABLES}: {name}[{size}] holds {len(entries)} entries that the proofs can read.")
    return entries


HEX = r"(-?0x[0-9a-fp.+-]+)"
PAIR = r"\{" + HEX + r", " + HEX + r"\}"


def atan_table(source_dir):
    return table(source_dir, "atan_table", PAIR)


def cos_sin_table(source_dir):
    return table(source_dir, "cos_sin_table", r"\{" + PAIR + r",\s*" + PAIR + r"\}")


def points_left_out(groups, size):
    """The table points 0 to size - 1 that no group covers, and the points
    the groups cover beyond the table."""
    covered = {j for first, last in groups.values() for j in range(first, last + 1)}
    return sorted(set(range(size)) - covered), sorted(covered - set(range(size)))


def uncovered_table_points(source_dir, which):
    """A message for each way proof `which` leaves out a point of its table."""
    if which == "atan":
        size = len(atan_table(source_dir))
        missing, beyond = points_left_out(ATAN_GROUPS, size)
        messages = []
        if missing:
            messages.append(f"The atan proofs leave out table points j = {missing} of "
                            f"atan_table[{size}]: ATAN_GROUPS must cover them all.")
        if beyond:
            messages.append(f"ATAN_GROUPS names table points j = {beyond}, beyond "
                            f"atan_table[{size}].")
        return messages
    hi_max, lo_max = COS_TABLE_LIMITS["TABLE_HI_MAX"], COS_TABLE_LIMITS["TABLE_LO_MAX"]
    outside = [j for j, (c_hi, c_lo, s_hi, s_lo) in enumerate(cos_sin_table(source_dir))
               if max(abs(c_hi), abs(s_hi)) > hi_max or max(abs(c_lo), abs(s_lo)) > lo_max]
    if outside:
        return [f"cos_sin_table[j] for j = {outside} lies outside what the cos proof "
                f"assumes of every entry: |hi| <= {hi_max.hex()}, |lo| <= {lo_max.hex()}."]
    return []


def mismatches(source_dir, which):
    """How proof `which` no longer describes the code."""
    return (stale_digests(source_dir, PROOFS[which].script)
            + uncovered_table_points(source_dir, which))


def bound(source_dir, name):
    match = re.search(r"^constexpr double " + name + r" = ([^;]+);", read(source_dir, CODE),
                      re.M)
    if not match:
        fail(f"No constant {name} in {CODE}.")
    value = match.group(1).strip()
    return float.fromhex(value) if "0x" in value else float(value)


def half_pi(source_dir):
    """pi/2 as the pair of doubles the code holds."""
    match = re.search(r"constexpr Sum half_pi\{(\S+), (\S+)\};", read(source_dir, CODE))
    if not match:
        fail(f"No constant half_pi in {CODE}.")
    return match.group(1), match.group(2)


def atan_group(source_dir, group):
    first, last = ATAN_GROUPS[group]
    entries = atan_table(source_dir)[first:last + 1]
    c_low, c_high = first / 256, last / 256
    values = {
        "C_LOW": c_low,
        "C_HIGH": c_high,
        # q = a/b is at least 2^-61 on this path, at most 1, and j is the
        # integer nearest 256 q.
        "Q_LOW": max(2.0**-61, c_low - 1 / 512),
        "Q_HIGH": min(1.0, c_high + 1 / 512),
        "A_HI_LOW": min(hi for hi, _ in entries),
        "A_HI_HIGH": max(hi for hi, _ in entries),
        "A_LO_MAX": max(abs(lo) for _, lo in entries),
        # atan 0 = 0 is exact.
        "TABLE_ERROR": 0.0 if last == 0 else 2.0**-108,
    }
    text = {key: value.hex() for key, value in values.items()}
    cuts = ""
    if first == 0:
        # atan q = q (1 - q^2/3 ...): the error scales with q, and Gappa
        # bounds a relative error only on a piece where q varies little.
        points = [2.0**k for k in (-45, -30, -22, -17, -14, -13)]
        points += [2.0**k * (1 + i / 4) for k in range(-12, -9) for i in range(4)]
        cuts = "$ q_in in (" + ", ".join(p.hex() for p in points) + ");"
    text["CUTS"] = cuts
    text["HALF_PI_HI"], text["HALF_PI_LO"] = half_pi(source_dir)
    return text


def gappa_input(source_dir, which, group, measure):
    """The script Gappa is given for proof `which`, and the bound it proves."""
    proof = PROOFS[which]
    goal_bound = bound(source_dir, proof.bound) * proof.margin
    if which == "atan":
        values = atan_group(source_dir, group)
    else:
        values = {key: value.hex() for key, value in COS_TABLE_LIMITS.items()}
    values["BOUND"] = goal_bound.hex()
    text = read(source_dir, f"{SCRIPTS}/{proof.script}")
    for key, value in values.items():
        text = text.replace(f"@{key}@", value)
    if measure:
        text = re.sub(r"\|([^|]+)\| <= " + re.escape(goal_bound.hex()), r"\1 in ?", text)
    leftover = re.findall(r"@[A-Z_]+@", text)
    if leftover:
        fail(f"{proof.script}: nothing to put in place of {', '.join(sorted(set(leftover)))}.")
    return text, goal_bound


def run_gappa(gappa, text, name, goal_bound, measure):
    start = time.monotonic()
    run = subprocess.run([gappa], input=text, capture_output=True, text=True)
    seconds = time.monotonic() - start
    output = run.stdout + run.stderr
    # Gappa uses a hint that is not an identity after a warning only, and
    # says "Difference:": that would be a hole in the proof.
    if run.returncode != 0 or "Difference:" in output or "Error" in output:
        fail(f"{output}\nGappa could not prove the bound of {name} ({goal_bound.hex()}).")
    if measure:
        print(output.strip())
        print(f"Gappa measured the error bound of {name} in {seconds:.1f} s.")
    else:
        print(f"Gappa proved the error bound of {name} ({goal_bound.hex()}) in {seconds:.1f} s.")


def main():
    arguments = sys.argv[1:]
    gappa = "gappa"
    if "--gappa" in arguments:
        index = arguments.index("--gappa")
        gappa = arguments[index + 1]
        del arguments[index:index + 2]
    measure = "--measure" in arguments
    show = "--print" in arguments
    arguments = [a for a in arguments if a not in ("--measure", "--print")]
    if len(arguments) < 2:
        fail(__doc__)
    source_dir = pathlib.Path(arguments[0])
    which = arguments[1]

    if which == "groups":
        print(";".join(ATAN_GROUPS))
        return
    if which == "match":
        problems = [p for proof in PROOFS for p in mismatches(source_dir, proof)]
    elif which in PROOFS:
        problems = mismatches(source_dir, which)
    else:
        fail(__doc__)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        sys.exit(1)
    if which == "match":
        return

    group = None
    name = "cos"
    if which == "atan":
        group = arguments[2] if len(arguments) > 2 else fail(__doc__)
        if group not in ATAN_GROUPS:
            fail(f"No group {group}: the groups are {', '.join(ATAN_GROUPS)}.")
        name = f"atan, table points {group}"
    text, goal_bound = gappa_input(source_dir, which, group, measure)
    if show:
        sys.stdout.write(text)
        return
    if not gappa or gappa.endswith("NOTFOUND"):
        print("Gappa not found (Debian package gappa): the proof is skipped.")
        sys.exit(77)
    run_gappa(gappa, text, name, goal_bound, measure)


if __name__ == "__main__":
    main()
