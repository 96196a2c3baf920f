// What a codec makes of one character of a file that starts with a byte of
// 0x80 or more, and what a read meets that a save would not write back.
#pragma once

#include <cstdint>

// NoGlyph for a character that no cell can show (wide, a control),
// NoByteFree for one that could have had a byte, but all were taken. The
// load adds the bytes that it reads as other bytes (a 0 byte, 0xFF, a CR
// without its LF).
enum class TextProblem { None, NotUtf8, NoGlyph, NoByteFree, ZeroByte, FillByte, LoneCr };

struct DecodedChar {
    TextProblem problem;
    int length;        // bytes of the text taken
    int count;         // bytes to store: 1, or the raw bytes of a broken sequence
    uint8_t bytes[4];
};
