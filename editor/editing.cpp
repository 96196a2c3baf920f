// An edit that moves text is made on a wide copy of the line first
// (WideText), so that a refused one leaves the line as it was.
#include "editor_state.h"
#include "editing.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "blocks.h"
#include "console/character_set.h"
#include "console/console.h"
#include "cursor.h"
#include "load_save.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

// Shifts and realignments work on a copy with room past column 160, so that
// text pushed out by one step and pulled back by the next is not lost, and so
// that what would really fall off the end can be seen before the line changes.
constexpr int WIDE = 2 * LINE_WIDTH + 16;
// The copy's own end (line_store.h) moves with the text: the blanks and
// tabs behind a line's last character stay its own through an edit, unless
// the edit takes them out.
struct WideText {
    uint8_t text[WIDE];
    int end;
};

WideText widen(const uint8_t* text, int end) {
    WideText wide;
    std::memcpy(wide.text, text, LINE_WIDTH);
    std::memset(wide.text + LINE_WIDTH, ' ', WIDE - LINE_WIDTH);
    wide.end = end;
    return wide;
}
WideText widen(const TextLine* line) { return widen(line->text, line->end); }

// The end a line's record keeps of it: what lies past column 160 is gone.
int narrow_end(const WideText& wide) { return wide.end < LINE_WIDTH ? wide.end : LINE_WIDTH; }

// Into a new line's record, before it goes into the text; a tab that
// reaches past column 160 ends on its last stop.
void narrow(const WideText& wide, TextLine* line) {
    std::memcpy(line->text, wide.text, LINE_WIDTH);
    line->end = static_cast<uint8_t>(narrow_end(wide));
}

// A line holds at most 159 columns: the load takes a line that fills column
// 160 for a long one and opens its file read-only, so no edit may put a
// character there. Blanks and tab fill may stand there where a save cuts
// them; where the format keeps them, they are the line's as its characters are.
constexpr int TEXT_LIMIT = LINE_WIDTH - 1;  // a line's characters stand at indexes below it

// The rule itself: true when the edited text keeps every character left of
// column 160, and its own blanks and tabs too where a save writes them.
bool fits_line(const WideText& wide) {
    if (keeps_line_blanks(editor.format) && wide.end > TEXT_LIMIT) return false;
    for (int i = TEXT_LIMIT; i < WIDE; ++i)
        if (wide.text[i] != ' ' && wide.text[i] != TAB_FILL) return false;
    return true;
}

void refuse_long_line() { show_notice("Not done: a line holds at most 159 columns"); }

// The one way an edit makes a line longer: the edited wide copy goes into
// the line only when it fits; otherwise the line stays as it was and row 1
// says why.
bool lengthen_line(TextLine* line, const WideText& wide) {
    if (!fits_line(wide)) {
        refuse_long_line();
        return false;
    }
    replace_line_text(line, wide.text, narrow_end(wide));
    return true;
}

// Bytes taken out of the line's own columns shorten it.
void remove_bytes(WideText* wide, int at, int count) {
    std::memmove(wide->text + at, wide->text + at + count, WIDE - at - count);
    std::memset(wide->text + WIDE - count, ' ', count);
    if (at < wide->end) wide->end -= count < wide->end - at ? count : wide->end - at;
}

// Bytes put in lengthen it; put in behind its end, they make the blanks
// before them its own.
void insert_bytes(WideText* wide, int at, int count, uint8_t byte) {
    if (count == 0) return;
    std::memmove(wide->text + at + count, wide->text + at, WIDE - at - count);
    std::memset(wide->text + at, byte, count);
    wide->end = (at < wide->end ? wide->end : at) + count;
    if (wide->end > WIDE) wide->end = WIDE;
}

// The run to realign: the first tab-fill byte at or after `from`, or -1.
int find_run(const uint8_t* text, int from) {
    for (int i = from; i < LINE_WIDTH; ++i)
        if (text[i] == TAB_FILL) return i;
    return -1;
}

int run_width(int p) { return TAB_WIDTH - p % TAB_WIDTH; }

