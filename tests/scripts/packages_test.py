#!/usr/bin/env python3
"""Checks scripts/lib/packages.sh, which reads scripts/packages and installs
what is missing, against stand-ins for dpkg-query, apt-get and sudo.

Each case copies the library beside a package list of its own into a
scratch tree and calls install_missing there with PATH holding only the
stand-ins and the few tools the library uses, so nothing is installed and
no real package database is read.

Usage: packages_test.py REPOSITORY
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

RUN_LIMIT_S = 30

PACKAGE_LIST = """\
# a comment, then a blank line

run   g++        c++
run   libfoo-dev          # a comment after a package
run   foo-bin    foo-command-on-path
check tool-a     no-such-command-anywhere
check libfoo-dev
cross libfoo-dev:arm64
cross libfoo-dev:amd64
other never-wanted
"""

# dpkg-query -W -f='${Status} ${Architecture}\n' PACKAGE: a line for each
# architecture $INSTALLED names it with (amd64 when it names none); only the
# one asked for when PACKAGE names one.
DPKG_QUERY = """#!/bin/sh
for wanted; do :; done
found=
for package in $INSTALLED; do
  architecture=amd64
  case $package in *:*) architecture=${package#*:} ;; esac
  [ "${package%%:*}" = "${wanted%%:*}" ] || continue
  case $wanted in *:*) [ "$architecture" = "${wanted#*:}" ] || continue ;; esac
  printf 'install ok installed %s\\n' "$architecture"
  found=1
done
[ -n "$found" ] && exit 0
echo "dpkg-query: no packages found matching $wanted" >&2
exit 1
"""
# Records each call: its arguments, DEBIAN_FRONTEND and what its input is.
APT_GET = """#!/bin/sh
echo "apt-get $* | frontend=$DEBIAN_FRONTEND | stdin=$(readlink /proc/$$/fd/0)" >> "$CALLS"
exit ${APT_STATUS:-0}
"""
# dpkg of an amd64 machine that knows the foreign architectures in $FOREIGN;
# records each --add-architecture.
DPKG = """#!/bin/sh
case "$1" in
  --print-architecture) echo amd64 ;;
  --print-foreign-architectures) for arch in $FOREIGN; do echo "$arch"; done ;;
  *) echo "dpkg $*" >> "$CALLS" ;;
