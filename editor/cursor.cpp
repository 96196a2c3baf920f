// Cursor movement. The undo copy and the tab snap are shared by every command
// that lands the cursor on a line.
#include "cursor.h"

#include <cstring>

#include "line_store.h"
#include "screen.h"

void take_undo_copy() {
    std::memcpy(editor.undo_text, editor.current_line->text, LINE_WIDTH + 1);
}

void snap_to_tab_start() {
    const uint8_t* text = editor.current_line->text;
    auto index = [] { return editor.cursor_col + editor.scroll_col - 1; };
    if (text[index()] != TAB_FILL) return;
    while (index() % 8 != 0 && text[index()] == TAB_FILL) --editor.cursor_col;
    if (text[index()] != TAB_FILL) ++editor.cursor_col;
}

void scroll_horizontal(int direction) {
    editor.scroll_col += 8 * direction;
    redraw_window();
}

void cursor_up() {}
void cursor_down() {}
void cursor_left() {}
void cursor_right() {}
void cursor_home() {}
void go_end_of_line() {}
void page_up() {}
void page_down() {}
void start_of_file() {}
void end_of_file() {}
void tab_forward() {}