// Gives the tab run at p the width that makes it end on its tab stop again,
// closing up or opening the text behind it. A run that was pushed out of the
// wide copy, wholly or in part, is only as wide as what is left of it;
// without that cut, the bytes blanked at the end would be text left of the run.
void realign_in(WideText* wide, int p, int old_width) {
    if (p < 0 || p >= WIDE) return;
    if (old_width > WIDE - p) old_width = WIDE - p;
    int new_width = run_width(p);
    if (old_width > new_width)
        remove_bytes(wide, p, old_width - new_width);
    else if (old_width < new_width)
        insert_bytes(wide, p, new_width - old_width, TAB_FILL);
}

// Moves the cursor `count` columns right after typing.
void advance_cursor(int count) { cursor_to_column(cursor_index() + count); }

// Other commands may leave the cursor inside a tab (a block copy keeps the
// column); an edit there would cut the tab. It starts at the tab's first byte.
void settle_cursor() {
    int before = cursor_index();
    snap_to_tab_start();
    if (cursor_index() != before) mark_position();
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
    }
    // The cursor would pass column 160: a tab in the last band would end off its stop.
    if (index + count > TEXT_LIMIT) {
        refuse_long_line();
        return;
    }
    int run = find_run(line->text, index);
    WideText wide = widen(line);
    insert_bytes(&wide, index, count, byte);
    if (run >= 0) realign_in(&wide, run + count, run_width(run));
    if (!lengthen_line(line, wide)) return;
    advance_cursor(count);
    mark_cursor_line();
    mark_position();
}

void overwrite_typed(TextLine* line, int index, uint8_t ch) {
    if (line->text[index] == TAB_FILL) {
        // The character takes the whole tab's place; the text behind the tab
        // closes up, and the next tab keeps what follows it in its column.
        int after = TAB_WIDTH - 1 - index % TAB_WIDTH;
        int run = find_run(line->text, index + 1 + after);
        WideText wide = widen(line);
        remove_bytes(&wide, index + 1, after);
        wide.text[index] = ch;
        if (run >= 0) realign_in(&wide, run - after, run_width(run));
        replace_line_text(line, wide.text, narrow_end(wide));
        mark_cursor_line();
    } else {
        mark_cursor_line();
        uint8_t text[LINE_WIDTH];
        std::memcpy(text, line->text, LINE_WIDTH);
        text[index] = ch;
        replace_line_text(line, text, index < line->end ? line->end : index + 1);
    }
    advance_cursor(1);
    mark_position();
}

// The line with the next one joined to it at `index`, the next line's first
// tab kept on its stop. Only blanks stand from `index` on: the next line's
// columns take their place, and an empty next line leaves them as they were.
WideText joined(const TextLine* line, const TextLine* next, int index) {
    int run = find_run(next->text, 0);
    WideText wide = widen(line);
    std::memcpy(wide.text + index, next->text, LINE_WIDTH);
    if (next->end > 0) wide.end = index + next->end;
    if (run >= 0) realign_in(&wide, index + run, run_width(run));
    return wide;
}

void join_next_line(TextLine* line, int index) {
    TextLine* next = next_line(line);
    if (!lengthen_line(line, joined(line, next, index))) return;
    block_loses_line(next);
    remove_lines(next, next);
    mark_status(0);
    mark_window();
}

void delete_at_cursor(TextLine* line, int index) {
    bool on_tab = line->text[index] == TAB_FILL;
    int count = on_tab ? run_width(index) : 1;
    int run = find_run(line->text, on_tab ? index + count : index);
    WideText wide = widen(line);
    remove_bytes(&wide, index, count);
    if (run >= 0) realign_in(&wide, run - count, run_width(run));
    replace_line_text(line, wide.text, narrow_end(wide));
    mark_cursor_line();
    mark_position();
}

// After a split or an appended line: the cursor goes to column 1 of the new
// line below, which is repainted with the whole window.
void enter_new_line() {
    window_to_column(0);
    window_line_down();
    mark_status(0);
    mark_window();
}

