// The text window over the line list: which line holds the cursor
// (current_line, on screen row cursor_row) and which line stands on the
// window's top row (top_line, line number top_line_index + 1). Only these
// verbs change the four fields, so they stay in step: current_line is always
// cursor_row - 2 lines after top_line. They draw nothing; the caller repaints.
#pragma once

#include "line_store.h"

// The window's rows on the screen: 23 lines of text under the status line.
constexpr int TEXT_TOP = 2;
constexpr int TEXT_BOTTOM = 24;
constexpr int TEXT_ROWS = TEXT_BOTTOM - TEXT_TOP + 1;

// The cursor goes to the next line (the previous one for up), a row down
// (up); on the window's last (first) row the window follows it. True when
// the window moved, so that the caller scrolls the screen. The line must exist.
bool window_line_down();
bool window_line_up();

// Puts `line`, whose 0-based number is `index`, on screen row `row`, or higher
// up when fewer lines than that stand above it (the first lines of the text
// are never scrolled out of view), and makes it the cursor line.
void window_place(TextLine* line, long index, int row);

// After a change of the list: `line` now stands where the cursor line stood,
// with its number and on its row; the top line is counted again from it.
void window_recount(TextLine* line);
