// UTF-8 text in the editor's code page: tables from code points to code page
// 437 bytes and back, built once from the console's glyph table, so that the
// screen and the files agree on what every byte is.
#include "text_encoding.h"

#include <cstring>

#include "console/cp437.h"

namespace {

// Every glyph of 0x80 to 0xFE lies below this code point.
constexpr char32_t GLYPH_LIMIT = 0x2600;

struct Tables {
    uint8_t byte_of[GLYPH_LIMIT];  // 0: no byte keeps the code point
    uint8_t utf8[256][3];
    uint8_t utf8_length[256];

    Tables() {
        std::memset(byte_of, 0, sizeof byte_of);
        for (int b = 0; b < 256; ++b) {
            utf8[b][0] = static_cast<uint8_t>(b);
            utf8_length[b] = 1;
        }
        // 0xFF is the editor's tab fill: it never reaches a file as itself.
        for (int b = 0x80; b < 0xFF; ++b) {
            char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
            if (cp < GLYPH_LIMIT) byte_of[cp] = static_cast<uint8_t>(b);
            if (cp < 0x800) {
                utf8[b][0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
                utf8[b][1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                utf8_length[b] = 2;
            } else {
                utf8[b][0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
                utf8[b][1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
                utf8[b][2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
                utf8_length[b] = 3;
            }
        }
    }
};

const Tables& tables() {
    static const Tables built;
    return built;
}

// The next byte without taking it, or -1 at the end of the file.
int peek_byte(ReadStream* stream) {
    if (stream->pos == stream->len && !refill_read_stream(stream)) return -1;
    return stream->buffer[stream->pos];
}

}  // namespace

DecodedChar decode_utf8_char(ReadStream* stream, uint8_t lead) {
    DecodedChar out{TextProblem::NotUtf8, 1, {lead, 0, 0, 0}};
    int need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
             : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (need == 0) return out;
    char32_t cp = lead & (0x7F >> need);
    while (out.count < need) {
        int next = peek_byte(stream);
        if (next < 0 || (next & 0xC0) != 0x80) return out;
        ++stream->pos;
        out.bytes[out.count++] = static_cast<uint8_t>(next);
        cp = (cp << 6) | (next & 0x3F);
    }
    bool overlong = (need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return out;
    int byte = cp < GLYPH_LIMIT ? tables().byte_of[cp] : 0;
    if (byte == 0) return DecodedChar{TextProblem::NoGlyph, 1, {'?', 0, 0, 0}};
    return DecodedChar{TextProblem::None, 1, {static_cast<uint8_t>(byte), 0, 0, 0}};
}

int encode_utf8(const uint8_t* bytes, int count, uint8_t* out) {
    const Tables& t = tables();
    int n = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (b < 0x80) {
            out[n++] = b;
            continue;
        }
        std::memcpy(out + n, t.utf8[b], 3);
        n += t.utf8_length[b];
    }
    return n;
}