// Nothing is changed, but the cursor line's copy for Ctrl-U is taken anew,
// as after a line that did go in.
void no_memory_to_add() {
    press_any_key("* Not enough memory to add line * - Press any key...");
    mark_position();
    mark_undo_copy();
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
    wide.end = 0;
    uint8_t kept[LINE_WIDTH];
    std::memcpy(kept, line->text, LINE_WIDTH);
    int kept_end = line->end;
    // Only blanks from the cursor on stay behind the line's text, where the
    // cursor stood after it: the new line starts empty.
    if (!rest_is_blank(line, index)) {
        std::memcpy(wide.text, line->text + index, LINE_WIDTH - index);
        wide.end = line->end - index;
        // The new line has `index` blank columns at its end, more than the run
        // can grow, so nothing falls off here.
        if (run >= 0) realign_in(&wide, run - index, run_width(run));
        std::memset(kept + index, ' ', LINE_WIDTH - index);
        kept_end = index;
    }
    narrow(wide, fresh);
    replace_line_text(line, kept, kept_end);
    insert_lines_after(line, fresh, fresh);
    adopt_block_flag(fresh);
    enter_new_line();
}

void move_down_to_next_line() {
    bool scrolled = window_line_down();
    if (window_to_column(0)) {
        mark_window();
    } else {
        if (scrolled) mark_scroll_up();
        mark_position();
    }
}

// What makes a typed byte one that the file would not read back as itself,
// or null when it reads back: a 0 byte is never text, a typed 0xFF would pass
// for tab fill, a CR alone ends a line (or makes a Linux text read-only),
// and where LF ends lines an LF does too.
const char* unkept_byte(uint8_t ch) {
    if (ch == 0) return "a 0 byte";
    if (ch == TAB_FILL) return "a 0xFF byte";
    if (ch == 13) return "a CR alone";
    if (ch == 10 && lf_ends_lines(editor.format)) return "an LF";
    return nullptr;
}

void refuse_unkept_byte(const char* head, const char* what) {
    static char text[80];
    std::snprintf(text, sizeof text, "%s: %s would not read back as itself", head, what);
    show_notice(text);
}

void type_in_mode(uint8_t ch, bool insert) {
    if (const char* what = unkept_byte(ch)) {
        refuse_unkept_byte("Not typed", what);
        return;
    }
    settle_cursor();
    int index = cursor_index();
    if (index + 1 > TEXT_LIMIT) {  // at most 159 characters by typing
        refuse_long_line();
        return;
    }
    charset_keep(ch);  // text holds the byte now: it keeps its character
    if (insert)
        insert_typed(editor.current_line, index, ch);
    else
        overwrite_typed(editor.current_line, index, ch);
}

// A marked paste, read whole before any of it goes in: the text up to the
// paste's end, its line breaks as they came. False when the input ended first.
bool read_paste(std::vector<uint8_t>* text) {
    while (wait_key_available()) {
        uint8_t key = read_key();
        if (key != KEY_EXTENDED) {
            text->push_back(key);
        } else if (read_key() == SCAN_PASTE_END) {
            return true;
        }
    }
    return false;
}

// The pasted text cut at its line breaks (CR, LF or CR LF), each piece a
// line of the paste.
struct PastedLine {
    const uint8_t* bytes;
    int length;
};

std::vector<PastedLine> pasted_lines(const std::vector<uint8_t>& text) {
    std::vector<PastedLine> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != KEY_ENTER && text[i] != '\n') continue;
        lines.push_back({text.data() + start, static_cast<int>(i - start)});
        if (i + 1 < text.size() && text[i] == KEY_ENTER && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    return lines;
}

// Where a paste goes: the cursor line and its index, and the first tab run
// behind the cursor, which keeps its stop behind the paste's last line. Only
// blanks behind the cursor stay on the first line, as Enter leaves them.
struct PastePlace {
    const TextLine* line;
    int index;
    int run;
    bool rest_stays;
};

// One line of the paste as typing in insert mode makes it: the first behind
// the text before the cursor, the last before the text behind it, each tab a
// run to its stop. *end gets the column the cursor ends on. False when a
// pasted character would stand at column 160 or beyond.
bool compose_pasted(const PastePlace& at, const PastedLine& piece, bool first, bool last, WideText* wide,
                    int* end) {
    std::memset(wide->text, ' ', WIDE);
    wide->end = 0;
    int pos = 0;
    if (first) {
        std::memcpy(wide->text, at.line->text, static_cast<size_t>(at.index));
        pos = at.index;
        wide->end = at.line->end < at.index ? at.line->end : at.index;
    }
    for (int k = 0; k < piece.length; ++k) {
        uint8_t byte = piece.bytes[k];
        int count = byte == 9 ? run_width(pos) : 1;
        if (pos + count > TEXT_LIMIT) return false;
        std::memset(wide->text + pos, byte == 9 ? TAB_FILL : byte, static_cast<size_t>(count));
        pos += count;
    }
    if (piece.length > 0) wide->end = pos;
    *end = pos;
    if (at.rest_stays ? first : last) {
        std::memcpy(wide->text + pos, at.line->text + at.index, static_cast<size_t>(LINE_WIDTH - at.index));
        if (at.line->end > at.index) wide->end = pos + at.line->end - at.index;
        if (at.run >= 0) realign_in(wide, pos + at.run - at.index, run_width(at.run));
    }
    return fits_line(*wide);
}

