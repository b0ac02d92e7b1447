#!/usr/bin/env python3
"""Checks scripts/lib/packages.sh, which reads scripts/packages and installs
what is missing, against stand-ins for dpkg-query, apt-get and sudo.

Each case copies the library beside a package list of its own into a
scratch tree and calls install_missing there with PATH holding only the
stand-ins and the few tools the library uses, so nothing is installed and
no real package database is read. The cases about who installs run as root
and as a user who is not root, whichever this test runs as: root becomes
nobody through setpriv, any other user becomes root of a user namespace.

Usage: packages_test.py REPOSITORY
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                os.pardir, "support"))
from checks import run_checks

RUN_LIMIT_S = 30

# The last line has no line end, as an editor may leave it.
PACKAGE_LIST = """\
# a comment, then a blank line

run   g++        c++
run   libfoo-dev          # a comment after a package
run   foo-bin    foo-command-on-path
other never-wanted
cross libfoo-dev:arm64
cross libfoo-dev:amd64
check libfoo-dev
check tool-a     no-such-command-anywhere"""

# dpkg-query -W -f='${Status} ${Architecture}\n' PACKAGE: a line for each
# architecture $INSTALLED names it with (amd64 when it names none); only the
# one asked for when PACKAGE names one. Removed with its configuration files
# left (amd64) when named in $REMOVED.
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
for package in $REMOVED; do
  if [ "$package" = "$wanted" ]; then printf 'deinstall ok config-files amd64\\n'; exit 0; fi
done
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
# Passes on only what the stand-ins need, as sudo resets the environment.
SUDO = """#!/bin/sh
echo "sudo" >> "$CALLS"
exec env -i PATH="$PATH" CALLS="$CALLS" APT_STATUS="$APT_STATUS" "$@"
"""
TOOLS = ("bash", "env", "dirname", "mktemp", "rm", "tail", "awk", "cat", "readlink", "grep")


ROOT, OTHER_USER = "root", "a user who is not root"


class Failure(Exception):
    pass


def user_namespaces_work():
    return subprocess.run(["unshare", "--map-root-user", "true"],
                          capture_output=True).returncode == 0


def run_as(user):
    """The command that runs what follows it as `user`, ROOT or OTHER_USER;
    None when this machine cannot switch to that user."""
    root = os.geteuid() == 0
    if user == ROOT and not root:
        return [shutil.which("unshare"), "--map-root-user"] if user_namespaces_work() else None
    if user == OTHER_USER and root:
        nobody = pwd.getpwnam("nobody")
        return [shutil.which("setpriv"), f"--reuid={nobody.pw_uid}",
                f"--regid={nobody.pw_gid}", "--clear-groups"]
    return []


def make_tree(work, repository, debian, sudo):
    scripts = os.path.join(work, "scripts")
    os.makedirs(os.path.join(scripts, "lib"))
    shutil.copy(os.path.join(repository, "scripts/lib/packages.sh"), os.path.join(scripts, "lib"))
    with open(os.path.join(scripts, "packages"), "w") as listing:
        listing.write(PACKAGE_LIST)
    bin_dir = os.path.join(work, "bin")
    os.makedirs(bin_dir)
    for tool in TOOLS:
        os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
    stand_ins = {"foo-command-on-path": "#!/bin/sh\n"}
    if sudo:
        stand_ins["sudo"] = SUDO
    if debian:
        stand_ins.update({"dpkg-query": DPKG_QUERY, "apt-get": APT_GET, "dpkg": DPKG})
    for name, text in stand_ins.items():
        path = os.path.join(bin_dir, name)
        with open(path, "w") as script:
            script.write(text)
        os.chmod(path, 0o755)
    return bin_dir


def install_missing(groups, debian=True, installed="", removed="", apt_status=0, skip=False,
                    sudo=True, user=None, foreign=""):
    """Runs install_missing in a scratch tree, as `user` (None: as this test
    runs); gives its status, its error output and the apt-get calls, each led
    by "sudo" when it went through sudo."""
    repository = sys.argv[1]
    switch = run_as(user) if user else []
    with tempfile.TemporaryDirectory() as work:
        os.chmod(work, 0o777)  # for a user other than the test's own
        bin_dir = make_tree(work, repository, debian, sudo)
        calls = os.path.join(work, "calls")
        env = {"PATH": bin_dir, "INSTALLED": installed, "REMOVED": removed, "CALLS": calls,
               "APT_STATUS": str(apt_status), "TMPDIR": work, "FOREIGN": foreign}
        if skip:
            env["KORVALE_SKIP_INSTALL"] = "1"
        script = 'source scripts/lib/packages.sh && install_missing "$@"'
        done = subprocess.run([*switch, os.path.join(bin_dir, "bash"), "-euc", script, "bash",
                               *groups],
                              cwd=work, env=env, input=b"", capture_output=True,
                              timeout=RUN_LIMIT_S)
        made = open(calls).read().splitlines() if os.path.exists(calls) else []
    return done.returncode, done.stderr.decode(), made


def apt_calls(packages, through_sudo=None, added_architectures=()):
    """The apt-get calls that install `packages`, through sudo when not root
    (by default: when this test does not run as root), after the dpkg calls
    that add `added_architectures`."""
    if through_sudo is None:
        through_sudo = os.geteuid() != 0
    sudo = ["sudo"] if through_sudo else []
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


def case_removed_with_its_configuration_left_counts_as_missing():
    status, _, calls = install_missing(["run"], installed="libfoo-dev", removed="g++")
    expect("status", status, 0)
    expect("calls", calls, apt_calls(["g++"]))


# Who runs the library, whether sudo is on PATH, and the apt-get calls made
# (None: it refuses).
WHO_INSTALLS = [
    (ROOT, True, apt_calls(["g++"], through_sudo=False)),
    (ROOT, False, apt_calls(["g++"], through_sudo=False)),
    (OTHER_USER, True, apt_calls(["g++"], through_sudo=True)),
    (OTHER_USER, False, None),
]


def case_root_installs_directly_any_other_user_through_sudo():
    for user, sudo, wanted in WHO_INSTALLS:
        row = f"{user}, {'with' if sudo else 'without'} sudo"
        if run_as(user) is None:
            print(f"     ({row}: not run, this machine cannot switch to that user)")
            continue
        status, errors, calls = install_missing(["run"], installed="libfoo-dev",
                                                sudo=sudo, user=user)
        if wanted is None:
            if status == 0 or "neither root nor sudo" not in errors:
                raise Failure(f"{row}: status {status}, error output {errors!r}")
            wanted = []
        else:
            expect(f"{row}: status", status, 0)
        expect(f"{row}: calls", calls, wanted)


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
               apt_calls(["libfoo-dev:arm64", "libfoo-dev:amd64"], added_architectures=added))


def case_installed_for_another_architecture_only_is_missing():
    for installed, groups, wanted, added in (
            # Installed for both: dpkg-query lists it twice.
            ("libfoo-dev libfoo-dev:arm64 g++", ["run"], None, ()),
            ("libfoo-dev:arm64 g++", ["run"], ["libfoo-dev"], ()),
            ("libfoo-dev", ["cross"], ["libfoo-dev:arm64"], ["arm64"])):
        status, _, calls = install_missing(groups, installed=installed)
        expect("status", status, 0)
        expect(f"calls with {installed!r} installed", calls,
               apt_calls(wanted, added_architectures=added) if wanted else [])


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
