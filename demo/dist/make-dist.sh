#!/usr/bin/env bash
# Makes the nine demo distribution files of the installer demo in a folder:
# plain text that says what it stands for, padded to sizes that add up to the
# 387225 bytes the installer's Total bar counts against. Same bytes and the
# same date every time. Usage: demo/dist/make-dist.sh FOLDER
set -euo pipefail
out="${1:?usage: make-dist.sh FOLDER}"
mkdir -p "$out"

# name, size, what the real file would be
files=(
  "QUILLMAR.EXE 142336 the menu program"
  "QMINST.EXE 78560 the installer"
  "QUILLMAR.DOC 61440 the manual"
  "QME.EXE 38912 the text editor"
  "ZOBIX.EXE 24576 the companion program"
  "VEXT.EXE 19968 a utility"
  "INFONOTE 8704 the release notes"
  "ORDERFRM 3584 the order form"
  "ORDERFRM.DOD 9145 the order form's data"
)

total=0
for entry in "${files[@]}"; do
  read -r name size what <<<"$entry"
  # awk writes a little more than the size (never so much that head would cut
  # it off in the middle of a write), and head cuts it to the byte.
  LC_ALL=C awk -v name="$name" -v what="$what" -v size="$size" 'BEGIN {
      line = sprintf("QUILLMAR 3.0 DEMO DISTRIBUTION FILE %s\r\n", name)
      line = line sprintf("This file stands in for %s. It is not a program: it only\r\n", what)
      line = line "gives the installer demo something of the right size to copy.\r\n\r\n"
      text = line
      for (i = 1; length(text) < size; i++)
        text = text sprintf("%s demo filler line %05d ........................\r\n", name, i)
      printf "%s", text
    }' >"$out/$name.tmp"
  head -c "$size" "$out/$name.tmp" >"$out/$name"
  rm -f "$out/$name.tmp"
  touch -d "1992-06-15 03:00:00" "$out/$name"
  total=$((total + size))
done
[ "$total" -eq 387225 ] || { echo "make-dist.sh: sizes add up to $total, not 387225" >&2; exit 1; }
