// UTF-8 text in the editor's code page: a character read from a UTF-8 file is
// held as its code page 437 byte and written back as the same character.
// Only ASCII and the glyphs of the bytes 0x80 to 0xFE are taken, so that every
// byte a load stores saves as the character it was read from.
#pragma once

#include <cstdint>

#include "host_files.h"

// What became of one character that starts with a byte of 0x80 or more.
enum class TextProblem { None, NotUtf8, NoGlyph };

struct DecodedChar {
    TextProblem problem;
    int count;         // bytes to store: 1, or the raw bytes of a broken sequence
    uint8_t bytes[4];
};

// Reads the rest of the character whose first byte, lead, has been read.
// A valid one gives its byte, or '?' with NoGlyph when no byte keeps it; a
// broken one gives its bytes as they are, with NotUtf8. The byte after a
// broken sequence is left in the stream.
DecodedChar decode_utf8_char(ReadStream* stream, uint8_t lead);

// Writes the UTF-8 form of bytes[0 .. count) into out, which has room for
// 3 * count bytes; bytes below 0x80 stay as they are. Returns the length.
int encode_utf8(const uint8_t* bytes, int count, uint8_t* out);
