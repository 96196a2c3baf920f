// UTF-8 text in the editor's code page: tables from code points to code page
// 437 bytes and back, built once from the console's glyph table, so that the
// screen and the files agree on what every byte is; the rare and broken
// characters that the inline decoder leaves.
#include "text_encoding.h"

#include <cstdio>
#include <cstring>

#include "console/cp437.h"
#include "line_store.h"

namespace {

Utf8Tables build_tables() {
    Utf8Tables t;
    std::memset(t.byte_of, 0, sizeof t.byte_of);
    for (int b = 0; b < 256; ++b) {
        t.utf8[b][0] = static_cast<uint8_t>(b);
        t.utf8_length[b] = 1;
    }
    // 0xFF is the editor's tab fill: it never reaches a file as itself.
    for (int b = 0x80; b < 0xFF; ++b) {
        char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
        if (cp < GLYPH_LIMIT) t.byte_of[cp] = static_cast<uint8_t>(b);
        if (cp < 0x800) {
            t.utf8[b][0] = static_cast<uint8_t>(0xC0 | (cp >> 6));
            t.utf8[b][1] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            t.utf8_length[b] = 2;
        } else {
            t.utf8[b][0] = static_cast<uint8_t>(0xE0 | (cp >> 12));
            t.utf8[b][1] = static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3F));
            t.utf8[b][2] = static_cast<uint8_t>(0x80 | (cp & 0x3F));
            t.utf8_length[b] = 3;
        }
    }
    return t;
}

// The next byte without taking it, or -1 at the end of the file.
int peek_byte(ReadStream* stream) {
    if (stream->pos == stream->len && !refill_read_stream(stream)) return -1;
    return stream->buffer[stream->pos];
}

}  // namespace

// The glyph table is constant data, ready before any table is built from it.
const Utf8Tables utf8_tables = build_tables();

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
    int byte = cp < GLYPH_LIMIT ? utf8_tables.byte_of[cp] : 0;
    if (byte == 0) return DecodedChar{TextProblem::NoGlyph, 1, {'?', 0, 0, 0}};
    return DecodedChar{TextProblem::None, 1, {static_cast<uint8_t>(byte), 0, 0, 0}};
}

int encode_utf8(const uint8_t* bytes, int count, uint8_t* out) {
    const Utf8Tables& t = utf8_tables;
    int n = 0;
    for (int i = 0; i < count;) {
        // Most text is ASCII: the bytes before the next high bit go across
        // eight at a time (out has room for three bytes per byte, so the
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
        std::memcpy(out + n, t.utf8[b], 3);
        n += t.utf8_length[b];
    }
    return n;
}

void name_from_reply(char* out, size_t size, const char* reply) {
    if (!editor.utf8_text) {
        std::snprintf(out, size, "%s", reply);
        return;
    }
    static uint8_t encoded[3 * REPLY_SIZE + 1];
    size_t length = std::strlen(reply);
    if (length >= REPLY_SIZE) length = REPLY_SIZE - 1;
    int n = encode_utf8(reinterpret_cast<const uint8_t*>(reply), static_cast<int>(length), encoded);
    encoded[n] = 0;
    std::snprintf(out, size, "%s", reinterpret_cast<const char*>(encoded));
}

const char* name_for_screen(const char* name) {
    if (!editor.utf8_text) return name;
    static char shown[NAME_SIZE];
    // A name is read through a stream of its own bytes, as a file's text is.
    static ReadStream stream;
    size_t length = std::strlen(name);
    if (length > sizeof stream.buffer) return name;
    std::memcpy(stream.buffer, name, length);
    stream.pos = 0;
    stream.len = length;
    size_t out = 0;
    while (stream.pos < stream.len) {
        uint8_t b = stream.buffer[stream.pos++];
        if (b < 0x80) {
            shown[out++] = static_cast<char>(b);
            continue;
        }
        DecodedChar c = decode_utf8_char(&stream, b);
        for (int i = 0; i < c.count; ++i) shown[out++] = static_cast<char>(c.bytes[i]);
    }
    shown[out] = 0;
    return shown;
}
