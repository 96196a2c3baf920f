// An edit that moves text is made on a wide copy of the line first
// (WideText), so that a refused one leaves the line as it was.
#include "editor_state.h"
#include "editing.h"

#include <cstring>

#include "blocks.h"
#include "console/character_set.h"
#include "console/console.h"
#include "cursor.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

// Shifts and realignments work on a copy with room past column 160, so that
// text pushed out by one step and pulled back by the next is not lost, and so
// that what would really fall off the end can be seen before the line changes.
constexpr int WIDE = 2 * LINE_WIDTH + 16;
struct WideText {
    uint8_t text[WIDE];
};

WideText widen(const uint8_t* text) {
    WideText wide;
    std::memcpy(wide.text, text, LINE_WIDTH);
    std::memset(wide.text + LINE_WIDTH, ' ', WIDE - LINE_WIDTH);
    return wide;
}

// True when a character (not a blank, not tab fill) stands past column 160.
bool drops_text(const WideText& wide) {
    for (int i = LINE_WIDTH; i < WIDE; ++i)
        if (wide.text[i] != ' ' && wide.text[i] != TAB_FILL) return true;
    return false;
}

// Back into the line; a tab that reaches past column 160 ends on its last stop.
void narrow(const WideText& wide, TextLine* line) { std::memcpy(line->text, wide.text, LINE_WIDTH); }

void remove_bytes(uint8_t* text, int width, int at, int count) {
    std::memmove(text + at, text + at + count, width - at - count);
    std::memset(text + width - count, ' ', count);
}

void insert_bytes(uint8_t* text, int width, int at, int count, uint8_t byte) {
    std::memmove(text + at + count, text + at, width - at - count);
    std::memset(text + at, byte, count);
}

// The run to realign: the first tab-fill byte at or after `from`, or -1.
int find_run(const uint8_t* text, int from) {
    for (int i = from; i < LINE_WIDTH; ++i)
        if (text[i] == TAB_FILL) return i;
    return -1;
}

int run_width(int p) { return 8 - p % 8; }

// Gives the tab run at p the width that makes it end on its tab stop again,
// closing up or opening the text behind it; `width` is the size of the text,
// so this works on a line and on a wide copy alike. A run that was pushed out
// of the text, wholly or in part, is only as wide as what is left of it;
// without that cut, the bytes blanked at the end would be text left of the run.
void realign_in(uint8_t* text, int width, int p, int old_width) {
    if (p < 0 || p >= width) return;
    if (old_width > width - p) old_width = width - p;
    int new_width = run_width(p);
    if (old_width > new_width)
        remove_bytes(text, width, p, old_width - new_width);
    else if (old_width < new_width)
        insert_bytes(text, width, p, new_width - old_width, TAB_FILL);
}

// Moves the cursor `count` columns right after typing.
void advance_cursor(int count) { cursor_to_column(cursor_index() + count); }

// Other commands may leave the cursor inside a tab (a block copy keeps the
// column); an edit there would cut the tab. It starts at the tab's first byte.
void settle_cursor() {
    int before = cursor_index();
    snap_to_tab_start();
    if (cursor_index() != before) show_position();
}

bool rest_is_blank(const TextLine* line, int from) {
    for (int i = from; i < LINE_WIDTH; ++i)
        if (line->text[i] != ' ') return false;
    return true;
}

void insert_typed(TextLine* line, int index, uint8_t ch) {
    uint8_t byte = ch;
    int count = 1;
    if (ch == 9) {
        byte = TAB_FILL;
        count = run_width(index);
        // A tab in the last band would end past column 160 or off its stop.
        if (index + 1 + count > LINE_WIDTH) return;
    }
    int run = find_run(line->text, index);
    WideText wide = widen(line->text);
    insert_bytes(wide.text, WIDE, index, count, byte);
    if (run >= 0) realign_in(wide.text, WIDE, run + count, run_width(run));
    if (drops_text(wide)) return;
    undo_line_changes(line);
    narrow(wide, line);
    advance_cursor(count);
    redraw_cursor_line();
    mark_changed();
}

void overwrite_typed(TextLine* line, int index, uint8_t ch) {
    undo_line_changes(line);
    if (line->text[index] == TAB_FILL) {
        // The character takes the whole tab's place; the text behind the tab
        // closes up, and the next tab keeps what follows it in its column.
        int after = 7 - index % 8;
        int run = find_run(line->text, index + 1 + after);
        WideText wide = widen(line->text);
        remove_bytes(wide.text, WIDE, index + 1, after);
        wide.text[index] = ch;
        if (run >= 0) realign_in(wide.text, WIDE, run - after, run_width(run));
        narrow(wide, line);
        redraw_cursor_line();
    } else {
        draw_typed_char(ch);
        line->text[index] = ch;
    }
    advance_cursor(1);
    mark_changed();
}

