# shellcheck shell=bash
# What the release scripts share: the version, the environment that makes
# builds the same bytes wherever and whenever they run, and archives that
# depend on nothing but their files. Sourced by scripts/release and
# scripts/check-reproducible.

# The newest entry of debian/changelog names the version.
korvale_version() {
  dpkg-parsechangelog -l "$1/debian/changelog" -S Version
}

# Fixes everything of the caller's environment that could reach the
# artifacts: the time stamps come from the newest change log entry (or the
# commit when there is none), and time zone, locale and umask are the same
# for everybody.
reproducible_environment() {
  local root=$1
  SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Timestamp 2>/dev/null ||
    git -C "$root" log -1 --format=%ct)
  export SOURCE_DATE_EPOCH
  export TZ=UTC LC_ALL=C.UTF-8
  unset LANG LANGUAGE
  umask 022
}

# reproducible_tar_gz DIR NAME ARCHIVE: packs DIR/NAME into ARCHIVE with the
# members sorted, owned by root, dated SOURCE_DATE_EPOCH, with plain modes,
# and no name or time in the gzip header.
reproducible_tar_gz() {
  local dir=$1 name=$2 archive=$3
  tar -C "$dir" --sort=name --format=gnu --owner=0 --group=0 --numeric-owner \
    --mode=u+rw,go=rX,a-s --mtime="@$SOURCE_DATE_EPOCH" -cf - "$name" | gzip -9n >"$archive"
}
