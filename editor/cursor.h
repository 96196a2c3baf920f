// Cursor movement: the moving keys, sideways scrolling in steps of 8 columns,
// and the undo copy that every arrival on another line takes.
#pragma once

// The cursor's index in its line's text: cursor_col + scroll_col - 1.
int cursor_index();
void snap_to_tab_start();
void scroll_horizontal(int direction);  // -1: window shows text further left, +1: right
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
