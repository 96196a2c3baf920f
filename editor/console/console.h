// The emulated PC text console: an 80 x 25 screen of (character, attribute)
// cells, a cursor with position and shape, a text window, and a keyboard queue
// of PC key codes (an extended key is 0 followed by its scan code).
// The editor sees only this; which host shows the cells and feeds the keys
// (a terminal, or a test that fills the queue) is plain data in `console.host`.
// A program may give the screen another size, up to 160 x 256, to follow its
// host's; the host shows as much of the screen as fits.
#pragma once

#include <cstdint>
#include <deque>

#include "console/key_codes.h"

// The PC's screen, which the console has unless it is resized.
constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int MAX_SCREEN_COLS = 160;
constexpr int MAX_SCREEN_ROWS = 256;

constexpr uint16_t CURSOR_HIDDEN = 0x2000;
constexpr uint16_t CURSOR_INSERT = 0x0207;
constexpr uint16_t CURSOR_OVERWRITE = 0x0607;

struct Cell {
    uint8_t ch;
    uint8_t attr;  // background * 16 + foreground
};

enum class ConsoleHost {
    Queue,     // keys come only from the queue; an empty queue is the end of input
    Terminal,  // keys come from the terminal; the screen is shown there
};

struct Console {
    Cell cells[MAX_SCREEN_ROWS][MAX_SCREEN_COLS];  // rows x cols of them in use
    int cols, rows;
    int cursor_x;  // 0-based, absolute
    int cursor_y;
    uint16_t cursor_shape;
    int win_left, win_top, win_right, win_bottom;  // 1-based, inclusive
    uint8_t attr;                                  // current colours
    std::deque<uint8_t> keys;
    ConsoleHost host;
    bool input_closed;  // the terminal has gone (end of file on the keyboard)
    // The host's own size (the terminal's; a test's for the queue), and the
    // smallest it may have.
    int host_cols, host_rows;
    int min_cols, min_rows;  // 80 x 25, unless console_follow_host set them
    bool follows_host;       // the program resizes the screen to the host's size
    bool host_resized;       // since console_take_resize
    // The host shows a notice instead of the screen (a host smaller than the
    // smallest size) and row 1 above it: only the keys that leave act.
    bool small_screen;
    // The screen as it stood when a wait for a key first found the input
    // ended: what a user would have seen at that prompt or message.
    Cell cells_at_end[MAX_SCREEN_ROWS][MAX_SCREEN_COLS];
    bool end_seen;
    // The queue's stand-in for an ending signal, for tests: it comes at the
    // poll that counts this down to 0 (none while it is 0); then quit_asked.
    long quit_at_poll;
    bool quit_asked;
    // The cell of the last click read (SCAN_MOUSE_CLICK), 0-based.
    int mouse_col, mouse_row;
};

extern Console console;

// Host selection. `console_open_terminal` returns false when no usable
// terminal is there; `console_close` restores the terminal in every case.
void console_reset_queue();
bool console_open_terminal();
void console_close();
// The host reports the mouse's clicks and wheel as keys from now on, until
// the console closes. Without this call none come.
void console_use_mouse();

// The screen's size. console_resize blanks it and sets the text window to the
// whole of it. console_follow_host says that the program will resize it to
// the host's size, and which host is too small for the screen.
void console_resize(int cols, int rows);
void console_follow_host(int min_cols, int min_rows);
// The host's side: its size is now cols x rows.
void console_host_resized(int cols, int rows);
// True once after each change of the host's size.
bool console_take_resize();

// Screen operations.
void set_colors(int foreground, int background);
void clear_screen();
void clear_to_eol();
void text_window(int left, int top, int right, int bottom);
void move_cursor(int col, int row);  // window-relative, 1-based
void cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void put_colored(int foreground, int background, const char* text);
uint16_t set_cursor_shape(uint16_t shape);  // 0 returns the current shape
void scroll_rows_up();    // rows 2 to the last but one, freed row blank in cyan on black
void scroll_rows_down();

// Keyboard.
uint8_t read_key();        // waits; returns Esc once input has ended
// Reads one key whole: an ordinary key gives its code, an extended key (its
// 0 and its scan code) gives KEY_EXTENDED.
uint8_t read_key_whole();
bool wait_key_available(); // waits until a key is there; false when input has ended
// As wait_key_available, but also returns when the host's size changed: false
// then when no key is there (and the input has not ended).
bool wait_key_or_resize();
bool input_ended();
// Waits at most timeout_ms for a key (0: looks only); true when one is there.
// The screen goes out first, as before any wait for a key.
bool wait_key_for(int timeout_ms);
// Called before any wait for a key that finds none there: the program puts
// its work where a kill cannot take it. Null: nothing.
extern void (*console_before_wait)();
// Long commands ask this between pieces of their work and stop at a whole
// text when it is true: a signal asked the program to end. The input counts
// as ended from then on, and the keys typed ahead go.
bool console_quit_asked();
// A test's ending signal at the n-th console_quit_asked from now.
void console_quit_at_poll(long n);
void push_keys(const uint8_t* codes, int count);

// Reads a reply at the cursor with echo; Backspace edits, Enter ends, Esc
// gives the reply up. Stores at most size - 1 bytes and the terminator.
// True when Enter ended it; an Esc or the end of input leaves it empty.
bool read_reply(char* buffer, int size);

// Presents the screen to the host now (before a wait), or at most every 20 ms
// while the program draws.
void console_present();
void console_present_throttled();
