// The layout's columns and colours live here alone (STATUS_FIELDS,
// line_colours), and each operation puts the console's colours back itself.
#include "editor_state.h"
#include "screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/key_codes.h"
#include "file_characters.h"
#include "window.h"

namespace {

// The status line's fields on row 1, all on blue. A flag field shows its
// text while its flag is set, else as many blanks.
enum StatusField {
    FIELD_ROW, FIELD_TITLE, FIELD_POSITION, FIELD_NEW, FIELD_INSERT, FIELD_READ_ONLY,
    FIELD_CHANGED, FIELD_FILE_NAME, FIELD_PREFIX,
};
struct FieldLayout {
    int col;
    int width;
    int fg;
    const char* text;  // a flag's text
};
constexpr FieldLayout STATUS_FIELDS[] = {
    {1, SCREEN_COLS, LIGHT_CYAN, nullptr},  // the row's blank background, as wide as the window
    {2, 10, WHITE, "QM Editor "},           // also where a message starts, in the same colours
    {12, 11, LIGHT_GREY, nullptr},          // column:line, "%3d:%-4ld", blanks behind
    {23, 3, LIGHT_GREY, "New"},
    {27, 3, LIGHT_GREY, "Ins"},
    {31, 3, LIGHT_GREY, "R/O"},
    {35, 4, LIGHT_GREY, "Chng"},
    {40, 38, LIGHT_CYAN, nullptr},  // up to column 77: 78 and 79 show the prefix keys
    {78, 2, LIGHT_GREY, nullptr},
};
constexpr int STATUS_ROW = 1;

void put_at(int col, int row, int fg, int bg, const char* text) {
    move_cursor(col, row);
    put_colored(fg, bg, text);
}

void draw_field(StatusField field, const char* text) {
    const FieldLayout& layout = STATUS_FIELDS[field];
    put_at(layout.col, STATUS_ROW, layout.fg, BLUE, text);
}

void draw_flag(StatusField field, bool on) {
    static const char blanks[] = "        ";
    const FieldLayout& layout = STATUS_FIELDS[field];
    draw_field(field, on ? layout.text : blanks + (sizeof blanks - 1 - layout.width));
}

// Row 1 blanked in the row's colours.
void blank_status_row() {
    char blanks[LINE_WIDTH + 1];
    std::memset(blanks, ' ', editor.text_cols);
    blanks[editor.text_cols] = 0;
    draw_field(FIELD_ROW, blanks);
}

void restore_colours() { set_colors(CYAN, BLACK); }

void line_colours(int in_block, int* fg, int* bg) {
    *fg = in_block ? BLACK : CYAN;
    *bg = in_block ? GREEN : BLACK;
}

// The window's width of a line's text from scroll_col at the cursor, in its
// colours; blank past the line's 160 columns.
void draw_text(const uint8_t* text, int in_block) {
    uint16_t shape = set_cursor_shape(0);
    set_cursor_shape(CURSOR_HIDDEN);
    char shown[LINE_WIDTH + 1];
    int width = editor.text_cols;
    int from_text = std::min(width, LINE_WIDTH - editor.scroll_col);
    std::memcpy(shown, text + editor.scroll_col, from_text);
    std::memset(shown + from_text, ' ', width - from_text);
    shown[width] = 0;
    int fg, bg;
    line_colours(in_block, &fg, &bg);
    put_colored(fg, bg, shown);
    set_cursor_shape(shape);
}

// Row 1 shows a notice instead of the status line.
bool notice_shown = false;

// Where the window stood when its rows were last drawn: a window that has
// moved since is drawn again whether or not a command marked it.
struct WindowShown {
    const TextLine* top_line;
    long top_line_index;
    int scroll_col;
};
WindowShown window_shown{nullptr, 0, 0};

void note_window_shown() { window_shown = {editor.top_line, editor.top_line_index, editor.scroll_col}; }

bool window_moved() {
    return window_shown.top_line && editor.top_line &&
           (window_shown.top_line != editor.top_line || window_shown.top_line_index != editor.top_line_index ||
            window_shown.scroll_col != editor.scroll_col);
}

void redraw_cursor_line() {
    move_cursor(1, editor.cursor_row);
    draw_line(editor.current_line);
}

void scroll_up_one() {
    scroll_rows_up();
    move_cursor(1, text_bottom());
    draw_line(editor.current_line);
    note_window_shown();
}

void scroll_down_one() {
    scroll_rows_down();
    move_cursor(1, TEXT_TOP);
    draw_line(editor.current_line);
    note_window_shown();
}

// What commands marked since the screen was last brought up to date.
struct Marks {
    bool window, line, status, full_status, position, changed_field;
    int scroll;  // 1: the rows moved up, -1: down
    // The cursor line was marked after anything that puts the console cursor
    // back at the editor's: it is drawn last, and the console cursor stays
    // behind its row as drawing the row leaves it.
    bool line_last;
};
Marks marks;

// `moving`: before the rows move one, the window having moved already.
void draw_marked(bool moving = false) {
    Marks m = marks;
    marks = Marks{};
    // A scroll moves the rows as they stand, which only a sideways shift spoils.
    if (!moving && (m.scroll ? window_shown.scroll_col != editor.scroll_col : window_moved())) m.window = true;
    if (m.scroll > 0) scroll_up_one();
    if (m.scroll < 0) scroll_down_one();
    if (m.window) redraw_window();
    if (m.line && !m.line_last && !m.window) redraw_cursor_line();
    if (m.status)
        draw_status(m.full_status);
    else if (m.position && !m.window)
        show_position();
    if (m.changed_field) show_changed_mark();
    if (m.line && m.line_last) redraw_cursor_line();
}

// Anything drawn at once comes after what was marked before it.
void before_drawing() { draw_marked(); }

// A mark of what leaves the console cursor at the editor's.
void placing_mark(bool Marks::*field) {
    marks.*field = true;
    marks.line_last = false;
}

// The smallest terminal that --fit takes: the size most terminals open at.
constexpr int FIT_MIN_ROWS = 24;

}  // namespace

