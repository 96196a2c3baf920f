// Each move repaints only what it changed: the position field, the row that
// scrolled into view, or the whole window after a page, a jump or a
// sideways shift.
#include "cursor.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"

namespace {

uint8_t byte_under_cursor() { return editor.current_line->text[cursor_index()]; }

bool copy_asked = false;

// After landing on another line the cursor may stand inside a tab.
void arrive() {
    snap_to_tab_start();
    mark_position();
}

// PgUp and PgDn: the cursor goes up to a page of lines back or on and keeps
// its row, unless the first lines of the text would leave the window.
void page(long count) {
    long moved = 0;
    TextLine* line = step_lines(editor.current_line, count, &moved);
    long index = cursor_line_number() - 1 + (count < 0 ? -moved : moved);
    window_place(line, index, editor.cursor_row);
    mark_window();
    arrive();
}

}  // namespace

void mark_undo_copy() { copy_asked = true; }

void renew_undo_copy(bool lines_changed) {
    bool arrived = window_take_arrival();
    if ((arrived || lines_changed || copy_asked) && editor.current_line) {
        std::memcpy(editor.undo_text, editor.current_line->text, LINE_WIDTH + 1);
        editor.undo_end = editor.current_line->end;
    }
    copy_asked = false;
}

void snap_to_tab_start() {
    const uint8_t* text = editor.current_line->text;
    int index = cursor_index();
    if (text[index] != TAB_FILL) return;
    while (index % TAB_WIDTH != 0 && text[index] == TAB_FILL) --index;
    if (text[index] != TAB_FILL) ++index;
    // The tab's first byte may stand left of the window.
    if (window_to_column(index)) mark_window();
}

void cursor_to_column(int index) {
    if (window_to_column(index)) mark_window();
}

void cursor_up() {
    if (!editor.current_line->prev) return;
    if (window_line_up()) mark_scroll_down();
    arrive();
}

void cursor_down() {
    if (!editor.current_line->next) return;
    if (window_line_down()) mark_scroll_up();
    arrive();
}

void cursor_left() {
    int index = cursor_index();
    if (index == 0) return;
    // From the window's first column the cursor lands on the first column of
    // the columns that come into view.
    cursor_to_column(editor.cursor_col == 1 ? index - SHIFT_COLS : index - 1);
    snap_to_tab_start();
    mark_position();
}

void cursor_right() {
    int index = cursor_index();
    if (index + 1 >= LINE_WIDTH) return;
    if (byte_under_cursor() == TAB_FILL) {
        // A tab is crossed whole. The last tab of the line ends at column 160:
        // there is nothing behind it, so the cursor stays on it.
        int band_end = index + TAB_WIDTH - 1 - index % TAB_WIDTH;
        if (band_end + 1 >= LINE_WIDTH) return;
        index = band_end;
    }
    cursor_to_column(index + 1);
    mark_position();
}

void cursor_home() {
    if (window_to_column(0))
        mark_window();
    else
        mark_position();
}

void go_end_of_line() {
    // Behind the text; on a full line, on its last column.
    int target = std::min(line_length(editor.current_line), LINE_WIDTH - 1);
    bool shifted = false;
    if (target < editor.scroll_col) {
        shifted = window_to_column(0);  // the window goes back to its left end
    } else if (target >= editor.scroll_col + editor.text_cols) {
        // Shifted right, the window keeps the column behind the cursor in view
        // where the line has one.
        shifted = window_to_column(std::min(target + 1, LINE_WIDTH - 1));
    }
    window_to_column(target);
    if (shifted)
        mark_window();
    else
        mark_position();
}

void page_down() { page(editor.text_rows); }

void page_up() { page(-editor.text_rows); }

void start_of_file() {
    window_to_column(0);
    window_place(editor.first_line, 0, TEXT_TOP);
    mark_window();
    arrive();
}

// The last line alone on the window's first row, blank rows below it.
void end_of_file() {
    long moved = 0;
    TextLine* last = step_lines(editor.current_line, LONG_MAX, &moved);
    window_place(last, cursor_line_number() - 1 + moved, TEXT_TOP);
    mark_window();
    arrive();
}

void tab_forward() {
    int index = cursor_index();
    // The first column of the next tab band; from the last band, column 160.
    cursor_to_column(std::min(index + TAB_WIDTH - index % TAB_WIDTH, LINE_WIDTH - 1));
    // Column 160 is no tab stop: inside the line's last tab the cursor goes
    // back to that tab's first byte.
    snap_to_tab_start();
    mark_position();
}
