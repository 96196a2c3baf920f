// Cursor movement: the moving keys over the window (23 x 80 on the PC's
// screen; a page is the window's height), and the undo copy
// that every arrival on another line takes. The cursor rests only where an
// edit can start: on a byte that is not tab fill, or on the first byte of a
// tab, and never past text column 160. The window's verbs (window.h) move it
// and shift the window sideways.
#pragma once

void snap_to_tab_start();
// Puts the cursor on text index `index` of its line (window_to_column) and
// repaints the window when it shifted.
void cursor_to_column(int index);
void take_undo_copy();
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
