// The console's character set: the character each byte shows on the screen
// and types from the keyboard. It is code page 437 until the program defines
// bytes of its own, as a PC program could load glyphs into the character
// generator. Bytes the program marks as free may be given to a typed
// character that no byte stands for; the program finds them defined here.
// Screen, keyboard and program read this one table, so they agree on every byte.
#pragma once

#include <cstdint>

#include "console/utf8.h"

// How a terminal shows a character (tables in cell_widths.cpp).
enum class CellWidth : uint8_t {
    One,      // one cell
    Two,      // two cells: East Asian wide and fullwidth, most emoji
    Mark,     // joins the cell before it: a combining accent, say
    Format,   // no cell and no look of its own: a joiner, a byte order mark
    Unshown,  // a control, a line separator, a code point not assigned
};
CellWidth cell_width(char32_t code_point);
extern const uint32_t cell_width_runs[];
extern const int cell_width_run_count;

constexpr char32_t BMP_END = 0x10000;

struct CharacterSet {
    char32_t glyph[256];         // the character each byte stands for
    CellWidth width[256];        // and how it is shown
    uint8_t utf8[256][UTF8_MAX];  // its UTF-8 form in a file; a byte below 0x80 is itself
    uint8_t utf8_length[256];
    uint8_t byte_of[BMP_END];    // a byte of 0x80 to 0xFE whose glyph this is; 0 for none
    // Exact: a byte types only its own character (no look-alikes, no control
    // pictures) and free bytes may be given. Otherwise the PC's keyboard.
    bool exact;
    bool is_free[256];
    uint8_t free_order[256];     // the free bytes, in the order they are given
    int free_count;
    unsigned generation;         // grows with every change of a glyph
};
extern CharacterSet charset;

// Every byte back to its code page 437 glyph, or with high_glyphs bytes 0x80
// to 0xFF to those 128 characters. With `exact`, the bytes free_bytes[0 ..
// count) become free, to be given in that order. Typed keys still waiting in
// the console's queue keep their characters.
void charset_reset(bool exact, const uint8_t* free_bytes = nullptr, int count = 0,
                   const char32_t* high_glyphs = nullptr);
// The byte that stands for the character in an exact set, or -1.
int charset_byte_of(char32_t code_point);
// Gives the next free byte to a character that no byte stands for and that
// a cell can show (one cell, a mark or a format character); -1 when none is
// free or the character cannot be shown. The byte is in use from then on.
int charset_give(char32_t code_point);
// A byte that text now holds: it is no longer free.
inline void charset_keep(uint8_t byte) { charset.is_free[byte] = false; }
