// Cursor movement: the moving keys over the window (23 x 80 on the PC's
// screen; a page is the window's height), and Ctrl-U's undo copy of the
// cursor line. The cursor rests only where an edit can start: on a byte that
// is not tab fill, or on the first byte of a tab, and never past text column
// 160. The window's verbs (window.h) move it
// and shift the window sideways.
#pragma once

void snap_to_tab_start();
// Puts the cursor on text index `index` of its line (window_to_column) and
// repaints the window when it shifted.
void cursor_to_column(int index);
// Ctrl-U gives back the cursor line as it was when the cursor was last put
// on a line or the lines last changed: the key loop takes that copy after
// each key (renew_undo_copy), from what the window and the history say. A
// command that takes it in another case too asks for it (mark_undo_copy).
void mark_undo_copy();
// The key loop's: the copy taken when the window put the cursor on a line,
// when `lines_changed`, or when a command asked for it.
void renew_undo_copy(bool lines_changed);
void cursor_up();
void cursor_down();
void cursor_left();
void cursor_right();
void cursor_home();
void go_end_of_line();
void page_up();
void page_down();
void start_of_file();
void end_of_file();
void tab_forward();  // Tab in overwrite mode
