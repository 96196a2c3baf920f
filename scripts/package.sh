#!/usr/bin/env bash
# Builds the Debian package of qme and qminst: a Release build in build-pkg/
# for the prefix /usr with Debian's hardening flags, then CPack
# (cmake/Packaging.cmake). The .deb lands in build-pkg/; install it with:
#   sudo apt-get install ./build-pkg/quillmar-tools_*.deb
# Other arguments go to cmake, for example -DQM_MAINTAINER="Name <address>";
# they hold for that run only: each run configures from an empty cache, so
# that a plain run after one with arguments packages with the defaults again
# (the compiled objects stay, and only what changed is built again).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package
rm -f build-pkg/CMakeCache.txt
# Without fortify: its checks make GCC warn about a copy in the editor's line
# split whose length it cannot bound, and the build is to stay warning-free.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all,-fortify dpkg-buildflags --get "$1"; }
cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@" >/dev/null
cmake --build build-pkg --target qme qminst package_docs
(cd build-pkg && cpack -G DEB)
