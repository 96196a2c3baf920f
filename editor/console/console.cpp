// Everything here works on the emulated machine only; the terminal side
// (terminal.cpp) is reached through present and poll, nowhere else.
#include "console/console.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/terminal.h"

// Emulates a text-mode screen and keyboard in one shared Console record: output calls write
// character and attribute cells and move the cursor, and input calls take key codes from the front
// of a queue. With a terminal as host the cells are painted to it and keys are polled from it;
// with the queue host nothing is painted and input ends once the queued keys run out. Output
// paints at a limited rate, but a wait that finds no key queued paints at once, so the user sees
// the latest cells before a key is expected. power_on resets the record and comes before any other
// use.
Console console;

namespace {

std::chrono::steady_clock::time_point last_present;

// Takes the window from console.cols and console.rows, so both must be set first. Window bounds
// are 1-based and inclusive, while the cursor is 0-based and counted from the screen's corner.
void blank_screen() {
    for (auto& row : console.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
    console.cursor_x = 0;
    console.cursor_y = 0;
    console.win_left = 1;
    console.win_top = 1;
    console.win_right = console.cols;
    console.win_bottom = console.rows;
}

// Falling short in either direction is enough. read_reply then drops every key but Esc.
void check_host_size() {
    console.small_screen = console.host_cols < console.min_cols || console.host_rows < console.min_rows;
}

void power_on(ConsoleHost host) {
    console.cols = SCREEN_COLS;
    console.rows = SCREEN_ROWS;
    blank_screen();
    console.cursor_shape = CURSOR_OVERWRITE;  // the usual underline
    console.attr = 0x07;
    console.keys.clear();
    console.host = host;
    console.input_closed = false;
    console.host_cols = SCREEN_COLS;
    console.host_rows = SCREEN_ROWS;
    console.min_cols = SCREEN_COLS;
    console.min_rows = SCREEN_ROWS;
    console.follows_host = false;
    console.host_resized = false;
    console.small_screen = false;
    console.end_seen = false;
    console.quit_at_poll = 0;
    console.quit_asked = false;
    console.mouse_col = console.mouse_row = 0;
}

void fill_row(int y, int x0, int x1, uint8_t attr) {
    for (int x = x0; x <= x1; ++x) console.cells[y][x] = Cell{' ', attr};
}

// Moves rows first..last (0-based) of columns left..right one row up or down,
// blanking the freed row with attr.
void scroll_region(int left, int top, int right, int bottom, int direction, uint8_t attr) {
    int width = right - left + 1;
    if (direction > 0) {
        // Copying runs away from the freed row, so each row is read before it is overwritten: for
        // rows 1 to 3, row 2 goes to 1, 3 to 2, then 3 is blanked. The downward case must run the
        // other way.
        for (int y = top; y < bottom; ++y)
            std::memcpy(&console.cells[y][left], &console.cells[y + 1][left], width * sizeof(Cell));
        fill_row(bottom, left, right, attr);
    } else {
        for (int y = bottom; y > top; --y)
            std::memcpy(&console.cells[y][left], &console.cells[y - 1][left], width * sizeof(Cell));
        fill_row(top, left, right, attr);
    }
}

// Writes one glyph at the cursor inside the window, advancing and wrapping
// at the window's right edge, scrolling the window at its bottom.
void window_put(uint8_t ch) {
    // Control codes are drawn as glyphs too; a newline does not move the cursor. In a window whose
    // right edge is 80, a glyph at cursor_x 79 advances it to 80, past the last index, and so
    // wraps.
    console.cells[console.cursor_y][console.cursor_x] = Cell{ch, console.attr};
    if (++console.cursor_x > console.win_right - 1) {
        console.cursor_x = console.win_left - 1;
        if (++console.cursor_y > console.win_bottom - 1) {
            console.cursor_y = console.win_bottom - 1;
            scroll_region(console.win_left - 1, console.win_top - 1, console.win_right - 1,
                          console.win_bottom - 1, 1, console.attr);
        }
    }
}

bool poll_terminal(int timeout_ms) {
    if (console.host != ConsoleHost::Terminal || console.input_closed) return false;
    // Input stays closed until the next power_on, but keys that are already queued are still
    // delivered.
    if (!terminal_poll_keys(timeout_ms)) console.input_closed = true;
    return !console.keys.empty();
}

}  // namespace

void console_reset_queue() { power_on(ConsoleHost::Queue); }

bool console_open_terminal() {
    // The reset comes first, under the queue host: a failed open leaves the console working
    // without a terminal, and nothing terminal_open stores here is wiped afterwards.
    power_on(ConsoleHost::Queue);
    if (!terminal_open()) return false;
    console.host = ConsoleHost::Terminal;
    return true;
}

void console_close() {
    if (console.host == ConsoleHost::Terminal) terminal_close();
    // Makes a second close harmless and turns later paints into no-ops.
    console.host = ConsoleHost::Queue;
}

void console_use_mouse() {
    if (console.host == ConsoleHost::Terminal) terminal_use_mouse();
}

// Sizes are clamped, so 0 columns becomes 1. The old contents, window and cursor are lost, and the
// caller has to draw again.
void console_resize(int cols, int rows) {
    console.cols = cols < 1 ? 1 : cols > MAX_SCREEN_COLS ? MAX_SCREEN_COLS : cols;
    console.rows = rows < 1 ? 1 : rows > MAX_SCREEN_ROWS ? MAX_SCREEN_ROWS : rows;
    blank_screen();
}

void console_follow_host(int min_cols, int min_rows) {
    console.follows_host = true;
    console.min_cols = min_cols;
    console.min_rows = min_rows;
    check_host_size();
}

// Only records the new size; cols and rows stay as they are until console_resize.
void console_host_resized(int cols, int rows) {
    console.host_cols = cols;
    console.host_rows = rows;
    console.host_resized = true;
    check_host_size();
}

// Reading clears the flag, so several resizes between two calls count as one. Until it is taken,
// wait_key_or_resize does not block.
bool console_take_resize() {
    bool resized = console.host_resized;
    console.host_resized = false;
    return resized;
}

void set_colors(int foreground, int background) {
    // Background goes in the high four bits, foreground in the low four: foreground 14 on
    // background 1 gives 0x1E.
    console.attr = static_cast<uint8_t>(((background & 15) << 4) | (foreground & 15));
}

void clear_screen() {
    for (int y = console.win_top - 1; y <= console.win_bottom - 1; ++y)
        fill_row(y, console.win_left - 1, console.win_right - 1, console.attr);
    console.cursor_x = console.win_left - 1;
    console.cursor_y = console.win_top - 1;
    console_present_throttled();
}

void clear_to_eol() {
    fill_row(console.cursor_y, console.cursor_x, console.win_right - 1, console.attr);
}

// A rectangle that is empty or leaves the screen is ignored, and the old window stays in force.
void text_window(int left, int top, int right, int bottom) {
    if (left < 1 || top < 1 || right > console.cols || bottom > console.rows || left > right ||
        top > bottom)
        return;
    console.win_left = left;
    console.win_top = top;
    console.win_right = right;
    console.win_bottom = bottom;
    console.cursor_x = left - 1;
    console.cursor_y = top - 1;
}

void move_cursor(int col, int row) {
    // Relative to the window: with win_left 11, column 3 is x = 12. A position outside the window
    // is ignored, not clamped.
    int x = console.win_left - 1 + col - 1;
    int y = console.win_top - 1 + row - 1;
    if (col < 1 || row < 1 || x > console.win_right - 1 || y > console.win_bottom - 1) return;
    console.cursor_x = x;
    console.cursor_y = y;
}

void cprintf(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n < 0) return;
    // vsnprintf returns the length the whole text would have had. A text of 300 characters is cut
    // to the 255 that fit before the closing zero.
    if (n >= static_cast<int>(sizeof text)) n = sizeof text - 1;
    for (int i = 0; i < n; ++i) window_put(static_cast<uint8_t>(text[i]));
    console_present_throttled();
}

