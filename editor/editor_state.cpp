#include "editor_state.h"

#include <cstring>

EditorState editor;

void editor_state_reset() {
    release_all_lines();
    std::memset(&editor, 0, sizeof editor);
    editor.cursor_col = 1;
    editor.cursor_row = 2;
}
