#!/usr/bin/env bash
# CPU that qminst takes while a screen waits for the user, in a real window on
# an Xvfb server of its own. One run per scale walks through the waiting
# screens with xdotool (welcome, dialog, target field, message box, AUTOEXEC.BAT
# question, boot drive field, manual-edit screen); on each it lets the screen
# settle, then reads utime + stime of the process from /proc/PID/stat before
# and after an idle period, and prints the share of one core.
# Run by hand, never as a test:
#   bench/installer-idle.sh [--qminst PATH] [--seconds N] [--scales "1 2 4"]
set -euo pipefail
cd "$(dirname "$0")/.."

qminst=build/qminst
seconds=10
scales="1 2 4"
while [ $# -gt 0 ]; do
  case "$1" in
    --qminst) qminst="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --scales) scales="$2"; shift 2 ;;
    *) echo "usage: $0 [--qminst PATH] [--seconds N] [--scales \"1 2 4\"]" >&2; exit 2 ;;
  esac
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
done
[ -x "$qminst" ] || { echo "$0: no program at $qminst" >&2; exit 2; }

tick=$(getconf CLK_TCK)
work=$(mktemp -d)
xvfb_pid=
qminst_pid=
cleanup() {
  [ -n "$qminst_pid" ] && kill "$qminst_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the file.
exec {displayfd}>"$work/display"
Xvfb -displayfd "$displayfd" -screen 0 2600x1500x24 -nolisten tcp 2>"$work/xvfb.err" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

cpu_ticks() {  # utime + stime: fields 14 and 15, counted after the ")" of the name
  local stat
  stat=$(cat "/proc/$1/stat")
  stat=${stat##*) }
  set -- $stat
  echo $(( ${12} + ${13} ))
}

measure() {  # name: settle, then the share of a core over the idle period
  sleep 1
  local before after
  before=$(cpu_ticks "$qminst_pid")
  sleep "$seconds"
  after=$(cpu_ticks "$qminst_pid")
  awk -v n="$1" -v t=$((after - before)) -v hz="$tick" -v s="$seconds" -v scale="$scale" \
    'BEGIN { printf "scale %s  %-28s %5.2f %% of a core (%d ticks in %s s)\n", scale, n, 100 * t / hz / s, t, s }'
}

key() { xdotool key --delay 60 "$@"; }

for scale in $scales; do
  rm -rf "$work/A" "$work/C" "$work/D"
  demo/dist/make-dist.sh "$work/A"
  mkdir -p "$work/C" "$work/D"
  printf '@ECHO OFF\r\nPATH C:\\DOS\r\n' >"$work/C/AUTOEXEC.BAT"
  "$qminst" --scale "$scale" --drive "A=$work/A" --drive "C=$work/C" --cd 'A:\' \
    >"$work/out" 2>"$work/err" &
  qminst_pid=$!
  xdotool search --sync --name '^qminst$' >/dev/null
  measure "welcome"
  key i
  measure "source and target dialog"
  key t
  measure "target field (blinking)"
  key a colon Return Return
  measure "message box"
  key Return t Return Return
  for _ in $(seq 600); do [ -f "$work/C/QM/ORDERFRM.DOD" ] && break; sleep 0.05; done
  sleep 1.5
  measure "AUTOEXEC.BAT question"
  key y
  measure "boot drive field (blinking)"
  key q Return
  measure "manual-edit screen"
  key Return
  wait "$qminst_pid" || echo "scale $scale: qminst ended with $?: $(cat "$work/err")" >&2
  qminst_pid=
done
