// The editor's screen layout and its drawing operations: key bar, status line
// with its fields, messages and prompts, and the text window. Commands draw
// only through these, so the layout's columns and colours live in one place.
#include "screen.h"

#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "text_encoding.h"

namespace {

constexpr int FILE_NAME_COL = 40;
constexpr int FILE_NAME_WIDTH = 38;  // up to column 77: 78 and 79 show the prefix keys

void put_at(int col, int row, int fg, int bg, const char* text) {
    move_cursor(col, row);
    put_colored(fg, bg, text);
}

void line_colours(const TextLine* line, int* fg, int* bg) {
    *fg = line->in_block ? BLACK : CYAN;
    *bg = line->in_block ? GREEN : BLACK;
}

}  // namespace

void place_cursor() { move_cursor(editor.cursor_col, editor.cursor_row); }

uint16_t mode_cursor_shape() { return editor.insert_mode ? CURSOR_INSERT : CURSOR_OVERWRITE; }

void draw_key_bar() {
    static const char* const pairs[10][2] = {
        {" F1", "-Hlp"},  {" F2", "-Save"}, {" F3", "-File"}, {" F4", "-Goto"},
        {" F5", "-BegB"}, {" F6", "-EndB"}, {" F7", "-HidB"}, {" F8", "-DelB"},
        {" F9", "-CopB"}, {" F0", "-MovB "}};
    move_cursor(1, SCREEN_ROWS);
    for (const auto& pair : pairs) {
        put_colored(WHITE, BLUE, pair[0]);
        put_colored(LIGHT_CYAN, BLUE, pair[1]);
    }
    set_colors(CYAN, BLACK);
}

void show_position() {
    uint16_t shape = set_cursor_shape(0);
    set_cursor_shape(CURSOR_HIDDEN);
    char text[40];
    int n = std::snprintf(text, sizeof text, "%3d:%-4ld", editor.cursor_col + editor.scroll_col,
                          cursor_line_number());
    // A shorter number than the last one must not leave its old digits behind.
    while (n < 11 && n < static_cast<int>(sizeof text) - 1) text[n++] = ' ';
    text[n] = 0;
    put_at(12, 1, LIGHT_GREY, BLUE, text);
    place_cursor();
    set_colors(CYAN, BLACK);
    set_cursor_shape(shape);
}

void draw_status(int full) {
    if (full) {
        char blanks[SCREEN_COLS + 1];
        std::memset(blanks, ' ', SCREEN_COLS);
        blanks[SCREEN_COLS] = 0;
        put_at(1, 1, LIGHT_CYAN, BLUE, blanks);
        put_at(2, 1, WHITE, BLUE, "QM Editor ");
    }
    show_position();
    put_at(23, 1, LIGHT_GREY, BLUE, editor.new_file ? "New" : "   ");
    put_at(27, 1, LIGHT_GREY, BLUE, editor.insert_mode ? "Ins" : "   ");
    if (editor.read_only) put_at(31, 1, LIGHT_GREY, BLUE, "R/O");
    put_at(35, 1, LIGHT_GREY, BLUE, editor.changed ? "Chng" : "    ");
    if (full) {
        const char* name = name_for_screen(editor.file_name);
        size_t len = std::strlen(name);
        char shown[FILE_NAME_WIDTH + 1];
        if (len > FILE_NAME_WIDTH) {  // a long path shows its end, where the file's own name is
            std::memcpy(shown, "...", 3);
            std::memcpy(shown + 3, name + len - (FILE_NAME_WIDTH - 3), FILE_NAME_WIDTH - 3);
            shown[FILE_NAME_WIDTH] = 0;
        } else {
            std::memcpy(shown, name, len + 1);
        }
        put_at(FILE_NAME_COL, 1, LIGHT_CYAN, BLUE, shown);
    }
    place_cursor();
    set_colors(CYAN, BLACK);
}

void show_message(const char* text) {
    char blanks[SCREEN_COLS + 1];
    std::memset(blanks, ' ', SCREEN_COLS);
    blanks[SCREEN_COLS] = 0;
    put_at(1, 1, LIGHT_CYAN, BLUE, blanks);
    put_at(2, 1, WHITE, BLUE, text);
    set_colors(CYAN, BLACK);
}

void draw_line(const TextLine* line) {
    uint16_t shape = set_cursor_shape(0);
    set_cursor_shape(CURSOR_HIDDEN);
    std::memcpy(editor.work_buffer, line->text + editor.scroll_col, SCREEN_COLS);
    editor.work_buffer[SCREEN_COLS] = 0;
    int fg, bg;
    line_colours(line, &fg, &bg);
    put_colored(fg, bg, editor.work_buffer);
    set_cursor_shape(shape);
}

void redraw_window() {
    set_cursor_shape(CURSOR_HIDDEN);
    set_colors(CYAN, BLACK);
    const TextLine* line = editor.top_line;
    for (int row = TEXT_TOP; row <= TEXT_BOTTOM; ++row) {
        move_cursor(1, row);
        if (line) {
            draw_line(line);
            line = line->next;
        } else {
            clear_to_eol();
        }
    }
    show_position();
    set_cursor_shape(mode_cursor_shape());
}

void scroll_up_one() {
    scroll_rows_up();
    move_cursor(1, TEXT_BOTTOM);
    draw_line(editor.current_line);
}

void scroll_down_one() {
    scroll_rows_down();
    move_cursor(1, TEXT_TOP);
    draw_line(editor.current_line);
}

void mark_changed() {
    if (!editor.changed) {
        editor.changed = 1;
        put_at(35, 1, LIGHT_GREY, BLUE, "Chng");
        set_colors(CYAN, BLACK);
    }
    show_position();
}

void prompt_reply(const char* prompt, char* buffer, int size) {
    show_message(prompt);
    set_colors(WHITE, BLUE);  // the echo follows the prompt in its colours
    read_reply(buffer, size);
    set_colors(CYAN, BLACK);
}

void read_key_whole() {
    if (read_key() == 0) read_key();
}

void press_any_key(const char* message) {
    show_message(message);
    read_key_whole();
    draw_status(1);
}
