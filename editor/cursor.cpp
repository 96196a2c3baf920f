// Cursor movement: the moving keys over the 23 x 80 window, sideways scrolling
// in steps of 8 columns, and the undo copy that every arrival on another line
// takes. The cursor rests only where an edit can start: on a byte that is not
// tab fill, or on the first byte of a tab, and never past text column 160.
#include "cursor.h"

#include <climits>
#include <cstring>

#include "console/console.h"
#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"

namespace {

uint8_t byte_under_cursor() { return editor.current_line->text[cursor_index()]; }

// One column to the right; past screen column 80 the window shifts 8 columns
// and the cursor keeps its text column.
void step_right() {
    if (++editor.cursor_col > SCREEN_COLS) {
        editor.cursor_col = SCREEN_COLS - 7;
        scroll_horizontal(+1);
    }
}

// After landing on another line the cursor may stand inside a tab.
void arrive() {
    snap_to_tab_start();
    show_position();
    take_undo_copy();
}

// PgUp and PgDn: the cursor goes up to a page of lines back or on and keeps
// its row, unless the first lines of the text would leave the window.
void page(long count) {
    long moved = 0;
    TextLine* line = step_lines(editor.current_line, count, &moved);
    long index = cursor_line_number() - 1 + (count < 0 ? -moved : moved);
    window_place(line, index, editor.cursor_row);
    redraw_window();
    arrive();
}

}  // namespace

int cursor_index() { return editor.cursor_col + editor.scroll_col - 1; }

void take_undo_copy() {
    std::memcpy(editor.undo_text, editor.current_line->text, LINE_WIDTH + 1);
}

void snap_to_tab_start() {
    const uint8_t* text = editor.current_line->text;
    if (text[cursor_index()] != TAB_FILL) return;
    while (cursor_index() % 8 != 0 && text[cursor_index()] == TAB_FILL) --editor.cursor_col;
    if (text[cursor_index()] != TAB_FILL) ++editor.cursor_col;
}

void scroll_horizontal(int direction) {
    editor.scroll_col += 8 * direction;
    redraw_window();
}

void cursor_up() {
    if (!editor.current_line->prev) return;
    if (window_line_up()) scroll_down_one();
    arrive();
}

void cursor_down() {
    if (!editor.current_line->next) return;
    if (window_line_down()) scroll_up_one();
    arrive();
}

void cursor_left() {
    if (cursor_index() == 0) return;
    if (--editor.cursor_col < 1) {
        // The cursor lands on the first column of the band that comes into view.
        editor.cursor_col = 1;
        scroll_horizontal(-1);
    }
    snap_to_tab_start();
    show_position();
}

void cursor_right() {
    int index = cursor_index();
    if (index + 1 >= LINE_WIDTH) return;
    if (byte_under_cursor() == TAB_FILL) {
        // A tab is crossed whole. The last tab of the line ends at column 160:
        // there is nothing behind it, so the cursor stays on it.
        int band_end = index | 7;
        if (band_end + 1 >= LINE_WIDTH) return;
        editor.cursor_col += band_end - index;
    }
    step_right();
    show_position();
}

void cursor_home() {
    editor.cursor_col = 1;
    if (editor.scroll_col != 0) {
        editor.scroll_col = 0;
        redraw_window();
    } else {
        show_position();
    }
}

void go_end_of_line() {
    int length = line_length(editor.current_line);
    int target = length == 0 ? 1 : length == LINE_WIDTH ? LINE_WIDTH : length + 1;
    if (target > editor.scroll_col + SCREEN_COLS) {
        int scroll = target - 72 - target % 8;
        editor.scroll_col = scroll > 80 ? 80 : scroll;
        editor.cursor_col = target - editor.scroll_col;
        redraw_window();
    } else if (target > editor.scroll_col) {
        editor.cursor_col = target - editor.scroll_col;
        show_position();
    } else {
        editor.scroll_col = 0;
        editor.cursor_col = target;
        redraw_window();
    }
}

void page_down() { page(TEXT_ROWS); }

void page_up() { page(-TEXT_ROWS); }

void start_of_file() {
    editor.cursor_col = 1;
    editor.scroll_col = 0;
    window_place(editor.first_line, 0, TEXT_TOP);
    redraw_window();
    arrive();
}

// The last line alone on the window's first row, blank rows below it.
void end_of_file() {
    long moved = 0;
    TextLine* last = step_lines(editor.current_line, LONG_MAX, &moved);
    window_place(last, cursor_line_number() - 1 + moved, TEXT_TOP);
    redraw_window();
    arrive();
}

void tab_forward() {
    int text_col = editor.cursor_col + editor.scroll_col;
    editor.cursor_col += 8 - (text_col - 1) % 8;
    if (editor.cursor_col > SCREEN_COLS) {
        if (editor.scroll_col < 80) {
            editor.cursor_col = SCREEN_COLS - 7;
            scroll_horizontal(+1);
        } else {
            editor.cursor_col = SCREEN_COLS;  // text column 160
        }
    }
    // Column 160 is no tab stop: inside the line's last tab the cursor goes
    // back to that tab's first byte.
    snap_to_tab_start();
    show_position();
}
