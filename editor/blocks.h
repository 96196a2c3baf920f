// Line blocks: marking the two ends, hiding, and delete, copy and move of the
// marked run. The block is block_begin, block_end and block_marked, which
// only these verbs change, and the lines' in_block flags. While a block is
// marked exactly the lines from block_begin to block_end carry in_block; with
// none marked the ends are only remembered. No end ever names a released
// record: a block delete nulls both ends, and a line about to leave the list
// hands its end on first (block_loses_line).
#pragma once

#include "line_store.h"

// The block keys.
void mark_block_begin();
void mark_block_end();
void hide_block();
void delete_block();
void copy_block();
void move_block();

// The block as an undo or redo puts it back: the ends, and the flags of the
// lines between them when `flagged` (also unmarked, as a read-in leaves them).
void restore_block(TextLine* begin, TextLine* end, int flagged, int marked);
// No block marked, no ends remembered: the lines they named are going (a load).
void forget_block();
// The ends to remember for a block that is not marked (a read-in's lines).
void remember_block_ends(TextLine* begin, TextLine* end);
// Before `line` leaves the list: an end on it moves to the neighbour inside
// the block (begin to next, end to prev); a block of only that line is forgotten.
void block_loses_line(TextLine* line);
// A new line made by Enter or Ctrl-N takes the block flag of the line after it.
// When that line is the block's first line, the new line becomes the first
// line, so that no flagged line ever stands outside the block's ends.
void adopt_block_flag(TextLine* fresh);
