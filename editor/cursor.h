// Cursor movement: the moving keys, sideways scrolling in steps of 8 columns,
// and the undo copy that every arrival on another line takes.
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
