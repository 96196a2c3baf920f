// The rare and broken characters that the inline decoder leaves, and the
// writer's encoding, from the console's character set, so that the screen and
// the files agree on what every byte is.
#include "utf8_text.h"

#include <cstring>

DecodedChar decode_utf8_char(const uint8_t* p, size_t left, bool give) {
    Utf8Char c = utf8_decode(p, left);
    if (c.status != Utf8Status::Valid) {
        // The bytes as they are: up to the one that broke the character.
        DecodedChar out{TextProblem::NotUtf8, c.length, c.length, {0, 0, 0, 0}};
        std::memcpy(out.bytes, p, static_cast<size_t>(c.length));
        return out;
    }
    char32_t cp = c.code_point;
    int need = c.length;
    int byte = charset_byte_of(cp);
    if (byte < 0 && give) byte = charset_give(cp);
    if (byte < 0) {
        CellWidth width = cell_width(cp);
        bool showable = width != CellWidth::Two && width != CellWidth::Unshown;
        return DecodedChar{showable && give ? TextProblem::NoByteFree : TextProblem::NoGlyph, need, 1, {'?', 0, 0, 0}};
    }
    if (give) charset_keep(static_cast<uint8_t>(byte));
    return DecodedChar{TextProblem::None, need, 1, {static_cast<uint8_t>(byte), 0, 0, 0}};
}

int encode_utf8(const uint8_t* bytes, int count, uint8_t* out) {
    const CharacterSet& t = charset;
    int n = 0;
    for (int i = 0; i < count;) {
        // Most text is ASCII: the bytes before the next high bit go across
        // eight at a time (out has room for UTF8_MAX bytes per byte, so the
        // word always fits).
        if (i + 8 <= count) {
            uint64_t w;
            std::memcpy(&w, bytes + i, 8);
            std::memcpy(out + n, &w, 8);
            uint64_t high = w & 0x8080808080808080ULL;
            int ascii = high ? __builtin_ctzll(high) / 8 : 8;
            i += ascii;
            n += ascii;
            if (ascii == 8) continue;
        }
        uint8_t b = bytes[i++];
        if (b < 0x80) {
            out[n++] = b;
            continue;
        }
        std::memcpy(out + n, t.utf8[b], UTF8_MAX);
        n += t.utf8_length[b];
    }
    return n;
}
