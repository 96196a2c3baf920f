#!/usr/bin/env bash
# Builds the Debian package of qme and qminst: a Release build in build-pkg/
# for the prefix /usr, then CPack (cmake/Packaging.cmake). The .deb lands in
# build-pkg/; install it with: sudo apt-get install ./build-pkg/quillmar-tools_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr "$@" >/dev/null
cmake --build build-pkg --target qme qminst
(cd build-pkg && cpack -G DEB)
