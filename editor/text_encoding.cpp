// UTF-8 text in the editor's code page: the bytes of the file being edited,
// in the console's character set, so that the screen and the files agree on
// what every byte is; the rare and broken characters that the inline decoder
// leaves; the find string carried from one file's bytes to the next's.
#include "text_encoding.h"

#include <cstdio>
#include <cstring>

#include "editor_state.h"
#include "line_store.h"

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

void name_from_reply(char* out, size_t size, const char* reply) {
    if (!is_utf8(editor.format)) {
        std::snprintf(out, size, "%s", reply);
        return;
    }
    static uint8_t encoded[UTF8_MAX * REPLY_SIZE + 1];
    size_t length = std::strlen(reply);
    if (length >= REPLY_SIZE) length = REPLY_SIZE - 1;
    int n = encode_utf8(reinterpret_cast<const uint8_t*>(reply), static_cast<int>(length), encoded);
    encoded[n] = 0;
    std::snprintf(out, size, "%s", reinterpret_cast<const char*>(encoded));
}

ScreenName name_for_screen(const char* name) {
    ScreenName screen;
    char* shown = screen.text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    size_t length = std::strlen(name);
    if (!is_utf8(editor.format) || length >= sizeof screen.text) {
        std::snprintf(shown, sizeof screen.text, "%s", name);
        return screen;
    }
    size_t out = 0;
    for (size_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            shown[out++] = name[at++];
            continue;
        }
        // Shown, not kept: a name takes no byte from the text.
        DecodedChar c = decode_utf8_char(bytes + at, length - at, false);
        for (int i = 0; i < c.count; ++i) shown[out++] = static_cast<char>(c.bytes[i]);
        at += static_cast<size_t>(c.length);
    }
    shown[out] = 0;
    return screen;
}

namespace {

// The find string's characters while the next file's bytes are given.
char32_t find_chars[sizeof editor.find_text];

// Bytes 0x80 to 0xFE, in the order they are lent: box drawing and shades
// first, then Greek and mathematics, the accented letters last, as a text
// that lacks a character of the code page is least likely to lack those.
struct LendOrder {
    uint8_t bytes[0xFF - 0x80];
    constexpr LendOrder() : bytes() {
        int n = 0;
        for (int b = 0xB0; b < 0xFF; ++b) bytes[n++] = static_cast<uint8_t>(b);
        for (int b = 0x80; b < 0xB0; ++b) bytes[n++] = static_cast<uint8_t>(b);
    }
};
constexpr LendOrder lend_order;

}  // namespace

void begin_file_characters() {
    for (size_t i = 0; i < sizeof editor.find_text; ++i)
        find_chars[i] = charset.glyph[static_cast<uint8_t>(editor.find_text[i])];
    if (is_utf8(editor.format))
        charset_reset(true, lend_order.bytes, static_cast<int>(sizeof lend_order.bytes));
    else
        charset_reset(false);
}

namespace {

void carry_find_text() {
    for (size_t i = 0; i < sizeof editor.find_text && editor.find_text[i]; ++i) {
        if (static_cast<uint8_t>(editor.find_text[i]) < 0x80) continue;
        int byte = charset_byte_of(find_chars[i]);
        if (byte < 0) byte = charset_give(find_chars[i]);
        if (byte < 0) {
            // No byte is left for it: no text of this file can hold it either.
            editor.find_text[0] = 0;
            return;
        }
        charset_keep(static_cast<uint8_t>(byte));
        editor.find_text[i] = static_cast<char>(byte);
    }
}

// The file's name shows in its own characters too: those the code page lacks
// get bytes the text left free, so the name takes none from the text.
void give_name_characters() {
    const auto* bytes = reinterpret_cast<const uint8_t*>(editor.file_name);
    size_t length = std::strlen(editor.file_name);
    for (size_t at = 0; at < length;) {
        if (bytes[at] < 0x80) {
            ++at;
            continue;
        }
        at += static_cast<size_t>(decode_utf8_char(bytes + at, length - at).length);
    }
}

}  // namespace

void end_file_characters() {
    if (!is_utf8(editor.format)) return;
    carry_find_text();
    give_name_characters();
}
