#!/usr/bin/env bash
# Installs what the build needs when it is missing, builds, and opens the
# editor on a copy of the demo text in build/demo (the status line names it
# notes.txt, as the README's picture shows).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p build/demo
[ -f build/demo/notes.txt ] || cp demo/notes.txt build/demo/notes.txt
cd build/demo
exec ../qme notes.txt
