#!/usr/bin/env bash
# Replace all in qme beside `sed -i 's/WORD/OTHER/gI'` on the same file: the
# 1,000,000-line file of bench/compare (CR LF, a TAB in each line), in which
# the word "generated" stands on every line. qme runs as a user would run it,
# in an 80 x 25 pseudo-terminal under bench/pty_run.c: it opens the file,
# Ctrl-Q A replaces every "generated" with "produced" (answer A), Ctrl-K X
# saves and leaves; timed from its start to its end, the load and the save
# included, as sed's read and write are. Both take turns on fresh copies, and
# each result must equal the other byte for byte. Run by hand, never as a test:
#   bench/replace_vs_sed.sh [QME [RUNS [LINES]]]    (build/qme, 7 runs, 1000000 lines)
set -euo pipefail
default_runs=7
. "$(dirname "$0")/pty_setup.sh"
echo "$(wc -c <"$work/big.txt") bytes, $lines lines; $runs runs of each, taking turns"

# Ctrl-Q A, the find string, its replacement, A for all, a key for the count, Ctrl-K X.
keys=$'\x11a'generated$'\r'produced$'\r'a' '$'\x0bx'
cd "$work"
for _ in $(seq "$runs"); do
  cp big.txt sed.txt
  cat sed.txt >/dev/null
  s0=$(date +%s%N)
  sed -i 's/generated/produced/gI' sed.txt
  s1=$(date +%s%N)
  echo "$(( (s1 - s0) / 1000 ))" | awk '{ printf "%.2f\n", $1 / 1000 }' >>sed_ms.txt

  cp big.txt qme.txt
  cat qme.txt >/dev/null
  ./pty_run "1:1" "$keys" "$qme" qme.txt >>qme_runs.txt
  cmp -s qme.txt sed.txt || { echo "$0: qme's file differs from sed's" >&2; exit 1; }
done
if grep -q failed qme_runs.txt; then
  echo "$0: a run failed" >&2
  exit 1
fi

s=$(median <sed_ms.txt)
q=$(awk '{ print $1 }' qme_runs.txt | median)
qk=$(awk '{ print $3 }' qme_runs.txt | median)
awk -v s="$s" -v q="$q" -v qk="$qk" 'BEGIN {
  printf "sed -i s/generated/produced/gI                  %8.1f ms\n", s
  printf "qme: open, replace all, save, quit              %8.1f ms  %7.1f MiB  x%.2f of sed\n", q, qk / 1024, q / s
}'
