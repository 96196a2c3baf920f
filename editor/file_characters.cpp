// The bytes of the file being edited in the console's character set, so that
// the screen and the files agree on what every byte is; the find string
// carried from one file's bytes to the next's.
#include "file_characters.h"

#include <cstdio>
#include <cstring>

#include "editor_state.h"
#include "line_store.h"
#include "text_format.h"

void name_from_reply(char* out, size_t size, const char* reply) {
    const TextCodec& codec = codec_of(editor.format);
    if (!encoded_names(editor.format)) {
        std::snprintf(out, size, "%s", reply);
        return;
    }
    static uint8_t encoded[UTF8_MAX * REPLY_SIZE + 1];
    size_t length = std::strlen(reply);
    if (length >= REPLY_SIZE) length = REPLY_SIZE - 1;
    int n = codec.encode(reinterpret_cast<const uint8_t*>(reply), static_cast<int>(length), encoded);
    encoded[n] = 0;
    std::snprintf(out, size, "%s", reinterpret_cast<const char*>(encoded));
}

ScreenName name_for_screen(const char* name) {
    ScreenName screen;
    char* shown = screen.text;
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    size_t length = std::strlen(name);
    if (!encoded_names(editor.format) || length >= sizeof screen.text) {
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
        DecodedChar c = codec_of(editor.format).decode_char(bytes + at, length - at, false);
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
    const char32_t* glyphs = codec_of(editor.format).high_glyphs;
    if (borrows_bytes(editor.format))
        charset_reset(true, lend_order.bytes, static_cast<int>(sizeof lend_order.bytes));
    else
        charset_reset(glyphs != nullptr, nullptr, 0, glyphs);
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
        at += static_cast<size_t>(codec_of(editor.format).decode_char(bytes + at, length - at, true).length);
    }
}

}  // namespace

void end_file_characters() {
    if (!borrows_bytes(editor.format)) return;
    carry_find_text();
    if (encoded_names(editor.format)) give_name_characters();
}
