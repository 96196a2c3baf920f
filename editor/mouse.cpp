// Clicks and the wheel move the cursor and the window by the window's verbs,
// as the keys do; the key bar's labels are the screen's.
#include "mouse.h"

#include <algorithm>

#include "console/console.h"
#include "console/key_codes.h"
#include "cursor.h"
#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"

uint8_t mouse_key(uint8_t scan) {
    if (scan != SCAN_MOUSE_CLICK || console.mouse_row + 1 != key_bar_row()) return scan;
    uint8_t key = key_bar_key(console.mouse_col + 1);
    return key ? key : scan;
}

void click_in_text() {
    int row = console.mouse_row + 1, col = console.mouse_col + 1;
    if (row < TEXT_TOP || row > text_bottom() || col > editor.text_cols) return;
    long moved = 0;
    TextLine* line = step_lines(editor.top_line, row - TEXT_TOP, &moved);
    // A click on the cursor's own line moves the cursor along it only.
    if (line != editor.current_line)
        window_place(line, editor.top_line_index + moved, TEXT_TOP + static_cast<int>(moved));
    cursor_to_column(std::min(editor.scroll_col + col - 1, LINE_WIDTH - 1));
    snap_to_tab_start();
    mark_position();
}

void scroll_window(int lines) {
    long moved = 0;
    TextLine* top = step_lines(editor.top_line, lines, &moved);
    if (moved == 0) return;
    long top_index = editor.top_line_index + (lines < 0 ? -moved : moved);
    long cursor_index = cursor_line_number() - 1;
    long bottom_index = top_index + editor.text_rows - 1;
    TextLine* line = editor.current_line;
    long index = std::clamp(cursor_index, top_index, bottom_index);
    bool other_line = index != cursor_index;
    if (other_line) {
        long passed = 0;
        line = step_lines(top, index - top_index, &passed);
        index = top_index + passed;
    }
    int row = TEXT_TOP + static_cast<int>(index - top_index);
    if (other_line)
        window_place(line, index, row);
    else
        window_scroll_to_row(row);
    mark_window();
    if (other_line) {
        snap_to_tab_start();
        mark_position();
    }
}
