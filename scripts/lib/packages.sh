# shellcheck shell=bash
# Installs the packages that scripts/packages lists for some groups when
# they are missing. Sourced by the scripts; call: install_missing GROUP...
#
# On Debian and Ubuntu (apt-get and dpkg-query present) it installs what
# dpkg does not know as installed, non-interactively, through sudo when not
# root. Elsewhere it names what to install and fails. KORVALE_SKIP_INSTALL=1
# skips the whole step, for machines that have everything from elsewhere.

korvale_packages_file="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/packages"

# Prints the packages of the given groups, one a line, leaving out those
# whose command is already on PATH.
packages_wanted() {
  local group package command line wanted
  while IFS= read -r line || [[ -n $line ]]; do
    line=${line%%#*}
    read -r group package command _ <<<"$line" || true
    [[ -n $package ]] || continue
    for wanted in "$@"; do
      [[ $group == "$wanted" ]] || continue
      if [[ -z $command ]] || ! command -v "$command" >/dev/null 2>&1; then
        echo "$package"
      fi
    done
  done <"$korvale_packages_file"
}

# Prints the given Debian packages that dpkg does not know as installed. A
# name without an architecture means the machine's own (or all); dpkg lists
# a package once for each architecture it is installed for.
packages_not_installed() {
  local package native architectures
  native=$(dpkg --print-architecture)
  for package in "$@"; do
    architectures="$native|all"
    [[ $package != *:* ]] || architectures=${package##*:}
    dpkg-query -W -f='${Status} ${Architecture}\n' "$package" 2>/dev/null |
      grep -Eqx "install ok installed ($architectures)" || echo "$package"
  done
}

# Runs apt-get as root: directly, or through sudo.
as_root() {
  if ((EUID == 0)); then
    "$@"
  else
    sudo "$@"
  fi
}

# Prints the architectures other than the machine's own that the given
# packages name (<package>:<arch>) and dpkg does not know yet.
architectures_to_add() {
  local package arch native
  native=$(dpkg --print-architecture)
  for package in "$@"; do
    [[ $package == *:* ]] || continue
    arch=${package##*:}
    [[ $arch == "$native" || $arch == any || $arch == native ]] && continue
    dpkg --print-foreign-architectures | grep -qxF "$arch" || echo "$arch"
  done | awk '!seen[$0]++'
}

# A library of another architecture installs only at the very version of the
# machine's own copy (Multi-Arch: same), libc6 first of all. apt-get update
# runs first, so both come from the same index, and apt-get install upgrades
# the machine's own copy in the same step when the index has a newer one.
apt_install() {
  local log status=0 arch
  log=$(mktemp "${TMPDIR:-/tmp}/korvale-apt.XXXXXX")
  echo "installing with apt-get (this takes a while the first time): $*"
  (
    for arch in $(architectures_to_add "$@"); do
      echo "dpkg --add-architecture $arch"
      as_root dpkg --add-architecture "$arch" || exit
    done
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q </dev/null &&
      as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        -o DPkg::Lock::Timeout=600 "$@" </dev/null
  ) >"$log" 2>&1 || status=$?
  if ((status != 0)); then
    tail -n 40 "$log" >&2
    echo "apt-get failed (status $status); its whole output is in $log" >&2
    return 1
  fi
  rm -f "$log"
}

install_missing() {
  local wanted missing
  [[ ${KORVALE_SKIP_INSTALL:-} == 1 ]] && return 0
  [[ -r $korvale_packages_file ]] || {
    echo "cannot read the package list $korvale_packages_file" >&2
    return 1
  }
  mapfile -t wanted < <(packages_wanted "$@" | awk '!seen[$0]++')
  ((${#wanted[@]})) || return 0
  if ! command -v apt-get >/dev/null || ! command -v dpkg-query >/dev/null; then
    echo "This is not a Debian or Ubuntu system, so nothing is installed for you." >&2
    echo "Install your system's packages for: ${wanted[*]} (the Debian names)," >&2
    echo "then run again with KORVALE_SKIP_INSTALL=1." >&2
    return 1
  fi
  mapfile -t missing < <(packages_not_installed "${wanted[@]}")
  ((${#missing[@]})) || return 0
  if ((EUID != 0)) && ! command -v sudo >/dev/null; then
    echo "Missing packages, and neither root nor sudo to install them. As root, run:" >&2
    echo "  apt-get install --no-install-recommends ${missing[*]}" >&2
    return 1
  fi
  apt_install "${missing[@]}"
}

# Prints the architectures the packages are cross-built for: those of the
# cross-<arch> groups of scripts/packages.
cross_architectures() {
  sed -n 's/^cross-\([a-z0-9]*\)[[:space:]].*/\1/p' "$korvale_packages_file" | awk '!seen[$0]++'
}
