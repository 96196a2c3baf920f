#!/usr/bin/env bash
# Installs what is missing, builds, and opens the editor on a copy of the demo text.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
mkdir -p build/demo
[ -f build/demo/notes.txt ] || cp demo/notes.txt build/demo/notes.txt
exec build/qme build/demo/notes.txt
