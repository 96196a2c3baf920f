// The text window over the line list: which line holds the cursor
// (current_line, on screen row cursor_row), which line stands on the window's
// top row (top_line, line number top_line_index + 1), and how far the window
// is shifted sideways (scroll_col text columns hidden to its left, a multiple
// of SHIFT_COLS)
// with the cursor on screen column cursor_col; and the window's size, 23 rows
// of 80 columns unless it fits the terminal (text_rows, text_cols). Only these
// verbs change the eight fields, so they stay in step: current_line is always
// cursor_row - 2 lines after top_line, and the cursor's text column is always
// in view. They draw nothing; the caller repaints.
#pragma once

#include "line_store.h"

// The window's rows on the screen: from row 2, under the status line, down
// to the row above the key bar (row 24 of the PC's 25).
constexpr int TEXT_TOP = 2;
int text_bottom();

// The columns the window shifts sideways by at a time: one tab band, so that
// a shift never cuts a tab at the window's left edge.
constexpr int SHIFT_COLS = 8;

// Before the first load: the cursor on the window's first row and column.
void window_start();

// The window takes a new size, cols up to a line's 160 columns. The cursor's
// line stays in view, on its row or on the new last one, and the window is
// shifted sideways from its left end just as far as shows the cursor's column.
void window_resize(int cols, int rows);

// The cursor goes to the next line (the previous one for up), a row down
// (up); on the window's last (first) row the window follows it. True when
// the window moved, so that the caller scrolls the screen. The line must exist.
bool window_line_down();
bool window_line_up();

// Puts `line`, whose 0-based number is `index`, on screen row `row`, or higher
// up when fewer lines than that stand above it (the first lines of the text
// are never scrolled out of view), and makes it the cursor line.
void window_place(TextLine* line, long index, int row);

// The window scrolls so that the cursor's line stands on row `row`, as
// window_place would put it; the cursor stays on its line.
void window_scroll_to_row(int row);

// After a change of the list: `line` now stands where the cursor line stood,
// with its number and on its row; the top line is counted again from it.
void window_recount(TextLine* line);

// The list is released: the window names no line until it is placed again.
void window_release();

// Whether the cursor was put on a line since the last call: by a move a line
// down or up, a placing or a recount, also onto the line it stood on. The key
// loop then takes Ctrl-U's copy of the line. A resize moves the cursor to no
// other line and puts it nowhere.
bool window_take_arrival();

// The cursor's index in its line's text: cursor_col + scroll_col - 1.
int cursor_index();
// 1-based line number of the cursor: cursor_row + top_line_index - 1.
long cursor_line_number();

// Puts the cursor on text index `index` (0 to 159) of its line. A window that
// does not show that index shifts sideways by SHIFT_COLS columns at a time, as
// few times as bring it into view (a window narrower than 160 columns but not
// a multiple of SHIFT_COLS wide may then show blank columns past 160). True when the
// window shifted.
bool window_to_column(int index);
