#!/usr/bin/env bash
# Installs what is missing for the build and the tests, builds, and runs the
# whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/build.sh
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" || status=$?
scripts/tests-skipped.sh build
scripts/tests-left-nothing.sh build || status=1
exit "$status"