void join_next_line(TextLine* line, int index) {
    TextLine* next = next_line(line);
    int run = find_run(next->text, 0);
    WideText wide = widen(line->text);
    std::memcpy(wide.text + index, next->text, LINE_WIDTH);
    if (run >= 0) realign_in(wide.text, WIDE, index + run, run_width(run));
    if (drops_text(wide)) return;  // the lines do not fit into one
    undo_line_changes(line);
    narrow(wide, line);
    block_loses_line(next);
    undo_remove_lines(next, next);
    set_changed(true);
    draw_status(0);
    redraw_window();
    take_undo_copy();
}

void delete_at_cursor(TextLine* line, int index) {
    bool on_tab = line->text[index] == TAB_FILL;
    int count = on_tab ? run_width(index) : 1;
    int run = find_run(line->text, on_tab ? index + count : index);
    WideText wide = widen(line->text);
    remove_bytes(wide.text, WIDE, index, count);
    if (run >= 0) realign_in(wide.text, WIDE, run - count, run_width(run));
    undo_line_changes(line);
    narrow(wide, line);
    redraw_cursor_line();
    mark_changed();
}

// After a split or an appended line: the cursor goes to column 1 of the new
// line below, which is repainted with the whole window, and the undo copy
// starts from that line.
void enter_new_line() {
    set_changed(true);
    window_to_column(0);
    window_line_down();
    draw_status(0);
    redraw_window();
    take_undo_copy();
}

void no_memory_to_add() {
    press_any_key("* Not enough memory to add line * - Press any key...");
    show_position();
    take_undo_copy();
}

void split_at_cursor(TextLine* line, int index) {
    // Also a rest of only tab fill is realigned, so that its run ends on a stop.
    int run = find_run(line->text, index);
    TextLine* fresh = new_blank_line();
    if (!fresh) {
        no_memory_to_add();
        return;
    }
    WideText wide;
    std::memset(wide.text, ' ', WIDE);
    std::memcpy(wide.text, line->text + index, LINE_WIDTH - index);
    // The new line has `index` blank columns at its end, more than the run
    // can grow, so nothing falls off here.
    if (run >= 0) realign_in(wide.text, WIDE, run - index, run_width(run));
    narrow(wide, fresh);
    undo_line_changes(line);
    std::memset(line->text + index, ' ', LINE_WIDTH - index);
    link_after(line, fresh);
    adopt_block_flag(fresh);
    undo_lines_added(fresh, fresh);
    enter_new_line();
}

void move_down_to_next_line() {
    bool scrolled = window_line_down();
    if (window_to_column(0)) {
        redraw_window();
    } else {
        if (scrolled) scroll_up_one();
        show_position();
    }
    take_undo_copy();
}

void type_in_mode(uint8_t ch, bool insert) {
    // A 0 byte is never text, and a typed 0xFF would pass for tab fill.
    if (editor.read_only || ch == 0 || ch == TAB_FILL) return;
    // Where LF ends lines, a typed LF or CR would not read back as the line it was saved from.
    if (lf_ends_lines(editor.format) && (ch == 10 || ch == 13)) return;
    settle_cursor();
    int index = cursor_index();
    if (index + 1 >= LINE_WIDTH) return;  // at most 159 characters by typing
    charset_keep(ch);  // text holds the byte now: it keeps its character
    if (insert)
        insert_typed(editor.current_line, index, ch);
    else
        overwrite_typed(editor.current_line, index, ch);
}

// Enter in insert mode.
void break_line() {
    settle_cursor();
    split_at_cursor(editor.current_line, cursor_index());
}

}  // namespace

void toggle_insert() {
    editor.insert_mode = !editor.insert_mode;
    show_insert_mode();
}

void realign_tab_run(TextLine* line, int p, int old_width) {
    realign_in(line->text, LINE_WIDTH, p, old_width);
}

void type_char(uint8_t ch) { type_in_mode(ch, editor.insert_mode); }