// Whether the whole paste can go in: no byte it cannot keep, no line past
// column 159; otherwise row 1 says why and nothing of it goes in.
bool paste_fits(const PastePlace& at, const std::vector<PastedLine>& lines) {
    for (const PastedLine& piece : lines)
        for (int k = 0; k < piece.length; ++k)
            if (const char* what = unkept_byte(piece.bytes[k])) {
                refuse_unkept_byte("Not pasted", what);
                return false;
            }
    WideText wide;
    int end;
    size_t n = lines.size();
    for (size_t i = 0; i < n; ++i)
        if (!compose_pasted(at, lines[i], i == 0, i + 1 == n, &wide, &end)) {
            show_notice("Not pasted: a line would pass 159 columns");
            return false;
        }
    return true;
}

// The paste goes in as one change: the cursor line and the new lines after
// it take their text at once, and the window is drawn once.
void paste_text(const std::vector<uint8_t>& text) {
    if (text.empty()) return;
    settle_cursor();
    TextLine* line = editor.current_line;
    int index = cursor_index();
    PastePlace at{line, index, find_run(line->text, index), rest_is_blank(line, index)};
    std::vector<PastedLine> lines = pasted_lines(text);
    if (!paste_fits(at, lines)) return;
    // Every new line first, so that a paste without memory for them all
    // changes nothing.
    size_t n = lines.size();
    std::vector<TextLine*> fresh;
    for (size_t i = 1; i < n; ++i) {
        TextLine* one = new_blank_line();
        if (!one) {
            for (TextLine* got : fresh) release_line(got);
            no_memory_to_add();
            return;
        }
        fresh.push_back(one);
    }
    // The text behind the cursor goes to the last line: composed from the
    // line as it was, before the line changes.
    const TextLine before = *line;
    at.line = &before;
    WideText wide;
    int end = index;
    compose_pasted(at, lines[0], true, n == 1, &wide, &end);
    replace_line_text(line, wide.text, narrow_end(wide));
    for (size_t i = 1; i < n; ++i) {
        TextLine* one = fresh[i - 1];
        compose_pasted(at, lines[i], false, i + 1 == n, &wide, &end);
        narrow(wide, one);
        if (i > 1) link_after(fresh[i - 2], one);
    }
    if (n > 1) {
        insert_lines_after(line, fresh.front(), fresh.back());
        // Each new line takes the flag of the line after it, from the last up.
        for (size_t i = n - 1; i >= 1; --i) adopt_block_flag(fresh[i - 1]);
    }
    for (size_t i = 1; i < n; ++i) window_line_down();
    window_to_column(end);
    mark_status(0);
    mark_window();
}

// Backspace's moves: one column back (a tab is stepped over whole), or from
// the window's first column behind the text of the line above.
void step_back_in_line() {
    window_to_column(cursor_index() - 1);
    snap_to_tab_start();
}

