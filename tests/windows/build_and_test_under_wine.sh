#!/usr/bin/env bash
# Builds the Windows version in build-win (configured once, against the Linux
# build in $BUILD, default build, for the sessions that compare the two) and
# runs under Wine the ctest tests that REGEX names. The mutants of the
# Windows sources are judged by it (tests: run ... in tests/mutants/), and
# one failed run of the console test judges a mutant: the test stops there,
# rather than wait a minute at each step of every other run it breaks.
# Usage: tests/windows/build_and_test_under_wine.sh REGEX
set -euo pipefail
[[ $# == 1 ]] || { echo "usage: $0 REGEX" >&2; exit 2; }
cd "$(dirname "$0")/../.."
build="build-win"
# The tree's own Wine prefix, as scripts/check-windows uses: trees tested
# side by side (the clones of scripts/mutate) must not share one, as each
# run starts by stopping the server of its prefix.
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
linux_korvale=$(realpath "${BUILD:-build}/bin/korvale")
if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALE_BUILD_TESTS=ON -DKORVALE_BUILD_BENCHMARKS=OFF \
    -DKORVALE_LINUX_PROGRAM="$linux_korvale"
fi
cmake --build "$build" -j 2
KORVALE_WINE_STOP_AT_FIRST_FAILURE=1 ctest --test-dir "$build" --output-on-failure --no-tests=error -R "$1"
