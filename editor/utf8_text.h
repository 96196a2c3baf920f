// The UTF-8 codec: UTF-8 text in the editor's code page. A character read
// from a UTF-8 file is held as one byte and written back as the same
// character. A byte stands for its code page 437 glyph, or (for the file
// being edited) for a character the code page lacks that was given one of the
// bytes the text does not use, in the console's character set. So every byte
// a load stores saves as the character it was read from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/character_set.h"
#include "decoded_char.h"

// The common case, a valid two- or three-byte character that a byte keeps,
// read from memory that holds the whole of it: the length taken and the byte
// in *byte, or 0 when decode_utf8_char must decide. The byte is in use from
// then on.
inline int decode_utf8_kept(const uint8_t* p, size_t left, uint8_t* byte) {
    char32_t c;
    int length = utf8_decode_common(p, left, &c);
    if (length == 0) return 0;
    uint8_t b = charset.byte_of[c];
    if (!b) return 0;
    charset_keep(b);
    *byte = b;
    return length;
}

// Reads the character that starts at p, a byte of 0x80 or more, of which
// `left` bytes are at hand (all there are, or at least UTF8_MAX). A valid one
// gives its byte (with `give`, a free byte for a character that no byte keeps
// yet), or '?' with NoGlyph or NoByteFree when it gets none; a broken one
// gives its bytes as they are, with NotUtf8, and leaves the byte that broke it.
DecodedChar decode_utf8_char(const uint8_t* p, size_t left, bool give);

// Writes the UTF-8 form of bytes[0 .. count) into out, which has room for
// UTF8_MAX * count bytes; bytes below 0x80 stay as they are. Returns the length.
int encode_utf8(const uint8_t* bytes, int count, uint8_t* out);
