// A text file's format: which line ends end its lines, and the codec that
// turns its characters into the editor's bytes and back. DOS text (CR LF,
// code page 437) is the default; the options in the lists below pick the
// others. The readers, the writers and the commands take their rules from
// the format through the named rules at the end, never from its parts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "decoded_char.h"
#include "utf8_text.h"

enum class LineEnds : uint8_t {
    CrLf,      // CR LF ends a line
    CrLfOrLf,  // LF alone too
};
enum class Encoding : uint8_t {
    CodePage,  // a byte is a character of code page 437
    Utf8,      // UTF-8, held as the code page's bytes
};

// Zero is DOS text, so that a state cleared at start-up holds it.
struct TextFormat {
    LineEnds line_ends;
    Encoding encoding;
    friend constexpr bool operator==(TextFormat, TextFormat) = default;
};

constexpr TextFormat DOS_TEXT{LineEnds::CrLf, Encoding::CodePage};

// Each kind of line end, in the order of the enum: the option that picks it
// and the rules that Linux text brings with it.
struct LineEndsKind {
    LineEnds line_ends;
    const char* option;        // null for the default
    const char* short_option;  // null for none
    bool linux_names;          // names are Linux names: used and shown as typed
    bool strict_bytes;         // as a codec's (below)
};
constexpr LineEndsKind LINE_ENDS_KINDS[] = {
    {LineEnds::CrLf, nullptr, nullptr, false, false},
    {LineEnds::CrLfOrLf, "--unix", "-u", true, true},
};

// Each codec, in the order of the enum: its option and its rules. A codec
// that decodes high bytes has its functions: decode_kept for the common
// case, a character that a byte already keeps (0 where decode_char must
// decide), and encode, which writes `count` bytes in the file's form into
// room for UTF8_MAX bytes a byte. In one that does not, every byte is itself
// in the file as in the editor, and shows as code page 437's character or as
// the codec's own; lending bytes and encoding names take such functions.
struct TextCodec {
    Encoding encoding;
    const char* option;  // null for the default
    // A byte that a save would not write back as read (a 0 byte, 0xFF, a CR
    // alone) opens the file read-only; else the load's DOS rules read it.
    bool strict_bytes;
    // Bytes 0x80 to 0xFE are lent, for each file, to characters the code page lacks.
    bool borrows_bytes;
    // Names on the host are in this encoding; names typed at a prompt are code page bytes.
    bool encoded_names;
    // A byte of 0x80 or more starts a character that its functions decode.
    bool decodes_high_bytes;
    int (*decode_kept)(const uint8_t* p, size_t left, uint8_t* byte);
    DecodedChar (*decode_char)(const uint8_t* p, size_t left, bool give);
    int (*encode)(const uint8_t* bytes, int count, uint8_t* out);
    // Where bytes stand for themselves: the characters that bytes 0x80 to
    // 0xFF show and type, and only those, when they are not code page 437's
    // (null, the PC's own keyboard).
    const char32_t* high_glyphs;
};
constexpr TextCodec TEXT_CODECS[] = {
    {Encoding::CodePage, nullptr, false, false, false, false, nullptr, nullptr, nullptr, nullptr},
    {Encoding::Utf8, "--utf8", true, true, true, true, decode_utf8_kept, decode_utf8_char, encode_utf8, nullptr},
};

constexpr size_t LINE_ENDS_COUNT = sizeof LINE_ENDS_KINDS / sizeof LINE_ENDS_KINDS[0];
constexpr size_t CODEC_COUNT = sizeof TEXT_CODECS / sizeof TEXT_CODECS[0];
constexpr bool lists_follow_enums() {
    for (size_t i = 0; i < LINE_ENDS_COUNT; ++i)
        if (static_cast<size_t>(LINE_ENDS_KINDS[i].line_ends) != i) return false;
    for (size_t i = 0; i < CODEC_COUNT; ++i)
        if (static_cast<size_t>(TEXT_CODECS[i].encoding) != i) return false;
    for (const TextCodec& codec : TEXT_CODECS)
        if ((codec.borrows_bytes || codec.encoded_names) && !codec.decodes_high_bytes) return false;
    return true;
}
static_assert(lists_follow_enums(), "the lists stand in the order of their enums; lending and names take decoding");

constexpr const LineEndsKind& line_ends_of(TextFormat format) {
    return LINE_ENDS_KINDS[static_cast<size_t>(format.line_ends)];
}
constexpr const TextCodec& codec_of(TextFormat format) { return TEXT_CODECS[static_cast<size_t>(format.encoding)]; }

// Every format: DOS text first, then the other line ends, each codec in turn.
constexpr size_t FORMAT_COUNT = LINE_ENDS_COUNT * CODEC_COUNT;
constexpr TextFormat format_at(size_t i) {
    return {LINE_ENDS_KINDS[i % LINE_ENDS_COUNT].line_ends, TEXT_CODECS[i / LINE_ENDS_COUNT].encoding};
}

// The rules.
// LF alone ends a line, as CR LF does.
constexpr bool lf_ends_lines(TextFormat format) { return format.line_ends == LineEnds::CrLfOrLf; }
// A name is taken and shown as typed, never lower-cased nor looked up in another case.
constexpr bool names_as_typed(TextFormat format) { return line_ends_of(format).linux_names; }
// A file that a save could not write back byte for byte opens read-only, and
// a CR alone stays in its line.
constexpr bool strict_bytes(TextFormat format) {
    return line_ends_of(format).strict_bytes || codec_of(format).strict_bytes;
}
// The blanks and tabs after a line's last character are its own, as the file
// had them or the edits left them, and a save writes them: a file written
// back byte for byte keeps them too. Elsewhere a save cuts them.
constexpr bool keeps_line_blanks(TextFormat format) { return strict_bytes(format); }
constexpr bool borrows_bytes(TextFormat format) { return codec_of(format).borrows_bytes; }
constexpr bool decodes_high_bytes(TextFormat format) { return codec_of(format).decodes_high_bytes; }
constexpr bool encoded_names(TextFormat format) { return codec_of(format).encoded_names; }

// Calls call.template operator()<F>() with the format as a constant, so that
// code made for each format from one template is picked in one place:
// `in_format(format, [&]<TextFormat F>() { ... })`.
template <size_t I = 0, typename Call>
decltype(auto) in_format(TextFormat format, Call&& call) {
    constexpr TextFormat F = format_at(I);
    if constexpr (I + 1 < FORMAT_COUNT)
        if (format != F) return in_format<I + 1>(format, call);
    return call.template operator()<F>();
}
