#!/usr/bin/env python3
"""The files of this machine that qme --unix --utf8 should open writable and
save back byte for byte: under /usr/share/doc and /usr/include (or the
folders given), every regular file that is valid UTF-8, holds no wide
character (East Asian wide or fullwidth) and whose lines all fit in 159
columns (tabs to the next multiple of 8). Each goes through the editor's own
load, an edit of every line taken back by hand, and a save
(build/qme_round_trip, on a copy), and the outcome is counted: the same
bytes, the blanks and tabs that end lines included, or anything else, which
is listed. Exit status 0 when every file comes back the same.

Run by hand after a build:  python3 bench/utf8_round_trip.py [FOLDER ...]
(QME_ROUND_TRIP names another build's qme_round_trip, to compare.)
"""
import os
import subprocess
import sys
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = os.environ.get('QME_ROUND_TRIP', os.path.join(HERE, '..', 'build', 'qme_round_trip'))


def columns(line):
    n = 0
    for ch in line:
        n = (n // 8 + 1) * 8 if ch == '\t' else n + 1
    return n


def in_target(path):
    try:
        with open(path, 'rb') as f:
            data = f.read()
        text = data.decode('utf-8')
    except (OSError, UnicodeDecodeError):
        return False
    for line in text.split('\n'):
        if line.endswith('\r'):
            line = line[:-1]
        if columns(line) > 159:
            return False
    return not any(unicodedata.east_asian_width(ch) in ('W', 'F') for ch in text)


def main():
    roots = sys.argv[1:] or ['/usr/share/doc', '/usr/include']
    names = []
    seen = set()
    for root in roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                key = os.stat(path).st_ino, os.stat(path).st_dev
                if key in seen:
                    continue
                seen.add(key)
                if in_target(path):
                    names.append(path)
    beyond_cp437 = 0
    cp437 = set(bytes(range(0x80, 0xFF)).decode('cp437'))
    for path in names:
        with open(path, encoding='utf-8') as f:
            if any(ord(ch) >= 0x80 and ch not in cp437 for ch in f.read()):
                beyond_cp437 += 1
    run = subprocess.run([PROGRAM, '--unix', '--utf8'], input='\n'.join(names) + '\n',
                         capture_output=True, text=True, errors='replace', check=True)
    counts = {}
    others = []
    for line in run.stdout.splitlines():
        outcome = line.split(' ', 1)[0]
        counts[outcome] = counts.get(outcome, 0) + 1
        if outcome != 'same':
            others.append(line)
    print('files in the target: %d (%d with characters beyond code page 437)' % (len(names), beyond_cp437))
    for outcome in ('same', 'trimmed', 'differs', 'read-only', 'unreadable'):
        print('  %-10s %d' % (outcome, counts.get(outcome, 0)))
    for line in others:
        print('   ', line)
    return 0 if counts.get('same', 0) == len(names) else 1


if __name__ == '__main__':
    sys.exit(main())