void paste() {
    bool after_cr = false;
    while (wait_key_available()) {
        uint8_t key = read_key();
        if (key == KEY_EXTENDED) {
            if (read_key() == SCAN_PASTE_END) return;
            continue;
        }
        bool second_of_crlf = after_cr && key == '\n';
        after_cr = key == KEY_ENTER;
        if (second_of_crlf || editor.read_only) continue;
        if (key == KEY_ENTER || key == '\n')
            break_line();
        else
            type_in_mode(key, true);
    }
}

void literal_char() {
    if (!wait_key_available()) return;  // the keyboard has gone
    uint8_t ch = read_key_whole();
    if (ch == KEY_EXTENDED) return;  // an extended key has no character
    if (!editor.read_only) type_char(ch);
}

void delete_char(int from_backspace) {
    if (editor.read_only) return;
    settle_cursor();
    TextLine* line = editor.current_line;
    int index = cursor_index();
    if (!from_backspace && line->next && rest_is_blank(line, index))
        join_next_line(line, index);
    else
        delete_at_cursor(line, index);
}

void backspace() {
    // On the window's first column Backspace joins, whatever scroll_col.
    if (editor.cursor_col > 1) {
        window_to_column(cursor_index() - 1);
        snap_to_tab_start();
        if (editor.read_only)
            show_position();
        else
            delete_char(1);
        return;
    }
    if (!editor.current_line->prev) return;
    cursor_up();
    go_end_of_line();
    delete_char(0);
    take_undo_copy();
}

void delete_to_eol() {
    if (editor.read_only) return;
    settle_cursor();
    TextLine* line = editor.current_line;
    int index = cursor_index();
    undo_line_changes(line);
    std::memset(line->text + index, ' ', LINE_WIDTH - index);
    clear_cursor_line_rest();
    mark_changed();
}

void split_line() {
    TextLine* line = editor.current_line;
    if (editor.insert_mode && !editor.read_only) {
        break_line();
    } else if (line->next) {
        move_down_to_next_line();
    } else if (!editor.read_only) {
        TextLine* fresh = new_blank_line();
        if (!fresh) {
            no_memory_to_add();
            return;
        }
        link_after(line, fresh);
        fresh->in_block = 0;
        undo_lines_added(fresh, fresh);
        enter_new_line();
    } else {
        take_undo_copy();
    }
}

void insert_line() {
    if (editor.read_only) return;
    TextLine* fresh = new_blank_line();
    if (!fresh) {
        press_any_key("* Not enough memory to insert line * - Press any key...");
        show_position();
        return;
    }
    link_before(editor.current_line, fresh);
    adopt_block_flag(fresh);
    window_recount(fresh);  // on the cursor's row; the old line moves one down
    undo_lines_added(fresh, fresh);
    set_changed(true);
    draw_status(0);
    redraw_window();
    take_undo_copy();
}

void delete_line() {
    if (editor.read_only) return;
    TextLine* line = editor.current_line;
    if (line->next) {
        TextLine* next = next_line(line);
        block_loses_line(line);
        undo_remove_lines(line, line);
        window_recount(next);  // the next line moves up onto the cursor's row
    } else if (!line->prev) {
        undo_line_changes(line);
        std::memset(line->text, ' ', LINE_WIDTH);
        line->terminator = 0;
        line->in_block = 0;
        window_to_column(0);
        // The blanked line is no longer flagged, so a block on it is gone.
        if (editor.block_marked) forget_block();
    } else {
        window_line_up();  // the window is repainted below
        block_loses_line(line);
        undo_remove_lines(line, line);
    }
    set_changed(true);
    snap_to_tab_start();
    draw_status(0);
    redraw_window();
    take_undo_copy();
}

bool replace_in_text(uint8_t* text, int at, int count, const uint8_t* with, int length) {
    int run = find_run(text, at + count);
    WideText wide = widen(text);
    remove_bytes(wide.text, WIDE, at, count);
    insert_bytes(wide.text, WIDE, at, length, ' ');
    std::memcpy(wide.text + at, with, static_cast<size_t>(length));
    if (run >= 0) realign_in(wide.text, WIDE, run - count + length, run_width(run));
    for (int i = LINE_WIDTH - 1; i < WIDE; ++i)
        if (wide.text[i] != ' ' && wide.text[i] != TAB_FILL) return false;
    std::memcpy(text, wide.text, LINE_WIDTH);
    return true;
}

void undo_line() {
    if (editor.read_only) return;
    undo_line_changes(editor.current_line);
    std::memcpy(editor.current_line->text, editor.undo_text, LINE_WIDTH + 1);
    // The restored line may have a tab where the cursor stands.
    snap_to_tab_start();
    redraw_cursor_line();
    show_position();
}
