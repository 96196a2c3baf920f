// Character and line editing: the insert mode, typing, Tab, the literal
// prefix, Del and Backspace with joins, delete to end of line, Enter, insert
// and delete line, undo line, and a paste that the terminal marks as one.
// Text behind an edit keeps its tab column (realign_tab_run). A line holds
// at most 159 columns: an edit that would put a character at column 160 or
// beyond is refused whole, the line stays as it was, and row 1 says why
// without taking the next key. So is a typed byte that the file would not
// read back as itself.
#pragma once

#include <cstdint>

#include "line_store.h"
#include "undo_history.h"

// Ins: insert mode on or off, shown in the Ins field and by the cursor's shape.
void toggle_insert();
void type_char(uint8_t ch);
void literal_char();  // Ctrl-P
// The text of a marked paste, up to its end, read whole and then put in as
// one change, as typing it in insert mode would make it whatever the mode,
// each line break (CR, LF or CR LF) as Enter there, so that a paste never
// types over what stands behind the cursor. All or nothing: a paste with a
// line that would pass column 159, or a byte the file cannot keep, is
// refused whole.
void paste();
void delete_char(int from_backspace);
void backspace();
// What Ctrl-P, a paste and Backspace do on a read-only file before the
// refusal: Ctrl-P takes its key, a paste its text, Backspace moves the
// cursor. True when there was something that the refusal then refuses.
bool take_literal_key();
bool take_paste();
bool backspace_cursor_move();
void delete_to_eol();
void split_line();
void insert_line();
void delete_line();
void undo_line();
// Alt-U and Alt-Y: the text a step of the history back (on), the cursor where
// it was then, the window placed as a jump places it.
void undo_last_step();
void redo_last_step();
// What the history's outcome asks for: the block and the cursor put back and
// the screen drawn again, then its message or notice shown.
void follow_step(const StepOutcome& outcome);
// Replace's edit of one line's 160 columns and its own end (line_store.h):
// the `count` bytes at `at` (text, no tab fill) become the `length` bytes of
// `with`, and the first tab run behind them keeps its column as it does for
// typing. False, and the text unchanged, when the line would reach column
// 160 (typing stops at 159).
bool replace_in_text(uint8_t* text, int* end, int at, int count, const uint8_t* with, int length);