void put_colored(int foreground, int background, const char* text) {
    uint8_t attr = static_cast<uint8_t>(((background & 15) << 4) | (foreground & 15));
    int x = console.cursor_x;
    int y = console.cursor_y;
    // Wraps at the screen's edge, not the window's, and never scrolls: text past the last row is
    // dropped. console.attr is left alone.
    for (const char* p = text; *p && y < console.rows; ++p) {
        console.cells[y][x] = Cell{static_cast<uint8_t>(*p), attr};
        if (++x == console.cols) {
            x = 0;
            ++y;
        }
    }
    if (y >= console.rows) {  // the cursor cannot stand below the screen
        y = console.rows - 1;
        x = console.cols - 1;
    }
    console.cursor_x = x;
    console.cursor_y = y;
    console_present_throttled();
}

// Shape 0 only asks for the current shape.
uint16_t set_cursor_shape(uint16_t shape) {
    if (shape == 0) return console.cursor_shape;
    console.cursor_shape = shape;
    return shape;
}

// The first and last screen rows stay put; on 25 rows, 0-based rows 1 to 23 move, whatever the
// window is.
void scroll_rows_up() { scroll_region(0, 1, console.cols - 1, console.rows - 2, 1, 0x03); }
void scroll_rows_down() { scroll_region(0, 1, console.cols - 1, console.rows - 2, -1, 0x03); }

bool input_ended() {
    if (!console.keys.empty()) return false;
    return console.host == ConsoleHost::Queue || console.input_closed;
}

// Once true, it stays true until the next power_on, and each call drops the keys queued since.
// With input closed as well, later waits end at once and read_key gives Esc.
bool console_quit_asked() {
    if (!console.quit_asked) {
        if (console.host == ConsoleHost::Terminal)
            console.quit_asked = terminal_quit_pending();
        else
            console.quit_asked = console.quit_at_poll > 0 && --console.quit_at_poll == 0;
        if (!console.quit_asked) return false;
        console.input_closed = true;
    }
    console.keys.clear();
    return true;
}

