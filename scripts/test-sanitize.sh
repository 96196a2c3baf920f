#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/, and runs the whole test suite
# there: a memory fault, undefined behaviour or a leak fails the test that
# meets it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
# Unoptimised: the checks see as much, and the build takes a fraction of the time.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQM_SANITIZE=ON >/dev/null
cmake --build build-asan
export ASAN_OPTIONS="detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
# The tests that open a real SDL window under Xvfb run without the leak check:
# SDL unloads its D-Bus library before the check, so what that library keeps
# shows up with no stack to tell it from a leak of ours.
windows='^(Window[A-Za-z]*\.|Scales/WindowTest\.|Stopped\.InAWindow)'
status=0
ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -E "$windows" || status=1
scripts/tests-skipped.sh build-asan
ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -R "$windows" || status=1
scripts/tests-skipped.sh build-asan
scripts/tests-left-nothing.sh build-asan || status=1
exit "$status"