void fit_screen(bool redraw) {
    before_drawing();
    console_follow_host(SCREEN_COLS, FIT_MIN_ROWS);
    int cols = std::clamp(console.host_cols, SCREEN_COLS, LINE_WIDTH);
    int rows = std::clamp(console.host_rows, FIT_MIN_ROWS, MAX_SCREEN_ROWS);
    if (cols == console.cols && rows == console.rows) return;
    console_resize(cols, rows);
    window_resize(cols, rows - 2);
    if (!redraw) return;
    start_screen();
    draw_status(1);
    redraw_window();
}

void place_cursor() { move_cursor(editor.cursor_col, editor.cursor_row); }

uint16_t mode_cursor_shape() { return editor.insert_mode ? CURSOR_INSERT : CURSOR_OVERWRITE; }

void start_screen() {
    before_drawing();
    restore_colours();
    clear_screen();
    draw_key_bar();
}

void leave_screen() {
    before_drawing();
    set_colors(LIGHT_GREY, BLACK);
    clear_screen();
}

// The key bar's labels, F1 to F10 from its first column on.
const char* const key_bar_pairs[10][2] = {
    {" F1", "-Hlp"},  {" F2", "-Save"}, {" F3", "-File"}, {" F4", "-Goto"},
    {" F5", "-BegB"}, {" F6", "-EndB"}, {" F7", "-HidB"}, {" F8", "-DelB"},
    {" F9", "-CopB"}, {" F0", "-MovB "}};

int key_bar_row() { return text_bottom() + 1; }

uint8_t key_bar_key(int col) {
    int end = 0;
    for (int k = 0; k < 10; ++k) {
        end += static_cast<int>(std::strlen(key_bar_pairs[k][0]) + std::strlen(key_bar_pairs[k][1]));
        if (col >= 1 && col <= end) return static_cast<uint8_t>(SCAN_F1 + k);
    }
    return 0;
}

void draw_key_bar() {
    move_cursor(1, key_bar_row());
    for (const auto& pair : key_bar_pairs) {
        put_colored(WHITE, BLUE, pair[0]);
        put_colored(LIGHT_CYAN, BLUE, pair[1]);
    }
    restore_colours();
}

void show_position() {
    uint16_t shape = set_cursor_shape(0);
    set_cursor_shape(CURSOR_HIDDEN);
    char text[40];
    int n = std::snprintf(text, sizeof text, "%3d:%-4ld", editor.cursor_col + editor.scroll_col,
                          cursor_line_number());
    // A shorter number than the last one must not leave its old digits behind.
    int width = STATUS_FIELDS[FIELD_POSITION].width;
    while (n < width && n < static_cast<int>(sizeof text) - 1) text[n++] = ' ';
    text[n] = 0;
    draw_field(FIELD_POSITION, text);
    place_cursor();
    restore_colours();
    set_cursor_shape(shape);
}

void draw_status(int full) {
    if (full) {
        notice_shown = false;
        blank_status_row();
        draw_field(FIELD_TITLE, STATUS_FIELDS[FIELD_TITLE].text);
    }
    show_position();
    draw_flag(FIELD_NEW, editor.new_file);
    draw_flag(FIELD_INSERT, editor.insert_mode);
    if (editor.read_only) draw_flag(FIELD_READ_ONLY, true);  // written only: a full redraw takes it away
    draw_flag(FIELD_CHANGED, editor.changed);
    if (full) {
        constexpr int width = STATUS_FIELDS[FIELD_FILE_NAME].width;
        ScreenName screen_name = name_for_screen(editor.file_name);
        const char* name = screen_name.text;
        size_t len = std::strlen(name);
        char shown[width + 1];
        if (len > width) {  // a long path shows its end, where the file's own name is
            std::memcpy(shown, "...", 3);
            std::memcpy(shown + 3, name + len - (width - 3), width - 3);
            shown[width] = 0;
        } else {
            std::memcpy(shown, name, len + 1);
        }
        draw_field(FIELD_FILE_NAME, shown);
    }
    place_cursor();
    restore_colours();
}

