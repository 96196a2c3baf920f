#include "editor_state.h"

#include <cstring>

#include "console/console.h"
#include "undo_history.h"
#include "window.h"

EditorState editor;

void editor_state_reset() {
    undo_forget();
    release_all_lines();
    std::memset(&editor, 0, sizeof editor);
    editor.text_rows = SCREEN_ROWS - 2;
    editor.text_cols = SCREEN_COLS;
    window_to_column(0);
    editor.cursor_row = TEXT_TOP;
}

void set_changed(bool changed) { editor.changed = changed ? 1 : 0; }
