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

// What the history did to the text and the block, for its caller to show:
// the history draws nothing and moves no window.
struct StepOutcome {
    // The text went back or forth (an undo, a redo, a step taken back): the
    // cursor goes to text index cursor_column of cursor_line, whose 0-based
    // number is cursor_index, and the whole screen is drawn again.
    bool moved = false;
    TextLine* cursor_line = nullptr;
    long cursor_index = 0;
    int cursor_column = 0;
    // The block as it was then (restore_block's arguments).
    bool sets_block = false;
    TextLine* block_begin = nullptr;
    TextLine* block_end = nullptr;
    int block_flagged = 0;
    int block_marked = 0;
    // Why a step was taken back, "... Press any key...", to show and wait for a key.
    const char* message = nullptr;
    // A notice that needs no answer.
    const char* notice = nullptr;
};

// The frame of one step, around a command: what it records between them is
// one step. Frames nest, and only the outermost counts, so that a command
// that makes a compound change (a replace of every match) may frame it
// itself. `typing`: the command types one character, which may join the
// typing step just before it on the same line.
// The end gives the notice, the first time, that the oldest steps went.
void undo_step_begin(bool typing = false);
StepOutcome undo_step_end();
// Instead of undo_step_end, for a command that could not be done whole: what
// it changed is taken back, and nothing is kept; also where undo_step_end
// itself ran out of memory. The outcome puts the block and the cursor back
// as before the command.
StepOutcome undo_step_abandon();
// A command that cannot be done whole, for want of memory, says so within
// its frame: the frame's end takes back what it changed (undo_step_abandon)
// and its outcome carries `message` ("... Press any key...").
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

// Alt-U and Alt-Y: the text as before (after) the step; the outcome names
// where the cursor was then. Nothing to do: nothing happens.
StepOutcome undo_step();
StepOutcome redo_step();

// The text is as the file on disk now (a save): going back or forth to this
// step clears `changed`, away from it sets it.
void undo_note_saved();
// A new text (a load, F3, the start): every step and what it kept is dropped.
void undo_forget();