esac
"""
SUDO = """#!/bin/sh
echo "sudo" >> "$CALLS"
exec "$@"
"""
TOOLS = ("bash", "env", "dirname", "mktemp", "rm", "tail", "awk", "cat", "readlink", "grep")


class Failure(Exception):
    pass


def make_tree(work, repository, debian):
    scripts = os.path.join(work, "scripts")
    os.makedirs(os.path.join(scripts, "lib"))
    shutil.copy(os.path.join(repository, "scripts/lib/packages.sh"), os.path.join(scripts, "lib"))
    with open(os.path.join(scripts, "packages"), "w") as listing:
        listing.write(PACKAGE_LIST)
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    for tool in TOOLS:
        os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
    stand_ins = {"foo-command-on-path": "#!/bin/sh\n", "sudo": SUDO}
    if debian:
        stand_ins.update({"dpkg-query": DPKG_QUERY, "apt-get": APT_GET, "dpkg": DPKG})
    for name, text in stand_ins.items():
        path = os.path.join(bin_dir, name)
        with open(path, "w") as script:
            script.write(text)
        os.chmod(path, 0o755)
    return bin_dir


def install_missing(groups, debian=True, installed="", apt_status=0, skip=False, foreign=""):
    """Runs install_missing in a scratch tree; gives its status, its error
    output and the apt-get calls, each led by "sudo" when it went through
    sudo."""
    repository = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        bin_dir = make_tree(work, repository, debian)
        calls = os.path.join(work, "calls")
        env = {"PATH": bin_dir, "INSTALLED": installed, "CALLS": calls,
               "APT_STATUS": str(apt_status), "TMPDIR": work, "FOREIGN": foreign}
        if skip:
            env["KORVALE_SKIP_INSTALL"] = "1"
        script = 'source scripts/lib/packages.sh && install_missing "$@"'
        done = subprocess.run([os.path.join(bin_dir, "bash"), "-euc", script, "bash", *groups],
                              cwd=work, env=env, input=b"", capture_output=True,
                              timeout=RUN_LIMIT_S)
        made = open(calls).read().splitlines() if os.path.exists(calls) else []
    return done.returncode, done.stderr.decode(), made


def apt_calls(packages, added_architectures=()):
    sudo = ["sudo"] if os.geteuid() != 0 else []
    tail = " | frontend=noninteractive | stdin=/dev/null"
    additions = [call for arch in added_architectures
                 for call in sudo + [f"dpkg --add-architecture {arch}"]]
    return (additions + sudo + ["apt-get update -q" + tail] + sudo +
            ["apt-get install -y -q --no-install-recommends -o DPkg::Lock::Timeout=600 "
             + " ".join(packages) + tail])


def expect(what, found, wanted):
    if found != wanted:
        raise Failure(f"{what}: expected {wanted!r}, found {found!r}")


def case_installs_what_dpkg_lacks():
    status, errors, calls = install_missing(["run"], installed="libfoo-dev")
    expect("status", status, 0)
    # foo-bin is left out: its command is on PATH.
    expect("calls", calls, apt_calls(["g++"]))


def case_groups_join_without_repeats():
    status, _, calls = install_missing(["run", "check"])
    expect("status", status, 0)
    expect("calls", calls, apt_calls(["g++", "libfoo-dev", "tool-a"]))


def case_nothing_missing_calls_no_apt():
    status, errors, calls = install_missing(["run", "check"],
                                            installed="g++ libfoo-dev tool-a")
    expect("status", status, 0)
    expect("calls", calls, [])
    expect("error output", errors, "")


def case_another_architecture_is_added_to_dpkg_first():
    # libfoo-dev:amd64 is the machine's own architecture: nothing to add.
    for foreign, added in (("", ["arm64"]), ("i386 arm64", [])):
        status, _, calls = install_missing(["cross"], foreign=foreign)
        expect("status", status, 0)
        expect(f"calls with foreign architectures {foreign!r}", calls,
               apt_calls(["libfoo-dev:arm64", "libfoo-dev:amd64"], added))


def case_installed_for_another_architecture_only_is_missing():
    for installed, groups, wanted, added in (
            # Installed for both: dpkg-query lists it twice.
            ("libfoo-dev libfoo-dev:arm64 g++", ["run"], None, ()),
            ("libfoo-dev:arm64 g++", ["run"], ["libfoo-dev"], ()),
            ("libfoo-dev", ["cross"], ["libfoo-dev:arm64"], ["arm64"])):
        status, _, calls = install_missing(groups, installed=installed)
        expect("status", status, 0)
        expect(f"calls with {installed!r} installed", calls,
               apt_calls(wanted, added) if wanted else [])


def case_failed_apt_fails():
    status, errors, _ = install_missing(["run"], apt_status=100)
    if status == 0 or "apt-get failed (status 100)" not in errors:
        raise Failure(f"status {status}, error output {errors!r}")


def case_elsewhere_names_the_packages_and_fails():
    status, errors, calls = install_missing(["run"], debian=False)
    if status == 0 or "g++ libfoo-dev" not in errors or "KORVALE_SKIP_INSTALL=1" not in errors:
        raise Failure(f"status {status}, error output {errors!r}")
    expect("calls", calls, [])


def case_skip_does_nothing():
    for debian in (True, False):
        status, errors, calls = install_missing(["run", "check"], debian=debian, skip=True)
        expect("status", status, 0)
        expect("error output", errors, "")
        expect("calls", calls, [])


def main():
    cases = [(name[len("case_"):], case) for name, case in list(globals().items())
             if name.startswith("case_")]
    return run_checks(cases, Failure)

if __name__ == "__main__":
    sys.exit(main())
