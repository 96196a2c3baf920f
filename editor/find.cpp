// The search reads lines through LineSpot, so packed lines stay packed, and
// where the find string allows it searches a run of them as one stretch of
// bytes; only the line with the match becomes a record.
#include "find.h"

#include <cstdint>
#include <cstring>

#include "console/character_set.h"
#include "console/console.h"
#include "editor_state.h"
#include "find_case.h"
#include "line_store.h"
#include "screen.h"
#include "window.h"

namespace {

// A match that ends at text column 160 leaves the cursor on its last
// character, as there is no column behind it. The next search from that spot
// starts on the following line, so that find next never finds it again. The
// line is known by its number and by the store, which remembers its record
// for as long as it lives.
long stopped_line_number = 0;

// The column the cursor takes behind a match; a match that ends at text
// column 160 has none behind it, and the cursor stays on its last character.
int column_behind(int i, int n) { return i + n < LINE_WIDTH ? i + n : LINE_WIDTH - 1; }

}  // namespace

// From its left end the window shifts only as far as the column behind the
// match needs; the match's first character is then in view as well.
void scroll_to_match(int i, int n) {
    window_to_column(0);
    window_to_column(column_behind(i, n));
    window_to_column(i);
}

void show_match(int i, int n) {
    mark_status(1);
    scroll_to_match(i, n);
    mark_window();
    highlight_at_cursor(editor.current_line->text + i, n);
}

void cursor_behind_match(int i, int n) {
    window_to_column(column_behind(i, n));
    if (i + n >= LINE_WIDTH) {
        remember_record(editor.current_line);
        stopped_line_number = cursor_line_number();
    }
}

// Candidates are found with memchr on the pattern's first byte (in both
// cases for a letter), so most lines are passed over without a byte-by-byte look.
int find_in_line(const uint8_t* text, int from, const uint8_t* pattern, int n) {
    int last_start = LINE_WIDTH - n;
    uint8_t first = pattern[0];
    uint8_t other = (first >= 'A' && first <= 'Z') ? static_cast<uint8_t>(first + 32) : first;
    for (int i = from; i <= last_start; ++i) {
        size_t span = static_cast<size_t>(last_start + 1 - i);
        const auto* a = static_cast<const uint8_t*>(std::memchr(text + i, first, span));
        if (other != first) {
            size_t before = a ? static_cast<size_t>(a - (text + i)) : span;
            const auto* b = static_cast<const uint8_t*>(std::memchr(text + i, other, before));
            if (b) a = b;
        }
        if (!a) return -1;
        i = static_cast<int>(a - text);
        int k = 1;
        while (k < n && upper(text[i + k]) == pattern[k]) ++k;
        if (k == n) return i;
    }
    return -1;
}

int next_match(LineSpot* spot, long* index, int from, const uint8_t* pattern, int n) {
    uint8_t scratch[LINE_WIDTH];
    for (;;) {
        // A run of packed lines is searched at once; only a line that may
        // hold the string is looked at whole. Where none does the search
        // goes on after the run's last line.
        bool may_hold = true;
        long passed = spot_search_run(spot, pattern, n, &may_hold);
        if (passed > 0) from = 0;
        *index += passed;
        if (!may_hold) from = LINE_WIDTH;
        int i = from < LINE_WIDTH ? find_in_line(spot_text(*spot, scratch), from, pattern, n) : -1;
        if (i >= 0) return i;
        if (!spot_next(spot)) return -1;
        ++*index;
        from = 0;
    }
}

bool ask_find_text() {
    prompt_reply("Enter find string: ", editor.find_text, sizeof editor.find_text);
    if (!editor.find_text[0]) {
        mark_status(1);
        return false;
    }
    for (char* p = editor.find_text; *p; ++p) {
        *p = static_cast<char>(upper(static_cast<uint8_t>(*p)));
        charset_keep(static_cast<uint8_t>(*p));  // its byte keeps its character
    }
    return true;
}

void find_prompt() {
    if (ask_find_text()) find_next();
}

void find_next() {
    if (!editor.find_text[0]) {
        press_any_key("No Find string specified. Press any key...");
        return;
    }
    show_message_now("Searching...");

    // The search walks on its own; the window and the cursor stay where they
    // are until a match is shown, so a search that finds nothing moves nothing.
    const uint8_t* pattern = reinterpret_cast<const uint8_t*>(editor.find_text);
    int n = static_cast<int>(std::strlen(editor.find_text));
    int from = cursor_index();
    if (is_remembered_record(editor.current_line) && cursor_line_number() == stopped_line_number &&
        from == LINE_WIDTH - 1)
        from = LINE_WIDTH;
    remember_record(nullptr);
    LineSpot spot = spot_of(editor.current_line);
    long index = cursor_line_number() - 1;
    int i = next_match(&spot, &index, from, pattern, n);
    if (i < 0) {
        press_any_key("String not found. Press any key...");
        return;
    }
    // The window moves with the cursor line, so the match lands on the
    // cursor's screen row.
    window_place(spot_record(spot), index, editor.cursor_row);
    show_match(i, n);
    cursor_behind_match(i, n);
    mark_status(1);

    // The key that ends the highlight is left for the key loop to carry out.
    wait_key_in_sight();
    mark_cursor_line();
    mark_position();
}
