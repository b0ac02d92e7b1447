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
changed with it; the proofs must cover every point of the code's tables; and
each group of atan table points is proved for every q the code takes to it,
from the lowest to the highest, as the code's grouping (modelled here) says.
The bound a proof establishes is the constant of correctly_rounded.cpp that
PROOFS names, so a bound made tighter than Gappa can prove fails. --measure
asks Gappa for the tightest bound it finds instead; --print writes the script
Gappa would be given. `groups` lists the groups of atan table points, each
proved by a test of its own.
"""

import hashlib
import math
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

# The quotients q = a/b that reach estimate_atan: at least 2^-61 (a smaller
# one takes another path) and at most 1 (a <= b).
ATAN_Q_MIN, ATAN_Q_MAX = 2.0**-61, 1.0

# estimate_atan takes q to table point j = nearest_integer(q * scale), the
# scale read from its code. The runner models nearest_integer to find the q
# of each group, and records the digest of the code it models, as the
# scripts do.
GROUPING = "nearest_integer"
GROUPING_DIGEST = "c32b48433e1ca251"


def nearest_integer(scaled):
    """The code's nearest_integer: a half rounds up."""
    below = int(scaled)
    return below + 1 if scaled - below >= 0.5 else below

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
        scale = atan_scale(source_dir)
        lowest, highest = (nearest_integer(q * scale) for q in (ATAN_Q_MIN, ATAN_Q_MAX))
        if (lowest, highest) != (0, size - 1):
            messages.append(f"estimate_atan takes q = {ATAN_Q_MIN.hex()} to {ATAN_Q_MAX.hex()} "
                            f"to table points j = {lowest} to {highest}, but atan_table[{size}] "
                            f"holds j = 0 to {size - 1}.")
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


def atan_scale(source_dir):
    """The scale of q whose nearest integer is the table point, as
    estimate_atan writes it."""
    body = function_body(read(source_dir, CODE), "estimate_atan")
    match = re.search(GROUPING + r"\(q \* ([0-9.]+)\)", body)
    if not match:
        fail(f"estimate_atan in {CODE} takes its table point otherwise than as "
             f"{GROUPING}(q * scale): the atan proofs' groups of q are unknown.")
    return float(match.group(1))


def group_q_range(scale, first, last):
    """The lowest and the highest q that the code takes to table points
    first to last: from half a step below the first point, a half rounding
    up, to the last double below half a step above the last."""
    low = ATAN_Q_MIN if first == 0 else (first - 0.5) / scale
    high = min(ATAN_Q_MAX, math.nextafter((last + 0.5) / scale, 0.0))
    return low, high


def q_range_errors(scale, first, last, low, high):
    """Why [low, high] is not the range of the q that the code takes to
    table points first to last: an end beyond the path or taken to another
    point, or a q next to an end that is outside the range but taken to a
    point of the group."""
    def point(q):
        return nearest_integer(q * scale)

    def outside(end, q):
        if not ATAN_Q_MIN <= q <= ATAN_Q_MAX:
            return (f"it {end} at q = {q.hex()}, beyond the q of the path, "
                    f"{ATAN_Q_MIN.hex()} to {ATAN_Q_MAX.hex()}")
        if not first <= point(q) <= last:
            return f"it {end} at q = {q.hex()}, which the code takes to j = {point(q)}"
        return None

    def left_out(end, q, next_q):
        if ATAN_Q_MIN <= next_q <= ATAN_Q_MAX and first <= point(next_q) <= last:
            return (f"it {end} at q = {q.hex()}, and leaves out q = {next_q.hex()}, which the "
                    f"code takes to j = {point(next_q)}")
        return None

    errors = [outside("begins", low) or left_out("begins", low, math.nextafter(low, 0.0)),
              outside("ends", high) or left_out("ends", high, math.nextafter(high, math.inf))]
    return [error for error in errors if error]


def atan_q_ranges_left_out(source_dir, groups):
    """A message for each group of `groups` whose proof is not given the q
    that the code takes to its points, and one when the code's grouping has
    changed since the runner's model of it was written."""
    new = digest(source_dir, GROUPING)
    if new != GROUPING_DIGEST:
        return [f"run_proofs.py: {GROUPING} has changed since the runner's model of it was "
                f"written (digest {GROUPING_DIGEST}, now {new}). Bring nearest_integer of "
                f"run_proofs.py in line with the code, then record the new digest in "
                f"GROUPING_DIGEST."]
    scale = atan_scale(source_dir)
    messages = []
    for group, (first, last) in groups.items():
        values = atan_group_values(source_dir, first, last)
        low, high = values["Q_LOW"], values["Q_HIGH"]
        messages += [f"The atan proof of table points {group} is not given every q the code "
                     f"takes to them: {error}." for error in
                     q_range_errors(scale, first, last, low, high)]
    return messages


def mismatches(source_dir, which):
    """How proof `which` no longer describes the code."""
    problems = (stale_digests(source_dir, PROOFS[which].script)
                + uncovered_table_points(source_dir, which))
    if which == "atan":
        problems += atan_q_ranges_left_out(source_dir, ATAN_GROUPS)
    return problems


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


def atan_group_values(source_dir, first, last):
    """The numbers that the proof of table points first to last assumes:
    its table points, the q the code takes to them, and their entries."""
    entries = atan_table(source_dir)[first:last + 1]
    scale = atan_scale(source_dir)
    q_low, q_high = group_q_range(scale, first, last)
    return {
        "C_LOW": first / scale,
        "C_HIGH": last / scale,
        "Q_LOW": q_low,
        "Q_HIGH": q_high,
        "A_HI_LOW": min(hi for hi, _ in entries),
        "A_HI_HIGH": max(hi for hi, _ in entries),
        "A_LO_MAX": max(abs(lo) for _, lo in entries),
        # atan 0 = 0 is exact.
        "TABLE_ERROR": 0.0 if last == 0 else 2.0**-108,
    }


def atan_group(source_dir, group):
    first, last = ATAN_GROUPS[group]
    text = {key: value.hex()
            for key, value in atan_group_values(source_dir, first, last).items()}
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
