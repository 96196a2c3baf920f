// Console fonts in PSF format (version 1 or 2, gzipped or not), as Debian's
// console-setup ships them in /usr/share/consolefonts: the glyph bitmaps and
// the font's own Unicode table, so a glyph is found by the character it shows.
// Only fonts 8 pixels wide are taken: one byte per glyph row.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PsfFont {
    int height = 0;                        // pixel rows per glyph
    std::vector<uint8_t> glyphs;           // height bytes per glyph, bit 7 leftmost
    std::map<char32_t, int> by_code_point;
};

// False (and the font left empty) when the file cannot be read or is no
// 8-pixel-wide PSF font with a Unicode table.
bool psf_load(const std::string& path, PsfFont& font);
// The glyph's rows, or nullptr when the font has none for this character.
const uint8_t* psf_glyph(const PsfFont& font, char32_t code_point);
