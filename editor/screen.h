// The editor's screen: status line (also the message and prompt line) on
// row 1, the text window on rows 2 to 24, the key bar on row 25. All drawing
// goes through the console; after any drawing the console's colours are cyan
// on black again.
#pragma once

#include "line_store.h"
#include "window.h"

enum PcColour {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, LIGHT_GREY = 7, LIGHT_CYAN = 11, WHITE = 15
};

void draw_key_bar();
void draw_status(int full);
void show_position();
void show_message(const char* text);
void draw_line(const TextLine* line);
void redraw_window();
// The window's rows move one up (down) on the screen and the cursor line is
// drawn on the row that came free, after the window moved (window.h).
void scroll_up_one();
void scroll_down_one();
// The change mark of a command that changes only the current line.
void mark_changed();
// Shows the prompt and reads the reply into buffer (size bytes with the terminator).
void prompt_reply(const char* prompt, char* buffer, int size);
// Shows a message ending in "Press any key...", takes one key whole, redraws the status line.
void press_any_key(const char* message);
// Reads one key whole: an extended key's leading 0 and its scan code.
void read_key_whole();
// The cursor shape of the current mode.
uint16_t mode_cursor_shape();
// Puts the console cursor at the editor's cursor.
void place_cursor();
