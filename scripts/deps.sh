#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   scripts/deps.sh          what the build needs (scripts/build.sh, the demos)
#   scripts/deps.sh test     and what the test suite adds: an X server and
#                            input for the installer's window tests, tmux
#   scripts/deps.sh fuzz     and clang with the sanitizer and libFuzzer
#                            run-time of the same release, for scripts/fuzz.sh
#   scripts/deps.sh examples and what the README's examples by hand use:
#                            man-db for man -l, Xvfb for a window without a display
set -euo pipefail
purpose="${1:-build}"
build=(build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
       libbenchmark-dev libsdl2-dev libvterm-dev libpng-dev console-setup-linux)
test=(xvfb xdotool tmux)
case "$purpose" in
  build) pkgs=("${build[@]}") ;;
  test) pkgs=("${build[@]}" "${test[@]}") ;;
  fuzz) pkgs=("${build[@]}" clang) ;;
  examples) pkgs=("${build[@]}" man-db xvfb) ;;
  *) echo "usage: scripts/deps.sh [build|test|fuzz|examples]" >&2; exit 2 ;;
esac

# As root, or through sudo. sudo passes on only a few variables, so the one
# that keeps debconf from asking (console-setup would ask, and fails without
# a terminal) goes through env.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then as_root=(sudo "${as_root[@]}"); else as_root=(); fi
fi
updated=""
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ ${#as_root[@]} -eq 0 ]; then
    echo "scripts/deps.sh: missing Debian packages: ${missing[*]}
Installing them needs root, and this machine has no sudo. As root (su - asks
for root's password), run:
  apt-get update && apt-get install -y ${missing[*]}
then run this command again." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  if [ -z "$updated" ]; then
    "${as_root[@]}" apt-get update -qq
    updated=1
  fi
  "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
}

install_missing "${pkgs[@]}"
if [ "$purpose" = fuzz ]; then
  # The run-time belongs to one clang release: the one that clang is.
  major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  [ -n "$major" ] || { echo "deps.sh: cannot tell the release of clang" >&2; exit 1; }
  rt="libclang-rt-$major-dev"
  known() { apt-cache show "$rt" >/dev/null 2>&1; }
  if ! known && [ -z "$updated" ] && [ ${#as_root[@]} -gt 0 ]; then
    "${as_root[@]}" apt-get update -qq
    updated=1
  fi
  # Older releases keep the run-time in libclang-common, which clang brings.
  if known; then
    install_missing "$rt"
  fi
fi
