// The runs are cut and spliced by the line store, and the cursor is put back
// through the window's verbs. Flags are set and read node by node along the
// links: a run of packed lines carries one flag for all its lines, as the
// ends of a block are always records.
#include "blocks.h"

#include <cstring>

#include "console/console.h"
#include "console/key_codes.h"
#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

void clear_block_flags() {
    for (LineNode* line = editor.first_line; line; line = line->next) line->in_block = 0;
}

void flag_run(LineNode* from, const LineNode* to) {
    for (LineNode* line = from;; line = line->next) {
        line->in_block = 1;
        if (line == to) break;
    }
}

// A flagged line is met walking back from the cursor line (itself included).
bool block_at_or_before_cursor() {
    for (const LineNode* line = editor.current_line; line; line = line->prev)
        if (line->in_block) return true;
    return false;
}

// Y, Enter: 1; N, Esc: 0. Other keys, extended ones whole, are ignored.
int confirm_delete() {
    uint8_t answer = ask("Delete Block (Y/n)? ", {'Y', 'N', KEY_ENTER, KEY_ESC});
    return answer == 'Y' || answer == KEY_ENTER;
}

}  // namespace

void mark_block_begin() {
    clear_block_flags();
    editor.block_begin = editor.current_line;
    LineNode* line = editor.current_line;
    while (line && line != editor.block_end) line = line->next;
    editor.block_marked = line ? 1 : 0;
    if (line) flag_run(editor.block_begin, editor.block_end);
    mark_window();
}

void mark_block_end() {
    clear_block_flags();
    editor.block_end = editor.current_line;
    LineNode* line = editor.current_line;
    while (line && line != editor.block_begin) line = line->prev;
    editor.block_marked = line ? 1 : 0;
    if (line) flag_run(editor.block_begin, editor.block_end);
    mark_window();
}

void hide_block() {
    clear_block_flags();
    editor.block_marked = 0;
    mark_window();
}

void delete_block() {
    if (!editor.block_marked) return;
    if (!confirm_delete()) {
        mark_status(1);
        return;
    }
    editor.block_marked = 0;

    // From inside or below the block the cursor goes to the line just above
    // it, or to the first line when the block starts there; the window
    // follows it up as far as it has to.
    if (block_at_or_before_cursor()) {
        TextLine* target = editor.block_begin->prev ? prev_line(editor.block_begin) : editor.block_begin;
        long index = line_index(target);
        long up = cursor_line_number() - 1 - index;
        int row = editor.cursor_row - up < TEXT_TOP ? TEXT_TOP : static_cast<int>(editor.cursor_row - up);
        window_place(target, index, row);  // the window is repainted at the end
    }
    LineNode* first = editor.block_begin;
    TextLine* last = editor.block_end;
    bool has_after = last->next != nullptr;
    // Still on the block: it begins at the first line, which the cursor stands on.
    bool cursor_in_block = editor.current_line->in_block;

    if (!first->prev && !has_after) {
        // The block is the whole text: its first record stays as the one
        // blank line that the list must keep.
        TextLine* kept = editor.block_begin;
        blank_line(kept);
        kept->in_block = 0;
        if (kept == last) {
            window_to_column(0);
            mark_cursor_line();  // the kept line is the cursor line
            mark_status(1);
            editor.block_begin = editor.block_end = nullptr;
            return;
        }
        first = kept->next;
    }
    // The history keeps the lines, for an undo to put back.
    remove_lines(first, last);
    // From the first line the cursor goes to the line that followed the
    // block, now the first line.
    if (cursor_in_block && has_after) window_place(editor.first_line, 0, TEXT_TOP);
    editor.block_begin = editor.block_end = nullptr;
    mark_window();
    mark_status(1);
}

void copy_block() {
    if (!editor.block_marked) return;
    if (editor.current_line->in_block && editor.current_line != editor.block_begin) return;

    TextLine* target = editor.current_line;
    TextLine* first_copy = nullptr;
    TextLine* last_copy = nullptr;
    bool out_of_memory = false;
    // Each copy is a record; a packed source line gives its text through its
    // spot and stays packed.
    // An ending signal stops the copy; the key loop takes back what it did.
    for (LineSpot source = spot_of(editor.block_begin); !console_quit_asked(); spot_next(&source)) {
        TextLine* copy = new_blank_line();
        if (!copy) {
            out_of_memory = true;
            break;
        }
        int end = 0;
        const uint8_t* text = spot_text(source, copy->text, &end);
        if (text != copy->text) std::memcpy(copy->text, text, LINE_WIDTH);
        copy->end = static_cast<uint8_t>(end);
        copy->in_block = 1;
        if (first_copy)
            link_after(last_copy, copy);
        else
            first_copy = copy;
        last_copy = copy;
        if (spot_is(source, editor.block_end)) break;
    }
    // The copies, a run of their own so far, go in above the cursor line:
    // what was copied stays in the text, also when memory ran out.
    if (first_copy) {
        insert_lines_before(target, first_copy, last_copy);
        window_recount(first_copy);  // it took the cursor line's place
    }
    // Copied in part, the block is not copied: the step is taken back.
    if (out_of_memory) undo_step_fails("* Not enough memory to Copy entire Block * - Press any key...");
    for (LineNode* source = editor.block_begin;; source = source->next) {
        source->in_block = 0;
        if (source == editor.block_end) break;
    }
    mark_status(1);
    mark_window();
    if (first_copy) {
        editor.block_begin = first_copy;
        editor.block_end = last_copy;
    }
}

void move_block() {
    if (!editor.block_marked) return;
    TextLine* target = editor.current_line;
    TextLine* first = editor.block_begin;
    TextLine* last = editor.block_end;
    if (target->in_block || target == last->next) return;
    bool block_above = block_at_or_before_cursor();

    move_lines(first, last, target);
    if (block_above) {
        // Lines above the cursor have gone: the block's first line is counted
        // from the top and stays on the cursor's row if it can.
        window_place(first, line_index(first), editor.cursor_row);
    } else {
        window_recount(first);  // the block took the cursor line's place
    }
    mark_status(0);
    mark_window();
}

void restore_block(TextLine* begin, TextLine* end, int flagged, int marked) {
    clear_block_flags();
    editor.block_begin = begin;
    editor.block_end = end;
    editor.block_marked = marked && begin && end ? 1 : 0;
    if (flagged && begin && end) flag_run(begin, end);
}

void forget_block() {
    editor.block_marked = 0;
    editor.block_begin = editor.block_end = nullptr;
}

void remember_block_ends(TextLine* begin, TextLine* end) {
    editor.block_begin = begin;
    editor.block_end = end;
}

void block_loses_line(TextLine* line) {
    if (line == editor.block_begin && line == editor.block_end)
        forget_block();
    else if (line == editor.block_begin)
        editor.block_begin = next_line(line);
    else if (line == editor.block_end)
        editor.block_end = prev_line(line);
}

void adopt_block_flag(TextLine* fresh) {
    fresh->in_block = (fresh->next && fresh->next->in_block) ? 1 : 0;
    if (fresh->in_block && fresh->next == editor.block_begin) editor.block_begin = fresh;
}
