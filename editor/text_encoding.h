// UTF-8 text in the editor's code page: a character read from a UTF-8 file is
// held as one byte and written back as the same character. A byte stands for
// its code page 437 glyph, or (for the file being edited) for a character the
// code page lacks that was given one of the bytes the text does not use, in
// the console's character set. So every byte a load stores saves as the
// character it was read from.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/character_set.h"
#include "editor_state.h"

// What became of one character that starts with a byte of 0x80 or more:
// NoGlyph for one no cell can show (wide, a control), NoByteFree for one that
// could have had a byte, but all were taken. The load adds the bytes that it
// reads as other bytes (a 0 byte, 0xFF, a CR without its LF).
enum class TextProblem { None, NotUtf8, NoGlyph, NoByteFree, ZeroByte, FillByte, LoneCr };

struct DecodedChar {
    TextProblem problem;
    int length;        // bytes of the text taken
    int count;         // bytes to store: 1, or the raw bytes of a broken sequence
    uint8_t bytes[4];
};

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

// The character set for the next file: with --utf8 every byte of 0x80 to
// 0xFE may be given to a character the code page lacks until text holds it;
// without, code page 437 as it is. The find string keeps its characters.
void begin_file_characters();
// After the load: the find string's characters back in the file's bytes,
// and bytes for the characters of the file's name that the text left free.
void end_file_characters();

// Reads the character that starts at p, a byte of 0x80 or more, of which
// `left` bytes are at hand (all there are, or at least UTF8_MAX). A valid one
// gives its byte (with `give`, a free byte for a character that no byte keeps
// yet), or '?' with NoGlyph or NoByteFree when it gets none; a broken one
// gives its bytes as they are, with NotUtf8, and leaves the byte that broke it.
DecodedChar decode_utf8_char(const uint8_t* p, size_t left, bool give = true);

// Writes the UTF-8 form of bytes[0 .. count) into out, which has room for
// UTF8_MAX * count bytes; bytes below 0x80 stay as they are. Returns the length.
int encode_utf8(const uint8_t* bytes, int count, uint8_t* out);

// File names with --utf8: names on the host are UTF-8, names typed at a
// prompt are code page 437 like all typed text. The reply as a host name:
// encoded with --utf8, copied as it is otherwise.
void name_from_reply(char* out, size_t size, const char* reply);
// A host name as the screen shows it: decoded with --utf8 (a character
// without a byte, as when the text uses every one, shows as ?), as it is
// otherwise.
struct ScreenName {
    char text[NAME_SIZE];
};
ScreenName name_for_screen(const char* name);