// For the queue host: with n = 3, two calls of console_quit_asked return false and the third true.
// 0 never asks.
void console_quit_at_poll(long n) { console.quit_at_poll = n; }

// Runs when a wait finds no key queued, before the paint, so cells it changes are shown. Null
// means no hook.
void (*console_before_wait)() = nullptr;

namespace {
void before_wait() {
    if (console_before_wait) console_before_wait();
}
}  // namespace

bool wait_key_available() {
    if (!console.keys.empty()) return true;
    before_wait();
    console_present();
    while (console.keys.empty() && !input_ended()) poll_terminal(-1);
    if (!console.keys.empty()) return true;
    // The screen is kept as it stood when the input first ran out; later waits must not overwrite
    // it. push_keys arms this again.
    if (!console.end_seen)
        std::memcpy(console.cells_at_end, console.cells, console.rows * sizeof console.cells[0]);
    console.end_seen = true;
    return false;
}

bool wait_key_or_resize() {
    if (!console.keys.empty()) return true;
    before_wait();
    console_present();
    while (console.keys.empty() && !input_ended() && !console.host_resized) poll_terminal(-1);
    // False means a resize alone ended the wait. The end of input counts as true, so the caller
    // goes on to read_key and gets Esc.
    return !console.keys.empty() || input_ended();
}

bool wait_key_for(int timeout_ms) {
    if (!console.keys.empty()) return true;
    before_wait();
    console_present();
    // Polls once only, so false may mean that time ran out or that input has ended.
    poll_terminal(timeout_ms);
    return !console.keys.empty();
}

uint8_t read_key() {
    if (!wait_key_available()) return KEY_ESC;
    uint8_t code = console.keys.front();
    console.keys.pop_front();
    // A click's cell is taken with its lead byte, before anyone reads the scan code.
    if (code == KEY_EXTENDED && console.keys.size() >= 3 && console.keys[0] == SCAN_MOUSE_CLICK) {
        // A click is queued as lead byte, scan code, column, row. Taking the last two out here
        // leaves the two codes of any other extended key.
        console.mouse_col = console.keys[1];
        console.mouse_row = console.keys[2];
        console.keys.erase(console.keys.begin() + 1, console.keys.begin() + 3);
    }
    return code;
}

uint8_t read_key_whole() {
    uint8_t key = read_key();
    if (key == KEY_EXTENDED) read_key();  // the scan code
    return key;
}

void push_keys(const uint8_t* codes, int count) {
    console.keys.insert(console.keys.end(), codes, codes + count);
    console.end_seen = false;
}

// True only for Enter, also with an empty reply; Esc or the end of input empties the buffer. size
// counts the closing zero and must be at least 1.
bool read_reply(char* buffer, int size) {
    int start_x = console.cursor_x;
    int y = console.cursor_y;
    int visible = SCREEN_COLS - 1 - start_x;  // keep the last column for the cursor
    if (visible < 1) visible = 1;
    int len = 0;
    buffer[0] = 0;
    auto echo = [&]() {
        // With 49 visible cells and 60 characters, first is 11: characters 11 to 59 show and the
        // cursor stands just after them.
        int first = len > visible ? len - visible : 0;  // long replies scroll inside the row
        for (int i = 0; i < visible; ++i) {
            int k = first + i;
            console.cells[y][start_x + i] = Cell{
                k < len ? static_cast<uint8_t>(buffer[k]) : static_cast<uint8_t>(' '), console.attr};
        }
        console.cursor_x = start_x + (len - first);
        console.cursor_y = y;
    };
    echo();
    for (;;) {
        if (!wait_key_available()) {
            buffer[0] = 0;
            return false;
        }
        uint8_t key = read_key_whole();
        if (key == KEY_EXTENDED) continue;  // an extended key has no meaning here
        if (console.small_screen && key != KEY_ESC) continue;  // typed where no reply shows
        if (key == KEY_ENTER) break;
        if (key == KEY_ESC) {
            len = 0;
            buffer[0] = 0;
            echo();
            return false;
        }
        if (key == KEY_BACKSPACE || key == 127) {
            if (len > 0) buffer[--len] = 0;
        } else if (key >= 32 && len < size - 1) {
            buffer[len++] = static_cast<char>(key);
            buffer[len] = 0;
        }
        echo();
    }
    buffer[len] = 0;
    return true;
}

void console_present() {
    if (console.host != ConsoleHost::Terminal) return;
    terminal_present(console);
    last_present = std::chrono::steady_clock::now();
}

// A paint skipped here is not scheduled for later; the cells wait for the next paint, at the
// latest when a wait finds the queue empty.
void console_present_throttled() {
    if (console.host != ConsoleHost::Terminal) return;
    auto now = std::chrono::steady_clock::now();
    if (now - last_present >= std::chrono::milliseconds(20)) console_present();
}
