// The editor's screen: status line (also the message and prompt line) on
// row 1, the text window on rows 2 to 24, the key bar on row 25, and the
// questions asked there; with --fit the window and the key bar follow the
// terminal's size, while row 1 and the help keep the PC's places. Commands
// mark what they changed (the mark_ verbs), and the key loop brings the
// screen up to date once per key (redisplay); what is drawn at once (a
// message, a question, the help) first draws what was marked before it, so
// that a command that waits for a key inside shows everything up to then.
// After any of these the console's colours are cyan on black again (but for
// leave_screen).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "line_store.h"
#include "window.h"

enum PcColour {
    BLACK = 0, BLUE = 1, GREEN = 2, CYAN = 3, LIGHT_GREY = 7, LIGHT_CYAN = 11, WHITE = 15
};

// --fit: the screen and the window take the terminal's size, at most 160
// columns (a line's width), at least 80 x 24 (a smaller terminal shows the
// size notice meanwhile). Nothing when that is the size they have; else
// everything is drawn again, when `redraw`.
void fit_screen(bool redraw);
// The start-up screen: cleared in cyan on black, the key bar drawn.
void start_screen();
// The screen left to the shell: cleared in light grey on black.
void leave_screen();
void draw_key_bar();
// The key bar's row, and the scan code of the function key whose label
// stands at column `col` there (1-based), or 0.
int key_bar_row();
uint8_t key_bar_key(int col);

// What a command changed, drawn by the next redisplay or by whatever is drawn
// at once before it: every row of the window (and the cursor's shape of the
// mode); the cursor line's row; the status line's fields (`full`: the whole
// row, title and name too); the position field; the Chng field. The scroll
// marks come after the window moved one line (window.h): its rows move one
// up (down) on the screen and the cursor line is drawn on the row that came free.
void mark_window();
void mark_cursor_line();
void mark_status(int full);
void mark_position();
void mark_changed_field();
void mark_scroll_up();
void mark_scroll_down();
// The key loop's: the screen brought up to date from what was marked.
void redisplay();
// A wait for the next key inside a command, which leaves the key for the key
// loop, with the screen up to date meanwhile; false when the input has ended.
bool wait_key_in_sight();

// Drawn at once: the redisplay's own, and for tests.
void draw_status(int full);
void show_position();
void redraw_window();
void draw_line(const TextLine* line);
// The Chng field as `changed` has it now.
void show_changed_mark();

// The Ins field and the cursor shape of the mode: the shape of insert mode,
// or in overwrite mode the one the console had at start-up.
void show_insert_mode();
// The prefix key at columns 78 and 79 ("^K", "^Q"; "  " takes it away).
void show_prefix(const char* text);
void show_message(const char* text);
// A notice on row 1 that needs no answer: the key after it is not taken
// from the user but acts, and row 1 shows the status line again before it
// does (end_notice).
void show_notice(const char* text);
void end_notice();
// The message, presented at once: a long piece of work follows.
void show_message_now(const char* text);
// `count` bytes of the cursor line from the cursor on, black on cyan.
void highlight_at_cursor(const uint8_t* text, int count);
// The text window's rows cleared in the given colours (its own colours
// return with the next redraw).
void clear_text_rows(int fg, int bg);
// Lines written from (col, first_row) down, black on light grey.
void draw_panel(const char* const* lines, int count, int col, int first_row);
// Shows the prompt and reads the reply into buffer (size bytes with the
// terminator); true when Enter ended it, false when it was given up.
bool prompt_reply(const char* prompt, char* buffer, int size);
// Shows a message ending in "Press any key...", takes one key whole, redraws the status line.
void press_any_key(const char* message);
// One key as an answer: read whole, letters a to z upper-cased; an extended
// key gives 0 and so answers nothing.
uint8_t read_answer_key();
// Shows `question` on the message line and reads answer keys until one of
// `answers` comes, and returns it. Once the input has ended every read gives
// Esc; with `stop_at_end` the question gives up instead, before each key,
// and returns 0.
uint8_t ask(const char* question, std::initializer_list<uint8_t> answers, bool stop_at_end = false);
// The cursor shape of the current mode.
uint16_t mode_cursor_shape();
// Puts the console cursor at the editor's cursor.
void place_cursor();
