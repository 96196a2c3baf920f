// The window never counts lines from the first line itself: a caller that
// knows the line's number passes it, so that moving the window costs at most
// its rows of links.
#include "editor_state.h"
#include "window.h"

#include <algorithm>

namespace {

// Set by the line moves and window_place, and so by window_recount; window_resize and
// window_scroll_to_row call place directly and leave it as it is.
bool arrived = false;

// `line` on screen row `row` or higher, as window_place has it.
void place(TextLine* line, long index, int row) {
    long above = row - TEXT_TOP;
    // Near the start of the text the row gives way: index 3 asked for on row 10 has above cut from
    // 8 to 3, so the line lands on row 5 and the top line is number 0.
    if (above > index) above = index;
    long moved = 0;
    editor.current_line = line;
    editor.top_line = step_lines(line, -above, &moved);
    editor.cursor_row = TEXT_TOP + static_cast<int>(above);
    editor.top_line_index = index - above;
}

}  // namespace

int text_bottom() { return TEXT_TOP + editor.text_rows - 1; }

void window_start() {
    arrived = false;
    window_to_column(0);
    editor.cursor_row = TEXT_TOP;
}

void window_resize(int cols, int rows) {
    editor.text_cols = cols < LINE_WIDTH ? cols : LINE_WIDTH;
    editor.text_rows = rows;
    if (!editor.current_line) return;  // before the first load: nothing to place
    // Number and column are derived from the fields that the steps below overwrite, so both are
    // taken first.
    long index = cursor_line_number() - 1;
    int column = cursor_index();
    // window_to_column shifts no further than it must, so starting from the old shift could leave
    // a widened window shifted for nothing.
    editor.scroll_col = 0;
    window_to_column(column);
    place(editor.current_line, index, std::min(editor.cursor_row, text_bottom()));
}

bool window_line_down() {
    arrived = true;
    editor.current_line = next_line(editor.current_line);
    if (editor.cursor_row < text_bottom()) {
        ++editor.cursor_row;
        return false;
    }
    editor.top_line = next_line(editor.top_line);
    ++editor.top_line_index;
    return true;
}

bool window_line_up() {
    arrived = true;
    editor.current_line = prev_line(editor.current_line);
    if (editor.cursor_row > TEXT_TOP) {
        --editor.cursor_row;
        return false;
    }
    editor.top_line = prev_line(editor.top_line);
    --editor.top_line_index;
    return true;
}

void window_place(TextLine* line, long index, int row) {
    arrived = true;
    place(line, index, row);
}

void window_scroll_to_row(int row) { place(editor.current_line, cursor_line_number() - 1, row); }

// The number comes from cursor_row and top_line_index, which must still be as before the change;
// the old top_line is replaced without being followed, so its record may be gone already.
void window_recount(TextLine* line) { window_place(line, cursor_line_number() - 1, editor.cursor_row); }

void window_release() { editor.current_line = editor.top_line = nullptr; }

bool window_take_arrival() {
    bool was = arrived;
    arrived = false;
    return was;
}

int cursor_index() { return editor.cursor_col + editor.scroll_col - 1; }

long cursor_line_number() { return editor.cursor_row + editor.top_line_index - 1; }

bool window_to_column(int index) {
    // With 80 columns and no shift, index 85 moves the shift to 8 and the cursor to screen column
    // 78.
    int scroll = editor.scroll_col;
    while (index < scroll) scroll -= SHIFT_COLS;
    while (index >= scroll + editor.text_cols) scroll += SHIFT_COLS;
    bool shifted = scroll != editor.scroll_col;
    editor.scroll_col = scroll;
    editor.cursor_col = index - scroll + 1;
    return shifted;
}
