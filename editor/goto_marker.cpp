// Go to a line by number, and the four line markers. Every path ends in
// goto_line, which walks from the first line and keeps line n on the cursor's
// screen row (or higher up near the start of the text). Markers are plain
// line numbers: they do not follow their lines.
#include "goto_marker.h"

#include <cstdlib>

#include "cursor.h"
#include "line_store.h"
#include "screen.h"

void goto_line(long n) {
    if (n < 1) {
        draw_status(1);
        return;
    }
    editor.cursor_col = 1;
    editor.scroll_col = 0;
    int row = editor.cursor_row;
    editor.cursor_row = TEXT_TOP;
    editor.top_line_index = 0;
    editor.top_line = editor.current_line = editor.first_line;
    while (editor.cursor_row + editor.top_line_index <= n && editor.current_line->next) {
        if (editor.cursor_row < row) {
            ++editor.cursor_row;
        } else {
            editor.top_line = editor.top_line->next;
            ++editor.top_line_index;
        }
        editor.current_line = editor.current_line->next;
    }
    draw_status(1);
    redraw_window();
    take_undo_copy();
}

void goto_line_prompt() {
    prompt_reply("Enter line number: ", editor.work_buffer, REPLY_SIZE);
    // The usual decimal conversion: leading white space, one sign, digits up
    // to the first other character; no number gives 0. Out-of-range numbers
    // saturate, so a huge one still means the last line.
    goto_line(std::strtol(editor.work_buffer, nullptr, 10));
}

void set_marker(int k) { editor.marker_line[k] = cursor_line_number(); }

void goto_marker(int k) { goto_line(editor.marker_line[k]); }
