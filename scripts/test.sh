#!/usr/bin/env bash
# Installs what is missing for the build and the tests, builds, and runs the
# whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$(nproc)"