void step_back_to_line_above() {
    cursor_up();
    go_end_of_line();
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

bool realign_tab_run(TextLine* line, int p, int old_width) {
    // A run cut by the line's end is only as wide as what is left of it.
    if (p >= 0 && old_width > LINE_WIDTH - p) old_width = LINE_WIDTH - p;
    WideText wide = widen(line);
    realign_in(&wide, p, old_width);
    return lengthen_line(line, wide);
}

void type_char(uint8_t ch) { type_in_mode(ch, editor.insert_mode); }

void paste() {
    std::vector<uint8_t> text;
    if (read_paste(&text)) paste_text(text);
}

bool take_paste() {
    std::vector<uint8_t> text;
    return read_paste(&text);
}

void literal_char() {
    if (!wait_key_available()) return;  // the keyboard has gone
    uint8_t ch = read_key_whole();
    if (ch == KEY_EXTENDED) return;  // an extended key has no character
    type_char(ch);
}

bool take_literal_key() { return wait_key_available() && read_key_whole() != KEY_EXTENDED; }

void delete_char(int from_backspace) {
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
        step_back_in_line();
        delete_char(1);
        return;
    }
    if (!editor.current_line->prev) return;
    // A join that would not fit is refused before the cursor moves.
    TextLine* above = prev_line(editor.current_line);
    int end = line_length(above);  // where End puts the cursor
    if (end < LINE_WIDTH && rest_is_blank(above, end) && !fits_line(joined(above, editor.current_line, end))) {
        refuse_long_line();
        return;
    }
    step_back_to_line_above();
    delete_char(0);
}

bool backspace_cursor_move() {
    if (editor.cursor_col > 1) {
        step_back_in_line();
        mark_position();
        return true;
    }
    if (!editor.current_line->prev) return false;
    step_back_to_line_above();
    return true;
}

void delete_to_eol() {
    settle_cursor();
    TextLine* line = editor.current_line;
    int index = cursor_index();
    uint8_t kept[LINE_WIDTH];
    std::memcpy(kept, line->text, LINE_WIDTH);
    std::memset(kept + index, ' ', LINE_WIDTH - index);
    replace_line_text(line, kept, index < line->end ? index : line->end);
    mark_cursor_line();
    mark_position();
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
        insert_lines_after(line, fresh, fresh);
        fresh->in_block = 0;
        enter_new_line();
    } else {
        mark_undo_copy();  // the last line of a read-only file: Enter does only that
    }
}

void insert_line() {
    TextLine* fresh = new_blank_line();
    if (!fresh) {
        press_any_key("* Not enough memory to insert line * - Press any key...");
        mark_position();
        return;
    }
    insert_lines_before(editor.current_line, fresh, fresh);
    adopt_block_flag(fresh);
    window_recount(fresh);  // on the cursor's row; the old line moves one down
    mark_status(0);
    mark_window();
}

void delete_line() {
    TextLine* line = editor.current_line;
    if (line->next) {
        TextLine* next = next_line(line);
        block_loses_line(line);
        remove_lines(line, line);
        window_recount(next);  // the next line moves up onto the cursor's row
    } else if (!line->prev) {
        blank_line(line);
        line->in_block = 0;
        window_to_column(0);
        // The blanked line is no longer flagged, so a block on it is gone.
        if (editor.block_marked) forget_block();
    } else {
        window_line_up();  // the window is repainted below
        block_loses_line(line);
        remove_lines(line, line);
    }
    snap_to_tab_start();
    mark_status(0);
    mark_window();
}

bool replace_in_text(uint8_t* text, int* end, int at, int count, const uint8_t* with, int length) {
    int run = find_run(text, at + count);
    WideText wide = widen(text, *end);
    remove_bytes(&wide, at, count);
    insert_bytes(&wide, at, length, ' ');
    std::memcpy(wide.text + at, with, static_cast<size_t>(length));
    if (run >= 0) realign_in(&wide, run - count + length, run_width(run));
    if (!fits_line(wide)) return false;
    std::memcpy(text, wide.text, LINE_WIDTH);
    *end = narrow_end(wide);
    return true;
}

void follow_step(const StepOutcome& outcome) {
    if (outcome.sets_block)
        restore_block(outcome.block_begin, outcome.block_end, outcome.block_flagged, outcome.block_marked);
    if (outcome.moved) {
        window_to_column(0);
        window_place(outcome.cursor_line, outcome.cursor_index, editor.cursor_row);
        window_to_column(outcome.cursor_column);
        snap_to_tab_start();
        mark_status(1);
        mark_window();
    }
    if (outcome.marked_changed) mark_changed_field();
    if (outcome.message) press_any_key(outcome.message);
    if (outcome.notice) show_notice(outcome.notice);
}

void undo_last_step() { follow_step(undo_step()); }

void redo_last_step() { follow_step(redo_step()); }

void undo_line() {
    restore_line_text(editor.current_line, editor.undo_text, editor.undo_end);
    // The restored line may have a tab where the cursor stands.
    snap_to_tab_start();
    mark_cursor_line();
    mark_position();
}
