// Beside the glyph of every byte stands the reverse table that the keyboard
// and the program look characters up in. A byte is only ever redefined while
// it is free, that is while no text holds it, so no text changes its meaning.
#include "console/character_set.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/cp437.h"

CharacterSet charset;

CellWidth cell_width(char32_t code_point) {
    if (code_point > 0x10FFFF) return CellWidth::Unshown;
    // The last run that starts at or before the code point (code point * 8 + kind).
    const uint32_t* run = std::upper_bound(cell_width_runs, cell_width_runs + cell_width_run_count, code_point * 8 + 7);
    return static_cast<CellWidth>(run[-1] & 7);
}

namespace {

void define(uint8_t byte, char32_t code_point) {
    CharacterSet& s = charset;
    char32_t old = s.glyph[byte];
    if (byte >= 0x80 && old < BMP_END && s.byte_of[old] == byte) s.byte_of[old] = 0;
    s.glyph[byte] = code_point;
    s.width[byte] = cell_width(code_point);
    if (byte >= 0x80 && code_point < BMP_END) s.byte_of[code_point] = byte;
    // In a file, a byte below 0x80 is its ASCII character.
    s.utf8_length[byte] = static_cast<uint8_t>(utf8_encode(byte < 0x80 ? byte : code_point, s.utf8[byte]));
    ++s.generation;
}

// Code page 437, or above 0x7F the glyphs given.
void set_glyphs(bool exact, const uint8_t* free_bytes, int count, const char32_t* high_glyphs) {
    CharacterSet& s = charset;
    std::memset(s.byte_of, 0, sizeof s.byte_of);
    std::memset(s.is_free, 0, sizeof s.is_free);
    // 0xFF is the editor's tab fill: no character comes to it.
    for (int b = 0; b < 256; ++b)
        define(static_cast<uint8_t>(b), b >= 0x80 && high_glyphs ? high_glyphs[b - 0x80]
                                                                 : cp437_to_unicode(static_cast<uint8_t>(b)));
    if (s.glyph[0xFF] < BMP_END) s.byte_of[s.glyph[0xFF]] = 0;
    s.exact = exact;
    s.free_count = 0;
    for (int i = 0; exact && i < count; ++i) {
        s.is_free[free_bytes[i]] = true;
        s.free_order[s.free_count++] = free_bytes[i];
    }
}

// Built before main: the PC's own set.
struct Initial {
    Initial() { set_glyphs(false, nullptr, 0, nullptr); }
} initial;

}  // namespace

int charset_byte_of(char32_t code_point) {
    if (code_point < BMP_END) return charset.byte_of[code_point] ? charset.byte_of[code_point] : -1;
    for (int b = 0x80; b < 0xFF; ++b)
        if (charset.glyph[b] == code_point) return b;
    return -1;
}

int charset_give(char32_t code_point) {
    CharacterSet& s = charset;
    if (!s.exact) return -1;
    CellWidth width = cell_width(code_point);
    if (width == CellWidth::Two || width == CellWidth::Unshown) return -1;
    for (int i = 0; i < s.free_count; ++i) {
        uint8_t byte = s.free_order[i];
        if (!s.is_free[byte]) continue;
        define(byte, code_point);
        s.is_free[byte] = false;
        return byte;
    }
    return -1;
}

void charset_reset(bool exact, const uint8_t* free_bytes, int count, const char32_t* high_glyphs) {
    // Typed characters not yet read: their characters, to be found again.
    std::vector<char32_t> waiting;
    bool scan = false;  // the byte after an extended key's 0 is its scan code
    for (uint8_t code : console.keys) {
        if (!scan && code >= 0x80) waiting.push_back(charset.glyph[code]);
        scan = !scan && code == 0;
    }
    set_glyphs(exact, free_bytes, count, high_glyphs);
    if (waiting.empty() || !exact) return;
    size_t k = 0;
    scan = false;
    for (auto it = console.keys.begin(); it != console.keys.end();) {
        if (!scan && *it >= 0x80) {
            char32_t c = waiting[k++];
            int byte = charset_byte_of(c);
            if (byte < 0) byte = charset_give(c);
            if (byte < 0) {
                it = console.keys.erase(it);  // a key that no byte can type now goes, as it would have
                continue;
            }
            charset_keep(static_cast<uint8_t>(byte));
            *it = static_cast<uint8_t>(byte);
        }
        scan = !scan && *it == 0;
        ++it;
    }
}
