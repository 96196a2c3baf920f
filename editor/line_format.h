// The line format: a line's 160 columns of text beside its bytes in a file.
// In the text a tab is a run of tab-fill bytes up to the next tab stop (one
// every TAB_WIDTH columns) and blanks stand behind the text; in a file a tab is one
// TAB. A line's own columns may end in blanks and tabs: where the format keeps
// them a save writes them, elsewhere it cuts them. The store, the readers and
// the writers turn one into the other only through these.
#pragma once

#include <cstdint>

constexpr int LINE_WIDTH = 160;
constexpr uint8_t TAB_FILL = 0xFF;
constexpr uint8_t TAB = 9;
constexpr int TAB_WIDTH = 8;

// The column where a tab that starts at column `col` (0-based) ends: the
// next tab stop, but no further than the line's end.
constexpr int tab_end(int col) {
    int stop = (col / TAB_WIDTH + 1) * TAB_WIDTH;
    return stop < LINE_WIDTH ? stop : LINE_WIDTH;
}

// A line's 160 columns from its bytes in a file, TABs for its tabs: each TAB
// fills to the next stop, every other byte is itself, blanks behind the
// text. What does not fit is left out. The columns the bytes took: the line's own.
int expand_tabs(const uint8_t* bytes, int length, uint8_t* text);
// The bytes a save writes for 160 columns, without a line end: the text up
// to its last byte that is neither a blank nor tab fill, each run of tab fill
// as one TAB per group of up to TAB_WIDTH bytes (runs end on tab stops, so this is
// the number of tabs that made the run). At most LINE_WIDTH bytes.
int compress_tabs(const uint8_t* text, uint8_t* bytes);
// The same for the columns text[0 .. end) whole, blanks and tabs at their end too.
int compress_columns(const uint8_t* text, int end, uint8_t* bytes);
// The index just after the last column that is neither a blank nor tab fill.
int text_length(const uint8_t* text);
// A line's bytes without the blanks and TABs at their end, as a save that
// cuts them writes them.
inline int trim_blanks_and_tabs(const uint8_t* bytes, int length) {
    while (length > 0 && (bytes[length - 1] == ' ' || bytes[length - 1] == TAB)) --length;
    return length;
}
