// The walk passes runs of packed lines whole (step_lines).
#include "goto_marker.h"

#include <cstdlib>

#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"

void goto_line(long n) {
    if (n < 1) {
        mark_status(1);
        return;
    }
    window_to_column(0);
    long index = 0;
    TextLine* line = step_lines(editor.first_line, n - 1, &index);
    window_place(line, index, editor.cursor_row);
    mark_status(1);
    mark_window();
}

void goto_line_prompt() {
    char reply[REPLY_SIZE];
    prompt_reply("Enter line number: ", reply, REPLY_SIZE);
    // The usual decimal conversion: leading white space, one sign, digits up
    // to the first other character; no number gives 0. Out-of-range numbers
    // saturate, so a huge one still means the last line.
    goto_line(std::strtol(reply, nullptr, 10));
}

void set_marker(int k) { editor.marker_line[k] = cursor_line_number(); }

void goto_marker(int k) { goto_line(editor.marker_line[k]); }
