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
    // The step's end set `changed`: the text differs from the file now.
    bool marked_changed = false;
    // The step added, removed or moved lines, or emptied the text to the one
    // blank line it keeps: Ctrl-U's copy of the cursor line is taken anew.
    bool lines_changed = false;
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
// The journal's replay of a step, before its end: the step is the one the
// journal recorded, with its command's count and the cursor before and after it.
// The journal before a wait for a key inside a step: what the step has
// changed so far goes to the journal (journal_step_open); false when no
// step is open.
bool undo_step_open_to_journal();
void undo_step_as_recorded(long command, long line_before, int col_before, long line_after, int col_after);

// The text's changes: these verbs alone change the lines of the text, each
// keeping in the step what the undo needs and noting that the text now
// differs from the file (the step's end sets `changed`; outside a frame they
// set it at once). Commands change the text through nothing else.
// - the line's 160 columns become `text`, its own columns text[0 .. end)
//   (`index`, its 0-based number, when the caller knows it, saves counting it);
void replace_line_text(TextLine* line, const uint8_t* text, int end, long index = -1);
// - the line's 160 columns become blanks: the one line a text keeps when
//   everything else is deleted, which changes the lines as a removal does;
void blank_line(TextLine* line);
// - Ctrl-U's: the line gets back the text it had when the cursor came to
//   it; kept for an undo like any change, but the change mark stays as it is;
void restore_line_text(TextLine* line, const uint8_t* text, int end);
// - a packed line's text: the line at `spot`, number `index`, gets the text
//   of the file form bytes[0 .. length) and stays packed (swap_packed_line);
//   false, and nothing changed, when memory for it has run out;
bool replace_packed_line(LineSpot* spot, long index, const uint8_t* bytes, int length);
// - the run first .. last of new lines (linked to one another, to nothing
//   else) goes into the text before (after) `at`;
void insert_lines_before(TextLine* at, TextLine* first, TextLine* last);
void insert_lines_after(TextLine* at, TextLine* first, TextLine* last);
// - first .. last leave the text (as detach_run takes them), kept for an undo;
void remove_lines(LineNode* first, LineNode* last);
// - first .. last are taken out and put back before `before`.
void move_lines(TextLine* first, TextLine* last, TextLine* before);

// Alt-U and Alt-Y: the text as before (after) the step; the outcome names
// where the cursor was then. Nothing to do: nothing happens.
StepOutcome undo_step();
StepOutcome redo_step();

// The text is as the file on disk now (a save): `changed` is cleared, and
// going back or forth to this step clears it again, away from it sets it.
void undo_note_saved();
// A new text (a load, F3, the start): every step and what it kept is
// dropped, and `changed` is cleared.
void undo_forget();
