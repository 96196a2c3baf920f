#!/usr/bin/env bash
# Fails when the tests of BUILD (default build) left anything in the folder
# they run in (BUILD/tests/cwd): each test writes only in its own temporary
# folder. Empties the folder for the next run either way.
set -euo pipefail
cd "$(dirname "$0")/.."
folder="${1:-build}/tests/cwd"
[ -d "$folder" ] || exit 0
left="$(cd "$folder" && find . -mindepth 1 | sort)"
rm -rf "${folder:?}"/* "$folder"/.[!.]* 2>/dev/null || true
[ -z "$left" ] && exit 0
echo "scripts/tests-left-nothing.sh: the tests left these in $folder:" >&2
echo "$left" >&2
exit 1