void show_insert_mode() {
    before_drawing();
    draw_flag(FIELD_INSERT, editor.insert_mode);
    set_cursor_shape(editor.insert_mode ? CURSOR_INSERT : editor.start_cursor_shape);
    place_cursor();
    restore_colours();
}

void show_prefix(const char* text) {
    before_drawing();
    draw_field(FIELD_PREFIX, text);
    place_cursor();
    restore_colours();
}

void show_message(const char* text) {
    before_drawing();
    blank_status_row();
    draw_field(FIELD_TITLE, text);
    restore_colours();
}

void show_notice(const char* text) {
    show_message(text);
    place_cursor();
    notice_shown = true;
}

void end_notice() {
    before_drawing();
    if (notice_shown) draw_status(1);
}

void show_message_now(const char* text) {
    show_message(text);
    console_present();
}

void draw_line(const TextLine* line) { draw_text(line->text, line->in_block); }


void highlight_at_cursor(const uint8_t* text, int count) {
    before_drawing();
    move_cursor(editor.cursor_col, editor.cursor_row);
    set_colors(BLACK, CYAN);
    for (int k = 0; k < count; ++k) cprintf("%c", text[k]);
    restore_colours();
}

void clear_text_rows(int fg, int bg) {
    before_drawing();
    text_window(1, TEXT_TOP, editor.text_cols, text_bottom());
    set_colors(fg, bg);
    clear_screen();
    text_window(1, 1, editor.text_cols, text_bottom() + 1);
    restore_colours();
}

void draw_panel(const char* const* lines, int count, int col, int first_row) {
    before_drawing();
    for (int i = 0; i < count; ++i) put_at(col, first_row + i, BLACK, LIGHT_GREY, lines[i]);
    restore_colours();
}

void redraw_window() {
    set_cursor_shape(CURSOR_HIDDEN);
    restore_colours();
    // Any row but the top one and the cursor's may hold a packed line: it is
    // drawn from its bytes and stays packed.
    LineSpot spot = spot_of(editor.top_line);
    bool more = true;
    uint8_t scratch[LINE_WIDTH];
    for (int row = TEXT_TOP; row <= text_bottom(); ++row) {
        move_cursor(1, row);
        if (more) {
            draw_text(spot_text(spot, scratch), spot_in_block(spot));
            more = spot_next(&spot);
        } else {
            clear_to_eol();
        }
    }
    show_position();
    set_cursor_shape(mode_cursor_shape());
    note_window_shown();
}

void mark_window() { placing_mark(&Marks::window); }

void mark_cursor_line() {
    marks.line = true;
    marks.line_last = true;
}

void mark_status(int full) {
    marks.full_status = marks.full_status || full;
    placing_mark(&Marks::status);
}

void mark_position() { placing_mark(&Marks::position); }

void mark_changed_field() { placing_mark(&Marks::changed_field); }

// The rows move on the screen as they stand: what was marked on row 1 before is drawn first.
namespace {

// Rows marked before the move would be drawn from the moved window: then the
// whole window is drawn instead.
void mark_scroll(int direction) {
    if (marks.window || marks.line || marks.scroll) {
        mark_window();
        return;
    }
    draw_marked(true);
    marks.scroll = direction;
}

}  // namespace

void mark_scroll_up() { mark_scroll(1); }

void mark_scroll_down() { mark_scroll(-1); }

void redisplay() { draw_marked(); }

bool wait_key_in_sight() {
    draw_marked();
    return wait_key_available();
}

void show_changed_mark() {
    draw_flag(FIELD_CHANGED, editor.changed);
    place_cursor();
    restore_colours();
}

bool prompt_reply(const char* prompt, char* buffer, int size) {
    show_message(prompt);
    set_colors(WHITE, BLUE);  // the echo follows the prompt in its colours
    bool entered = read_reply(buffer, size);
    restore_colours();
    return entered;
}

uint8_t read_answer_key() {
    before_drawing();
    uint8_t key = read_key_whole();
    return (key >= 'a' && key <= 'z') ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

uint8_t ask(const char* question, std::initializer_list<uint8_t> answers, bool stop_at_end) {
    show_message(question);
    for (;;) {
        if (stop_at_end && input_ended()) return 0;
        uint8_t key = read_answer_key();
        if (key == KEY_EXTENDED) continue;
        for (uint8_t answer : answers)
            if (key == answer) return key;
    }
}

void press_any_key(const char* message) {
    show_message(message);
    read_key_whole();
    draw_status(1);
}
