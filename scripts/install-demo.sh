#!/usr/bin/env bash
# Runs a demo installation of Quillmar 3.0 into a fresh demo drive tree:
#   A:  build/demo-install/A  the distribution disk (demo/dist/make-dist.sh)
#   C:  build/demo-install/C  a hard disk with DOS and a real-looking AUTOEXEC.BAT
# In a window by default; with --headless, unattended from demo/install.script.
# Other arguments go to qminst (for example --scale 1 or --no-mouse).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QMINST_BUILD:-build}"

headless=0
pass=()
for arg in "$@"; do
  if [ "$arg" = "--headless" ]; then headless=1; else pass+=("$arg"); fi
done

# Build qminst when it is missing or older than its sources.
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --target qminst >/dev/null

root="$build/demo-install"
rm -rf "$root"
mkdir -p "$root/C/DOS" "$root/C/WINDOWS" "$root/C/TEMP"
demo/dist/make-dist.sh "$root/A"
printf '@ECHO OFF\r\nPROMPT $p$g\r\nPATH C:\\DOS;C:\\WINDOWS\r\nSET TEMP=C:\\TEMP\r\nLH C:\\DOS\\MOUSE.COM\r\n\r\nWIN\r\n' \
  >"$root/C/AUTOEXEC.BAT"
printf 'DEVICE=C:\\DOS\\HIMEM.SYS\r\nFILES=30\r\nBUFFERS=20\r\n' >"$root/C/CONFIG.SYS"
printf '@ECHO OFF\r\nREM left behind by an old menu\r\n' >"$root/C/DOS/JUMP.BAT"

args=(--drive "A=$root/A" --drive "C=$root/C" --cd 'A:\' --dos-path 'C:\DOS;C:\WINDOWS'
      --last-dir "$root/last-dir")
if [ "$headless" -eq 1 ]; then
  args+=(--headless --script demo/install.script --screenshot "$root/last-screen.png")
fi

set +e
"$build/qminst" "${args[@]}" ${pass[@]+"${pass[@]}"}
code=$?
set -e

echo "qminst ended with exit code $code."
if [ -d "$root/C/QM" ]; then
  echo "Installed into C:\\QM = $root/C/QM:"
  ls -l "$root/C/QM"
fi
echo "C:\\AUTOEXEC.BAT is now:"
tr -d '\r' <"$root/C/AUTOEXEC.BAT"
echo
[ -f "$root/last-dir" ] && echo "The last DOS directory is the host folder $(cat "$root/last-dir")."
exit "$code"
