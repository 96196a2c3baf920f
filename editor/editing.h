// Character and line editing: the insert mode, typing, Tab, the literal
// prefix, Del and Backspace with joins, delete to end of line, Enter, insert
// and delete line, undo line, and a paste that the terminal marks as one. Text behind an edit keeps its tab column
// (realign_tab_run), and no edit drops a character off the end of the
// 160-column line: an edit that would is refused, silently, like the other
// column-limit refusals.
#pragma once

#include <cstdint>

#include "line_store.h"

// Ins: insert mode on or off, shown in the Ins field and by the cursor's shape.
void toggle_insert();
void realign_tab_run(TextLine* line, int p, int old_width);
void type_char(uint8_t ch);
void literal_char();  // Ctrl-P
// The text of a marked paste, up to its end: typed as in insert mode whatever
// the mode, each line break (CR, LF or CR LF) as Enter there, so that a
// paste never types over what stands behind the cursor.
void paste();
void delete_char(int from_backspace);
void backspace();
void delete_to_eol();
void split_line();
void insert_line();
void delete_line();
void undo_line();
// Replace's edit of one line's 160 columns: the `count` bytes at `at` (text,
// no tab fill) become the `length` bytes of `with`, and the first tab run
// behind them keeps its column as it does for typing. False, and the text
// unchanged, when the line would reach column 160 (typing stops at 159).
bool replace_in_text(uint8_t* text, int at, int count, const uint8_t* with, int length);
