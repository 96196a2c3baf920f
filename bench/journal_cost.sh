#!/usr/bin/env bash
# The journal's cost seen from outside, beside a build without it (BEFORE):
# the open of the 1,000,000-line file of bench/compare and quit, each program
# in an 80 x 25 pseudo-terminal under bench/pty_run.c, taking turns (medians);
# the bytes each sends to the terminal for the same keys; and, under strace,
# the journal's writes and syncs while 100 keys are typed 50 ms apart.
# The in-process figures (a key at the last line, the replace's journal) are
# build/qme_journal's.
# Run by hand, never as a test:
#   bench/journal_cost.sh BEFORE [QME [RUNS [LINES]]]   (build/qme, 11 runs, 1000000 lines)
set -euo pipefail
before=$(realpath "${1:?usage: $0 BEFORE [QME [RUNS [LINES]]]}")
shift
default_runs=11
. "$(dirname "$0")/pty_setup.sh"
here=$PWD
export XDG_STATE_HOME="$work/state"
echo "$(wc -c <"$work/big.txt") bytes, $lines lines; $runs runs of each, taking turns"
cat "$work/big.txt" >/dev/null  # into the page cache

quit=$'\x0bq'
cd "$work"
for _ in $(seq "$runs"); do
  ./pty_run "1:1" "$quit" "$before" big.txt >>before.txt
  ./pty_run "1:1" "$quit" "$qme" big.txt >>after.txt
done
if grep -q failed before.txt after.txt; then
  echo "$0: a run failed" >&2
  exit 1
fi
[ -z "$(ls -A "$XDG_STATE_HOME/qme" 2>/dev/null)" ] || { echo "$0: a journal was left behind" >&2; exit 1; }
b=$(awk '{ print $1 }' before.txt | median)
a=$(awk '{ print $1 }' after.txt | median)
bk=$(awk '{ print $3 }' before.txt | median)
ak=$(awk '{ print $3 }' after.txt | median)
bm=$(awk '{ print $6 }' before.txt | median)
am=$(awk '{ print $6 }' after.txt | median)
# The open ends when the first screen shows; the journal's hash of the file
# comes after it, while no key waits, and before the quit is read.
awk -v b="$b" -v a="$a" -v bk="$bk" -v ak="$ak" -v bm="$bm" -v am="$am" 'BEGIN {
  printf "open to the first screen, before   %8.1f ms\n", bm
  printf "open to the first screen, journal  %8.1f ms  x%.3f\n", am, am / bm
  printf "open and quit, before              %8.1f ms  %7.1f MiB\n", b, bk / 1024
  printf "open and quit, journal             %8.1f ms  %7.1f MiB  x%.3f\n", a, ak / 1024, a / b
}'
printf 'first line\r\nsecond line\r\nthird line\r\n' >small.txt
cd "$here"
python3 bench/journal_pty.py bytes "$before" "$qme" "$work/small.txt"
python3 bench/journal_pty.py bytes "$before" "$qme" "$work/big.txt"
python3 bench/journal_pty.py syscalls "$qme" "$work/small.txt"
