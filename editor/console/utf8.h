// UTF-8, the editor's one codec for it: code points to bytes and back, for
// the terminal's output and keyboard and for the text files alike. What a
// character then stands for (a glyph, a key, a byte of the text) is for each
// caller to say.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int UTF8_MAX = 4;  // bytes of the longest character

// Writes the UTF-8 form of a code point up to 0x10FFFF into out; its length.
inline int utf8_encode(char32_t c, uint8_t* out) {
    if (c < 0x80) {
        out[0] = static_cast<uint8_t>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        out[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        out[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
    out[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
    return 4;
}

// The length of the sequence that a byte starts: 1 for ASCII, 0 for a byte
// that starts none (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
constexpr int utf8_length(uint8_t lead) {
    return lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

enum class Utf8Status : uint8_t {
    Valid,
    NoLead,   // the first byte starts no character
    Broken,   // a byte that continues no character came before its end
    Short,    // the bytes at hand ended before the character did
    Invalid,  // whole, but overlong, a surrogate or past U+10FFFF
};

struct Utf8Char {
    Utf8Status status;
    // Bytes taken: the whole character when Valid or Invalid; those before
    // the byte that broke it, or all there were, when Broken or Short; 1 when NoLead.
    int length;
    char32_t code_point;  // when Valid
};

constexpr bool utf8_continues(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The common case, for speed: a whole, valid character of two or three bytes
// at p, of which `left` bytes are at hand. Its length, and its code point in
// *c; 0 for anything else, which utf8_decode then tells apart.
inline int utf8_decode_common(const uint8_t* p, size_t left, char32_t* c) {
    uint8_t lead = p[0];
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && utf8_continues(p[1])) {
        *c = static_cast<char32_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && utf8_continues(p[1]) && utf8_continues(p[2])) {
        char32_t v = static_cast<char32_t>(((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
        if (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF)) return 0;  // overlong, or a surrogate
        *c = v;
        return 3;
    }
    return 0;
}

// The character that starts at p, of which `left` bytes (at least one) are at hand.
inline Utf8Char utf8_decode(const uint8_t* p, size_t left) {
    uint8_t lead = p[0];
    int need = utf8_length(lead);
    if (need == 0) return {Utf8Status::NoLead, 1, 0};
    char32_t c = need == 1 ? lead : lead & (0x7F >> need);
    for (int i = 1; i < need; ++i) {
        if (static_cast<size_t>(i) >= left) return {Utf8Status::Short, i, 0};
        if (!utf8_continues(p[i])) return {Utf8Status::Broken, i, 0};
        c = (c << 6) | (p[i] & 0x3F);
    }
    bool overlong = (need == 3 && c < 0x800) || (need == 4 && c < 0x10000);
    if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {Utf8Status::Invalid, need, 0};
    return {Utf8Status::Valid, need, c};
}
