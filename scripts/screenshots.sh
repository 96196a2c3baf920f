#!/usr/bin/env bash
# Remakes the README's pictures in docs/ with the project's own tools:
#   docs/qme.png              qme in an 80 x 25 pseudo-terminal (tools/qme_screenshot)
#   docs/qminst-welcome.png   qminst headless from a script: the welcome screen
#   docs/qminst-dialog.png    and the source and target dialog
# Builds what is needed in $QM_BUILD (default build/). Nothing else is changed.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QM_BUILD:-build}"

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target qme qminst qme_screenshot >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p docs "$work/C/DOS"
demo/dist/make-dist.sh "$work/A"
printf '@ECHO OFF\r\nPATH C:\\DOS\r\n' >"$work/C/AUTOEXEC.BAT"

# A whole installation with the proposals, taking pictures on the way; a
# screenshot shows the screen that waits for the next command.
cat >"$work/shots.script" <<SCRIPT
screenshot $work/qminst-welcome.png
key I
screenshot $work/qminst-dialog.png
key ENTER
key Y
key ENTER
SCRIPT
"$build/qminst" --headless --script "$work/shots.script" --drive "A=$work/A" --drive "C=$work/C" \
  --cd 'A:\' --dos-path 'C:\DOS' >/dev/null
cp "$work/qminst-welcome.png" "$work/qminst-dialog.png" docs/

"$build/qme_screenshot" "$build/qme" demo/notes.txt docs/qme.png
ls -l docs/qme.png docs/qminst-welcome.png docs/qminst-dialog.png
