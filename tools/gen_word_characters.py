#!/usr/bin/env python3
"""Writes editor/word_characters.cpp: which Unicode code points the word
moves take for word characters (letters and marks of every script, decimal
digits, and '_'), as the code points where a run of one kind starts, from
Python's Unicode database. Run again when newer tables should count:
    python3 tools/gen_word_characters.py > editor/word_characters.cpp
"""
import sys
import unicodedata

from unicode_runs import kind_runs, write_table


def is_word(cp):
    if cp == ord('_'):
        return True
    cat = unicodedata.category(chr(cp))
    return cat[0] in ('L', 'M') or cat == 'Nd'


# The first run, from 0, is of other characters; the runs alternate.
runs = kind_runs(is_word)
write_table(sys.stdout, 'gen_word_characters.py',
            ['Runs of code points alternate, from a run of other characters at 0: each',
             'entry starts the next run, so word characters run from an entry at an',
             'even place up to the next.'],
            'word_characters.h', 'word_run_starts', 'word_run_count',
            [cp for cp, k in runs[1:]])
