#!/usr/bin/env bash
# Prints why each test of the last CTest run in BUILD (default build) was
# skipped: CTest itself names such a test only as "(Skipped)", and GoogleTest
# wrote the reason into the run's log, between "FILE:LINE: Skipped" and the
# test's "[  SKIPPED ]" line.
set -euo pipefail
cd "$(dirname "$0")/.."
log="${1:-build}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Test: / { name = $3; next }
  /^[^ ].*:[0-9]+: Skipped$/ { reading = 1; reason = ""; next }
  reading && /^\[  SKIPPED \] / {
    if (!said++) print "Why tests were skipped:"
    print "  " name ": " (reason == "" ? "(no reason given)" : reason)
    reading = 0; next
  }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
' "$log"
