// Reads PSF console fonts: header, bitmaps and Unicode table. Sequences in
// the table (a base character with combining marks) are skipped: a terminal
// cell shows one character here.
#include "psf_font.h"

#include <zlib.h>

namespace {

// Needs four bytes from at onwards; parse_psf2 reads up to byte 31, which psf_load's size check
// covers. The top byte is cast first because shifting it as an int could reach the sign bit.
uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// One UTF-8 sequence at d[at]; returns its length (at least 1).
size_t utf8_at(const std::vector<uint8_t>& d, size_t at, char32_t& cp) {
    // The lead byte gives the length and its low bits start the value: C3 A9 has length 2, C3 & 1F
    // = 3, then 3 << 6 | 29 = E9.
    uint8_t c = d[at];
    size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cp = len == 1 ? c : (c & (0x7F >> len));
    for (size_t i = 1; i < len && at + i < d.size(); ++i) cp = (cp << 6) | (d[at + i] & 0x3F);
    return len;
}

bool read_all(const std::string& path, std::vector<uint8_t>& data) {
    gzFile in = gzopen(path.c_str(), "rb");  // plain files are read as they are
    if (!in) return false;
    uint8_t chunk[4096];
    int n;
    while ((n = gzread(in, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    gzclose(in);
    // gzread gives 0 at the end of the data and a negative number on an error, so a damaged file
    // is refused even if part of it was read.
    return n == 0;
}

bool parse_psf1(const std::vector<uint8_t>& d, PsfFont& font) {
    if (!(d[2] & 0x06)) return false;  // no Unicode table
    size_t count = (d[2] & 1) ? 512 : 256;
    font.height = d[3];
    // With 256 glyphs of 16 rows the table starts at 4 + 4096 = 4100.
    size_t table = 4 + count * font.height;
    if (d.size() < table) return false;
    font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
    size_t glyph = 0;
    bool in_sequence = false;
    for (size_t at = table; at + 1 < d.size() && glyph < count; at += 2) {
        char32_t v = d[at] | (d[at + 1] << 8);
        if (v == 0xFFFF) {
            ++glyph;
            in_sequence = false;
        } else if (v == 0xFFFE) {
            in_sequence = true;
        } else if (!in_sequence) {
            // emplace keeps the first glyph when a character is listed twice.
            font.by_code_point.emplace(v, static_cast<int>(glyph));
        }
    }
    return true;
}

bool parse_psf2(const std::vector<uint8_t>& d, PsfFont& font) {
    uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    uint32_t glyph_bytes = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    // One byte per row is what lets psf_glyph find a glyph by height alone.
    if (!(flags & 1) || width != 8 || glyph_bytes != height || height == 0 || height > 64) return false;
    font.height = static_cast<int>(height);
    size_t table = header + static_cast<size_t>(count) * glyph_bytes;
    if (d.size() < table) return false;
    font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(table));
    size_t glyph = 0;
    for (size_t at = table; at < d.size() && glyph < count;) {
        // Neither FF nor FE occurs in UTF-8, so they can act as marks. Skipping a sequence stops
        // on the FF, which the next pass counts.
        if (d[at] == 0xFF) {
            ++glyph;
            ++at;
        } else if (d[at] == 0xFE) {
            while (at < d.size() && d[at] != 0xFF) ++at;
        } else {
            char32_t cp;
            at += utf8_at(d, at, cp);
            font.by_code_point.emplace(cp, static_cast<int>(glyph));
        }
    }
    return true;
}

}  // namespace

bool psf_load(const std::string& path, PsfFont& font) {
    font = PsfFont{};
    std::vector<uint8_t> d;
    if (!read_all(path, d)) return false;
    bool ok = false;
    if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) ok = parse_psf1(d, font);
    else if (d.size() > 32 && le32(d, 0) == 0x864AB572) ok = parse_psf2(d, font);
    // A parser may have set the height or bitmaps before failing, so the font is emptied again.
    if (!ok || font.by_code_point.empty()) {
        font = PsfFont{};
        return false;
    }
    return true;
}

const uint8_t* psf_glyph(const PsfFont& font, char32_t code_point) {
    auto it = font.by_code_point.find(code_point);
    if (it == font.by_code_point.end()) return nullptr;
    // Points into font.glyphs, so it is valid only while the font stays unchanged. Glyph 65 at
    // height 16 starts at byte 1040.
    return &font.glyphs[static_cast<size_t>(it->second) * static_cast<size_t>(font.height)];
}
