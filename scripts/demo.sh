#!/usr/bin/env bash
# Installs what the build needs when it is missing, builds the editor alone,
# and opens it on a copy of the demo text in build/demo (the status line names
# it notes.txt, as the README's picture shows).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/build.ninja ] && [ ! -f build/Makefile ]; then
  scripts/deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target qme
mkdir -p build/demo
[ -f build/demo/notes.txt ] || cp demo/notes.txt build/demo/notes.txt
cd build/demo
exec ../qme notes.txt
