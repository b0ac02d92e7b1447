#!/usr/bin/env python3
"""Runs the Gappa proofs of the fast estimates' error bounds.

    run_proofs.py SOURCE_DIR digests
    run_proofs.py SOURCE_DIR cos [--gappa PATH] [--measure]
    run_proofs.py SOURCE_DIR atan GROUP [--gappa PATH] [--measure]

Each proof script holds a digest of the functions it models. `digests`
fails when a function's code (its comments and spacing aside) no longer
matches, and so does every proof before Gappa runs: a change to a fast path
needs its proof changed with it. The bound a proof establishes is read from
src/geodesy/correctly_rounded.cpp, so a bound made tighter than Gappa can
prove fails. --measure asks Gappa for the tightest bound it finds instead.
"""

import hashlib
import pathlib
import re
import subprocess
import sys
import time

PROOFS = pathlib.Path(__file__).resolve().parent
SCRIPTS = {"cos": "cos_estimate.g", "atan": "atan_estimate.g"}

# The table points of atan proved together, as (first j, last j): j = 0 is
# atan q = q itself, proved binade by binade; the rest in one piece.
ATAN_GROUPS = {"0": (0, 0), "1-256": (1, 256)}


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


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
    sources = ["src/geodesy/correctly_rounded.cpp", "src/geodesy/double_double.h"]
    for path in sources:
        text = (source_dir / path).read_text()
        if re.search(definition(name), text, re.M):
            return hashlib.sha256(function_body(text, name).encode()).hexdigest()[:16]
    fail(f"No function {name} in {', '.join(sources)}.")


def check_digests(source_dir, script):
    """Fails unless every digest recorded in the script matches the code."""
    text = (PROOFS / script).read_text()
    recorded = re.findall(r"^# code digest: (\w+) (\S+)$", text, re.M)
    if not recorded:
        fail(f"{script} records no digest of the code it proves.")
    stale = [(name, old, digest(source_dir, name)) for name, old in recorded]
    stale = [s for s in stale if s[1] != s[2]]
    for name, old, new in stale:
        print(f"{script}: {name} has changed since its proof was written (digest {old}, "
              f"now {new}). Bring the proof in line with the code, then record the new "
              f"digest.", file=sys.stderr)
    return not stale


def bound(source_dir, name):
    text = (source_dir / "src/geodesy/correctly_rounded.cpp").read_text()
    match = re.search(r"constexpr double " + name + r" = ([^;]+);", text)
    if not match:
        fail(f"No constant {name} in src/geodesy/correctly_rounded.cpp.")
    value = match.group(1).strip()
    return float.fromhex(value) if "0x" in value else float(value)


def half_pi(source_dir):
    """pi/2 as the pair of doubles the code holds."""
    text = (source_dir / "src/geodesy/correctly_rounded.cpp").read_text()
    match = re.search(r"constexpr Sum half_pi\{(\S+), (\S+)\};", text)
    if not match:
        fail("No constant half_pi in src/geodesy/correctly_rounded.cpp.")
    return match.group(1), match.group(2)


def atan_table(source_dir):
    text = (source_dir / "src/geodesy/correctly_rounded_tables.h").read_text()
    body = text[text.index("atan_table[257] = {"):]
    body = body[:body.index("};")]
    pairs = re.findall(r"\{(-?0x[0-9a-fp.+-]+), (-?0x[0-9a-fp.+-]+)\}", body)
    return [(float.fromhex(hi), float.fromhex(lo)) for hi, lo in pairs]


def atan_group(source_dir, group):
    if group not in ATAN_GROUPS:
        fail(f"No group {group}: the groups are {', '.join(ATAN_GROUPS)}.")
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


def main():
    arguments = sys.argv[1:]
    gappa = "gappa"
    if "--gappa" in arguments:
        index = arguments.index("--gappa")
        gappa = arguments[index + 1]
        del arguments[index:index + 2]
    measure = "--measure" in arguments
    if measure:
        arguments.remove("--measure")
    if len(arguments) < 2:
        fail(__doc__)
    source_dir = pathlib.Path(arguments[0])
    which = arguments[1]

    if which == "digests":
        results = [check_digests(source_dir, script) for script in SCRIPTS.values()]
        sys.exit(0 if all(results) else 1)
    if which not in SCRIPTS:
        fail(__doc__)
    script = SCRIPTS[which]
    if not check_digests(source_dir, script):
        sys.exit(1)

    if not gappa or gappa.endswith("NOTFOUND"):
        print("Gappa not found (Debian package gappa): the proof is skipped.")
        sys.exit(77)

    text = (PROOFS / script).read_text()
    if which == "cos":
        # |true - (hi + lo)| <= cos_error_bound, as the rounding test uses it.
        goal_bound = bound(source_dir, "cos_error_bound")
        values = {}
        name = "cos"
    else:
        # The code allows magnitude * bound, magnitude being the result's hi.
        # With |hi + lo| <= (1 + 2^-53) |hi| (hi is the nearest double), a
        # relative error r against the true value gives an error below
        # r (1 + 2^-53) / (1 - r) |hi|, which r = bound (1 - 2^-49) keeps
        # below bound |hi| (with room for the rounding of the product).
        goal_bound = bound(source_dir, "atan2_relative_error_bound") * (1 - 2.0**-49)
        group = arguments[2] if len(arguments) > 2 else fail(__doc__)
        values = atan_group(source_dir, group)
        name = f"atan, table points {group}"
    values["BOUND"] = goal_bound.hex()
    for key, value in values.items():
        text = text.replace(f"@{key}@", value)
    if measure:
        text = re.sub(r"\|([^|]+)\| <= " + re.escape(goal_bound.hex()), r"\1 in ?", text)
    leftover = re.findall(r"@[A-Z_]+@", text)
    if leftover:
        fail(f"{script}: nothing to put in place of {', '.join(sorted(set(leftover)))}.")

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


if __name__ == "__main__":
    main()
