#!/usr/bin/env bash
# The open of a large file beside the floor of reading it. qme opens the
# 1,000,000-line file of bench/compare (CR LF, a TAB in each line) and quits,
# less qme's own start (a new file, then quit); the floor is a program that
# only reads the same file into fresh memory and finds its line ends
# (bench/read_floor.c). Each runs in an 80 x 25 pseudo-terminal under
# bench/pty_run.c, which times it from its start to its end and reads its
# peak memory; the three take turns, and their medians are compared.
# Run by hand, never as a test:
#   bench/open_floor.sh [QME [RUNS [LINES]]]    (build/qme, 11 runs, 1000000 lines)
set -euo pipefail
default_runs=11
. "$(dirname "$0")/pty_setup.sh"
cc -O2 -o "$work/read_floor" bench/read_floor.c
echo "$(wc -c <"$work/big.txt") bytes, $lines lines; $runs runs of each, taking turns"
cat "$work/big.txt" >/dev/null  # into the page cache

quit=$'\x0bq'
cd "$work"
for _ in $(seq "$runs"); do
  ./pty_run "" "" ./read_floor big.txt >>floor.txt
  ./pty_run "1:1" "$quit" "$qme" big.txt >>open.txt
  ./pty_run "1:1" "$quit" "$qme" new.txt >>start.txt
done
[ ! -e new.txt ] || { echo "$0: qme left new.txt behind" >&2; exit 1; }
if grep -q failed floor.txt open.txt start.txt; then
  echo "$0: a run failed" >&2
  exit 1
fi

f=$(awk '{ print $1 }' floor.txt | median)
o=$(awk '{ print $1 }' open.txt | median)
s=$(awk '{ print $1 }' start.txt | median)
fk=$(awk '{ print $3 }' floor.txt | median)
ok=$(awk '{ print $3 }' open.txt | median)
awk -v f="$f" -v o="$o" -v s="$s" -v fk="$fk" -v ok="$ok" 'BEGIN {
  printf "floor: read into fresh memory, line ends found  %8.1f ms  %7.1f MiB\n", f, fk / 1024
  printf "qme: open and quit                              %8.1f ms  %7.1f MiB\n", o, ok / 1024
  printf "qme: a new file and quit                        %8.1f ms\n", s
  printf "open less the start, against the floor          %8.1f ms  x%.2f\n", o - s, (o - s) / f
}'
