#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ (AddressSanitizer, UBSan,
# libFuzzer) and runs each for SECONDS (default 60), by hand, from its seed
# corpus in fuzz/seeds/. New inputs gather in build-fuzz/corpus/TARGET/, a
# fault's input in build-fuzz/faults/TARGET/; add such an input to the seed
# corpus once the fault is fixed, so that the suite keeps it.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET ...]
#        scripts/fuzz.sh --build    (builds the targets and runs none, as CI does)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=""
[ "${1:-}" = --build ] && { build_only=1; shift; }
seconds="${1:-60}"
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(editor_keys load_save borrowed_bytes autoexec config_record edit_field)

scripts/deps.sh fuzz
if [ ! -f build-fuzz/build.ninja ]; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON >/dev/null
fi
cmake --build build-fuzz --target fuzz_all
[ -n "$build_only" ] && exit 0

root="$PWD"
status=0
for target in "${targets[@]}"; do
  out="$root/build-fuzz"
  mkdir -p "$out/corpus/$target" "$out/faults/$target" "$out/run/$target"
  echo "== $target for $seconds s"
  # Run in a folder of its own, so that nothing a target writes by mistake
  # lands in the source tree.
  (cd "$out/run/$target" && "$out/fuzz_$target" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$out/faults/$target/" "$out/corpus/$target" "$root/fuzz/seeds/$target") || status=1
done
exit "$status"
