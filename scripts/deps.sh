#!/usr/bin/env bash
# Installs the Debian packages that are missing for a purpose:
#   scripts/deps.sh          what the build needs (scripts/build.sh, the demos)
#   scripts/deps.sh test     and what the test suite adds: an X server and
#                            input for the installer's window tests, tmux,
#                            and the DOS emulator that boots installed drives
#   scripts/deps.sh fuzz     and clang with the sanitizer and libFuzzer
#                            run-time of the same release, for scripts/fuzz.sh
#   scripts/deps.sh examples and what the README's examples by hand use:
#                            man-db for man -l, Xvfb for a window without a display
#   scripts/deps.sh package  and what CPack's Debian generator runs on the
#                            programs: file and dpkg-shlibdeps (scripts/package.sh)
# One line per set it installs; apt's own output goes to a log in the temporary
# folder, which an error names and which is removed when all went well.
set -euo pipefail
purpose="${1:-build}"
build=(build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
       libbenchmark-dev libsdl2-dev libvterm-dev libpng-dev console-setup-linux)
test=(xvfb xdotool tmux dosbox)
fuzz=(clang)
examples=(man-db xvfb)
package=(file dpkg-dev)
case "$purpose" in
  build) sets=(build) ;;
  test|fuzz|examples|package) sets=(build "$purpose") ;;
  *) echo "usage: scripts/deps.sh [build|test|fuzz|examples|package]" >&2; exit 2 ;;
esac

# As root, or through sudo. sudo passes on only a few variables, so the one
# that keeps debconf from asking (console-setup would ask, and fails without
# a terminal) goes through env.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then as_root=(sudo "${as_root[@]}"); else as_root=(); fi
fi

missing_of() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done | sort -u
}

needs_root() {
  echo "scripts/deps.sh: missing Debian packages: $*
Installing them needs root, and this machine has no sudo. As root (su - asks
for root's password), run:
  apt-get update && apt-get install -y $*
then run this command again." >&2
  exit 1
}

# Without root, the message names what both scripts/demo.sh and scripts/test.sh
# need besides this purpose's sets, so that root steps in once, not per script.
if [ ${#as_root[@]} -eq 0 ]; then
  wanted=("${test[@]}")
  for set in "${sets[@]}"; do
    declare -n list="$set"
    wanted+=("${list[@]}")
    unset -n list
  done
  mapfile -t missing < <(missing_of "${wanted[@]}")
  [ ${#missing[@]} -eq 0 ] || needs_root "${missing[@]}"
fi

log=""
updated=""
run_apt() {
  [ -n "$log" ] || log="$(mktemp --suffix=.log "${TMPDIR:-/tmp}/qm-deps-XXXXXX")"
  if ! "${as_root[@]}" apt-get "$@" >>"$log" 2>&1; then
    echo "scripts/deps.sh: apt-get $1 failed; its output is in $log, ending:" >&2
    tail -n 12 "$log" | sed 's/^/  /' >&2
    exit 1
  fi
}
install_set() {
  local name="$1" missing
  shift
  mapfile -t missing < <(missing_of "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  [ ${#as_root[@]} -gt 0 ] || needs_root "${missing[@]}"
  echo "Installing the $name set: ${missing[*]}"
  if [ -z "$updated" ]; then
    run_apt update -qq
    updated=1
  fi
  run_apt install -y -q "${missing[@]}"
}

for set in "${sets[@]}"; do
  declare -n list="$set"
  install_set "$set" "${list[@]}"
  unset -n list
done
if [ "$purpose" = fuzz ]; then
  # The run-time belongs to one clang release: the one that clang is.
  major="$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)"
  [ -n "$major" ] || { echo "deps.sh: cannot tell the release of clang" >&2; exit 1; }
  rt="libclang-rt-$major-dev"
  known() { apt-cache show "$rt" >/dev/null 2>&1; }
  if ! known && [ -z "$updated" ] && [ ${#as_root[@]} -gt 0 ]; then
    run_apt update -qq
    updated=1
  fi
  # Older releases keep the run-time in libclang-common, which clang brings.
  if known; then
    install_set "clang run-time" "$rt"
  fi
fi
[ -z "$log" ] || rm -f "$log"
