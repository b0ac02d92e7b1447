#!/bin/sh
# Makes the Wine prefix of the tests and leaves a server running in it for
# the whole test run. Usage: start_wine_server.sh <wine> <wineserver>
#
# Debian's wineserver stops as soon as the last program ends (-p0): it then
# shuts the prefix's own processes down and kills any program that starts
# meanwhile, so a test that ctest starts a moment after another one ended
# would die now and then with "wine client error". A persistent server
# avoids that window; the cleanup test stops it.
set -eu
wine=$1
wineserver=$2
"$wineserver" -k 2>/dev/null || true  # one that an interrupted run left
"$wine" cmd /c exit 0                 # makes the prefix if it is new
"$wineserver" -w
# The server and the prefix's own processes, which its first program
# starts, outlive this script: none of them may hold ctest's output open.
"$wineserver" -p </dev/null >/dev/null 2>&1
"$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1
