# Sourced by the pseudo-terminal benchmarks: reads [QME [RUNS [LINES]]] from
# the arguments (build/qme, $default_runs runs, 1000000 lines), makes a work
# folder removed at the end, builds pty_run there and writes big.txt, the
# 1,000,000-line file of bench/compare (CR LF, a TAB in each line, the
# string QZXJ on the last line). Gives median, of numbers one to a line.
cd "$(dirname "$0")/.."

qme=${1:-build/qme}
runs=${2:-$default_runs}
lines=${3:-1000000}
[ -x "$qme" ] || { echo "$0: no program at $qme" >&2; exit 2; }
qme=$(realpath "$qme")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/pty_run" bench/pty_run.c -lutil
awk -v n="$lines" 'BEGIN {
  for (i = 1; i <= n; i++)
    printf "Line %07d\tof the generated text, with a tab and a few words%s\r\n", i, i == n ? " and the QZXJ mark" : ""
}' >"$work/big.txt"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
