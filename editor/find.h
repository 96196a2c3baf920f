// Find and find next: a forward, case-insensitive search for a plain string,
// from the cursor to the last line, with no wrap-around. Only letters a to z
// fold; the text itself is never changed. A search that finds nothing leaves
// the cursor and the window exactly as they were. Replace searches with the
// same verbs.
#pragma once

#include <cstdint>

#include "line_store.h"

void find_prompt();
void find_next();

// Asks for the find string into find_text, upper-cased; false, with the
// status line redrawn, for an empty reply (Esc gives one too).
bool ask_find_text();
// The leftmost match of the upper-cased pattern (n bytes) at or after index
// `from` of the spot's line, or on a later line from its start: its index in
// the line, with the spot moved to that line and *index (0-based line
// number) with it; -1 when there is none up to the last line. Packed lines
// stay packed.
int next_match(LineSpot* spot, long* index, int from, const uint8_t* pattern, int n);
// The same in one line's 160 columns, or -1. Matching starts no further left
// than `from`, also where the find string holds tab-fill bytes, so that no
// match lies left of the cursor.
int find_in_line(const uint8_t* text, int from, const uint8_t* pattern, int n);
// The window scrolled sideways as far as a match at index i, n bytes, of
// the cursor line needs to show it whole, and the cursor on its first character.
void scroll_to_match(int i, int n);
// The match at index i, n bytes, on the cursor line: the window scrolled
// sideways so that it shows the match, repainted, the match black on cyan
// and the cursor on its first character.
void show_match(int i, int n);
// The cursor just behind the match, where find next goes on from; on its
// last character when the match ends at text column 160.
void cursor_behind_match(int i, int n);
