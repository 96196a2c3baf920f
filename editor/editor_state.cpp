/*
 * The one state object lives here; its reset releases the lines before zeroing the pointers to
 * them.
 */
#include "editor_state.h"

#include <cstring>

#include "console/console.h"

EditorState editor;

void editor_state_reset() {
    release_all_lines();
    std::memset(&editor, 0, sizeof editor);
    editor.text_rows = SCREEN_ROWS - 2;
    editor.text_cols = SCREEN_COLS;
}

void set_changed(bool changed) { editor.changed = changed ? 1 : 0; }
