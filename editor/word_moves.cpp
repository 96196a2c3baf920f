// The walk reads lines as spots (packed lines stay packed) and makes a
// record only of the line where the cursor lands.
#include "word_moves.h"

#include <algorithm>
#include <cstdint>

#include "console/character_set.h"
#include "cursor.h"
#include "editor_state.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"
#include "word_characters.h"

bool is_word_char(char32_t code_point) {
    // Runs alternate from one of other characters at 0, before the first
    // entry: the entry that starts the code point's run says which it is.
    long run = std::upper_bound(word_run_starts, word_run_starts + word_run_count, code_point) - word_run_starts;
    return code_point <= 0x10FFFF && run % 2 == 1;
}

bool is_word_byte(uint8_t byte) { return byte != TAB_FILL && is_word_char(charset.glyph[byte]); }

namespace {

// Where a walk stands: the line, its 0-based number and its 160 columns.
struct Walk {
    LineSpot spot;
    long line;
    const uint8_t* text;
    uint8_t scratch[LINE_WIDTH + 1];
};

void walk_start(Walk* walk) {
    walk->spot = spot_of(editor.current_line);
    walk->line = cursor_line_number() - 1;
    walk->text = spot_text(walk->spot, walk->scratch);
}

bool walk_next(Walk* walk) {
    if (!spot_next(&walk->spot)) return false;
    ++walk->line;
    walk->text = spot_text(walk->spot, walk->scratch);
    return true;
}

bool walk_prev(Walk* walk) {
    if (!spot_prev(&walk->spot)) return false;
    --walk->line;
    walk->text = spot_text(walk->spot, walk->scratch);
    return true;
}

bool word_at(const Walk& walk, int index) { return is_word_byte(walk.text[index]); }

// The cursor to index `index` of the walk's line. A line in the window keeps
// its row; one above or below it comes to the window's first or last row.
void land(const Walk& walk, int index) {
    long current = cursor_line_number() - 1;
    if (walk.line == current) {
        cursor_to_column(index);
        mark_position();
        return;
    }
    long top = editor.top_line_index;
    long row = std::clamp<long>(TEXT_TOP + (walk.line - top), TEXT_TOP, text_bottom());
    window_place(spot_record(walk.spot), walk.line, static_cast<int>(row));
    bool shifted = window_to_column(index);
    long scrolled = editor.top_line_index - top;
    if (shifted || scrolled > 1 || scrolled < -1)
        mark_window();
    else if (scrolled == 1)
        mark_scroll_up();
    else if (scrolled == -1)
        mark_scroll_down();
    mark_position();
}

}  // namespace

void word_right() {
    Walk walk;
    walk_start(&walk);
    int i = cursor_index();
    while (i < LINE_WIDTH && word_at(walk, i)) ++i;  // out of the word the cursor is in
    for (;;) {
        while (i < LINE_WIDTH && !word_at(walk, i)) ++i;
        if (i < LINE_WIDTH) break;
        if (!walk_next(&walk)) {
            // No word follows: behind the text, on a full line on its last column.
            i = std::min(text_length(walk.text), LINE_WIDTH - 1);
            if (walk.line == cursor_line_number() - 1 && i <= cursor_index()) return;
            break;
        }
        i = 0;
    }
    land(walk, i);
}

void word_left() {
    Walk walk;
    walk_start(&walk);
    int i = cursor_index() - 1;
    for (;;) {
        while (i >= 0 && !word_at(walk, i)) --i;
        if (i >= 0) break;
        if (!walk_prev(&walk)) break;  // no word before: the first column
        i = LINE_WIDTH - 1;
    }
    while (i > 0 && word_at(walk, i - 1)) --i;
    land(walk, std::max(i, 0));
}
