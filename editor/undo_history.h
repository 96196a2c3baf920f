// The undo history: the steps that changed the text, each holding what it
// removed and where, never a copy of the text. A command is one step,
// however many changes it makes (the key loop frames it); a run of typed
// characters on one line is one step too. Lines a step takes out of the text
// are kept as they were detached, packed runs packed. Alt-U takes the text
// back one step, Alt-Y does it again; a new step drops the undone ones. The
// history holds at most UNDO_MAX_STEPS steps and about UNDO_MAX_BYTES: past
// either, the oldest steps go. Lines are named by their 0-based number, so
// that a step stays right whatever records are made and released later.
#pragma once

#include <cstddef>

#include "line_store.h"

constexpr long UNDO_MAX_STEPS = 100000;
constexpr size_t UNDO_MAX_BYTES = size_t{64} << 20;

// The frame of one step, around a command: what it records between them is
// one step. Frames nest, and only the outermost counts, so that a command
// that makes a compound change (a replace of every match) may frame it
// itself. `typing`: the command types one character, which may join the
// typing step just before it on the same line.
void undo_step_begin(bool typing = false);
void undo_step_end();
// Instead of undo_step_end, for a command that could not be done whole: what
// it changed is taken back, the block and the cursor are as before it, and
// nothing is kept; also where undo_step_end itself ran out of memory.
void undo_step_abandon();
// A command that cannot be done whole, for want of memory, says so within
// its frame: the frame's end takes back what it changed (undo_step_abandon)
// and then shows `message` ("... Press any key...") and waits for a key.
void undo_step_fails(const char* message);

// What a command records, always within a frame:
// - before a line's text changes in place (`index`, its 0-based number, when
//   the caller knows it, saves counting it);
void undo_line_changes(TextLine* line, long index = -1);
// - instead of changing a packed line's text: the line at `spot`, number
//   `index`, gets the text of the file form bytes[0 .. length) and stays
//   packed (swap_packed_line); false, and nothing changed, when memory for
//   it has run out;
bool undo_swap_packed_line(LineSpot* spot, long index, const uint8_t* bytes, int length);
// - after the lines first .. last were linked into the text (one run);
void undo_lines_added(TextLine* first, TextLine* last);
// - instead of taking lines out of the text: detaches first .. last (as
//   detach_run does) and keeps them for an undo;
void undo_remove_lines(LineNode* first, LineNode* last);
// - instead of moving lines: takes first .. last out and puts them back
//   before `before`.
void undo_move_lines(TextLine* first, TextLine* last, TextLine* before);

// Alt-U and Alt-Y: the text as before (after) the step, the cursor where it
// was then, the window placed as a jump places it. Nothing to do: nothing
// happens.
void undo_step();
void redo_step();

// The text is as the file on disk now (a save): going back or forth to this
// step clears `changed`, away from it sets it.
void undo_note_saved();
// A new text (a load, F3, the start): every step and what it kept is dropped.
void undo_forget();

// Smaller limits, for tests; 0 restores the defaults.
void set_undo_limits(long steps, size_t bytes);
long undo_steps_held();
