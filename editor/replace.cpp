// The whole change a replace makes is the one call replace_matches, and each
// line it changes is put back through put_line alone, so that the command is
// one piece of work for the text. Lines are read through LineSpot: only a
// line that changes, or that a question shows, becomes a record, and runs of
// packed lines without a match are passed whole.
#include "replace.h"

#include <cstdio>
#include <cstring>

#include "console/character_set.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "cursor.h"
#include "editing.h"
#include "editor_state.h"
#include "find.h"
#include "line_format.h"
#include "line_store.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

struct Replacement {
    const uint8_t* pattern;  // find_text
    int n;
    uint8_t with[REPLY_SIZE];
    int m;
    long replaced;
    long too_long;
    bool out_of_memory;
};

// The last match shown or replaced: the cursor ends behind it.
struct Place {
    LineSpot spot;  // null: none
    long index;     // 0-based line number
    int at;
    int length;
};

// A find string of blanks matches the blanks behind a line too, where there
// is no text to replace; and one holding a tab-fill byte (it cannot be typed
// from a terminal) would cut a tab in two. Neither is replaced.
bool replaceable(const uint8_t* text, int i, int n) {
    return i < text_length(text) && !std::memchr(text + i, TAB_FILL, static_cast<size_t>(n));
}

// The spot's line, number `index`, gets `text` (160 columns, its own end at
// `end`); the history keeps what it had: the replace is one step. A packed
// line whose new text a packed line can hold stays packed, in the newest
// block; any other becomes a record only now. False when memory for it has
// run out.
bool put_line(LineSpot* spot, long index, const uint8_t* text, int end) {
    uint8_t bytes[LINE_WIDTH], made[LINE_WIDTH];
    if (!spot_as_record(*spot)) {
        int length = compress_columns(text, end, bytes);
        if (expand_tabs(bytes, length, made) == end && std::memcmp(made, text, LINE_WIDTH) == 0)
            return replace_packed_line(spot, index, bytes, length);
    }
    TextLine* line = spot_record(*spot);
    *spot = spot_of(line);
    replace_line_text(line, text, end, index);
    return true;
}

// Shows the match on its line, which becomes the cursor line on the
// cursor's row, and asks about it: Y (or Enter), N, A or Esc; Esc too once
// the keyboard has gone.
uint8_t ask_about(LineSpot* spot, long index, int i, int n) {
    TextLine* line = spot_record(*spot);
    *spot = spot_of(line);
    window_place(line, index, editor.cursor_row);
    show_match(i, n);
    uint8_t answer = ask("Replace? (Y,n,A,ESC): ", {'Y', 'N', 'A', KEY_ENTER, KEY_ESC});
    mark_cursor_line();
    return answer;
}

// From the cursor to the last line; ends behind the last match shown or
// replaced, or where it started when there was none. Once every match is to
// be replaced, a line's matches are all replaced before it is put back once.
Place replace_matches(Replacement& r) {
    Place last{{nullptr, 0}, 0, 0, 0};
    bool ask_each = true;
    LineSpot spot = spot_of(editor.current_line);
    long index = cursor_line_number() - 1;
    int from = cursor_index();
    uint8_t scratch[LINE_WIDTH];
    uint8_t edited[LINE_WIDTH];
    uint8_t tried[LINE_WIDTH];
    int edited_end = 0, tried_end = 0;  // their own ends
    // Packed lines made records once memory has run out come from a small
    // reserve: the replace stops, and the key loop ends the editor. An
    // ending signal stops it too, and the key loop takes it back.
    while (!records_ran_out() && !console_quit_asked()) {
        int i = next_match(&spot, &index, from, r.pattern, r.n);
        if (i < 0) break;
        std::memcpy(edited, spot_text(spot, scratch, &edited_end), LINE_WIDTH);
        bool unput = false;  // edited holds replacements not yet put
        bool stop = false;
        for (; i >= 0; i = find_in_line(edited, from, r.pattern, r.n)) {
            from = i + r.n;
            if (!replaceable(edited, i, r.n)) continue;
            std::memcpy(tried, edited, LINE_WIDTH);
            tried_end = edited_end;
            if (!replace_in_text(tried, &tried_end, i, r.n, r.with, r.m)) {
                ++r.too_long;
                continue;
            }
            if (ask_each) {
                uint8_t answer = ask_about(&spot, index, i, r.n);
                last = {spot, index, i, r.n};
                if (answer == KEY_ESC) {
                    stop = true;
                    break;
                }
                if (answer == 'N') continue;
                if (answer == 'A') {
                    ask_each = false;
                    show_message_now("Searching...");
                }
            }
            std::memcpy(edited, tried, LINE_WIDTH);
            edited_end = tried_end;
            unput = true;
            ++r.replaced;
            from = i + r.m;
            last = {spot, index, i, r.m};
            if (ask_each) {
                if (!put_line(&spot, index, edited, edited_end)) r.out_of_memory = true;
                unput = false;
                last.spot = spot;
            }
        }
        if (unput) {
            if (!put_line(&spot, index, edited, edited_end)) r.out_of_memory = true;
            last.spot = spot;
        }
        if (stop || r.out_of_memory) break;
    }
    return last;
}

}  // namespace

void replace_prompt() {
    if (!ask_find_text()) return;
    char reply[REPLY_SIZE];
    if (!prompt_reply("Replace with: ", reply, sizeof reply)) {
        mark_status(1);
        return;
    }
    Replacement r{reinterpret_cast<const uint8_t*>(editor.find_text),
                  static_cast<int>(std::strlen(editor.find_text)), {}, 0, 0, 0, false};
    // Stored as typing stores characters: a tab-fill byte is never typed.
    for (const char* p = reply; *p; ++p) {
        auto byte = static_cast<uint8_t>(*p);
        if (byte == TAB_FILL) continue;
        charset_keep(byte);  // its byte keeps its character
        r.with[r.m++] = byte;
    }

    show_message_now("Searching...");
    Place last = replace_matches(r);
    if (r.out_of_memory) {
        undo_step_fails("* Not enough memory to replace * - Press any key...");
        return;
    }
    if (last.spot.node) {
        window_place(spot_record(last.spot), last.index, editor.cursor_row);
        scroll_to_match(last.at, last.length);
        cursor_behind_match(last.at, last.length);
    }
    mark_window();

    char message[80];
    if (r.too_long > 0)
        std::snprintf(message, sizeof message, "%ld replaced, %ld too long. Press any key...", r.replaced,
                      r.too_long);
    else
        std::snprintf(message, sizeof message, "%ld replaced. Press any key...", r.replaced);
    press_any_key(message);
    // Ctrl-U's copy is taken anew also when no match was shown.
    mark_undo_copy();
    mark_position();
}
