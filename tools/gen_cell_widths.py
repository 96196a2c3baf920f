#!/usr/bin/env python3
"""Writes editor/console/cell_widths.cpp: how many terminal cells each Unicode
code point takes, as runs of code points of one kind, from Python's Unicode
database and the C library's wcwidth (which most terminals follow): where
they differ, the wider count wins, and a character the C library gives no
cell joins the one before it. Run again when newer tables should count:
    python3 tools/gen_cell_widths.py > editor/console/cell_widths.cpp
"""
import ctypes
import sys
import unicodedata

from unicode_runs import kind_runs, write_table

libc = ctypes.CDLL('libc.so.6')
libc.setlocale.restype = ctypes.c_char_p
if not libc.setlocale(0, b'C.UTF-8'):  # LC_CTYPE
    sys.exit('no C.UTF-8 locale')
libc.wcwidth.argtypes = [ctypes.c_wchar]

# The kinds of CellWidth in editor/console/character_set.h: 0 one cell, 1 two
# cells (East Asian wide and fullwidth), 2 a mark that joins the cell before
# it (combining marks, the Hangul vowels and finals of a syllable), 3 a format
# character with no cell of its own, 4 not to be shown (controls, line and
# paragraph separators, surrogates, code points not yet assigned).
def kind(cp):
    ch = chr(cp)
    cat = unicodedata.category(ch)
    if cat in ('Cc', 'Zl', 'Zp', 'Cs', 'Cn'):
        return 4
    width = libc.wcwidth(ch)
    if unicodedata.east_asian_width(ch) in ('W', 'F') or width == 2:
        return 1
    if cat in ('Mn', 'Me') or 0x1160 <= cp <= 0x11FF or (width == 0 and cat != 'Cf'):
        return 2
    if cat == 'Cf':
        return 3
    return 0

runs = kind_runs(kind)
write_table(sys.stdout, 'gen_cell_widths.py',
            ['Each entry starts a run of code points of one kind (code point * 8 + kind),',
             'up to the start of the next.'],
            'console/character_set.h', 'cell_width_runs', 'cell_width_run_count',
            [cp * 8 + k for cp, k in runs])
