// A text file's format: which line ends end its lines and how its characters
// are written. DOS text (CR LF, code page 437) is the default; --unix and
// --utf8 pick the others. The readers and writers take their rules from it.
#pragma once

#include <cstdint>

enum class LineEnds : uint8_t {
    CrLf,      // CR LF ends a line
    CrLfOrLf,  // LF alone too (--unix), and names are Linux names
};
enum class Encoding : uint8_t {
    CodePage,  // a byte is a character of code page 437
    Utf8,      // UTF-8, held as the code page's bytes (--utf8)
};

// Zero is DOS text, so that a state cleared at start-up holds it.
struct TextFormat {
    LineEnds line_ends;
    Encoding encoding;
    friend constexpr bool operator==(TextFormat, TextFormat) = default;
};

constexpr TextFormat DOS_TEXT{LineEnds::CrLf, Encoding::CodePage};

constexpr bool lf_ends_lines(TextFormat format) { return format.line_ends == LineEnds::CrLfOrLf; }
constexpr bool is_utf8(TextFormat format) { return format.encoding == Encoding::Utf8; }

// Calls call.template operator()<F>() with the format as a constant, so that
// code made for each format from one template is picked in one place:
// `in_format(format, [&]<TextFormat F>() { ... })`.
template <LineEnds E, typename Call>
decltype(auto) in_encoding(Encoding encoding, Call& call) {
    switch (encoding) {
    case Encoding::Utf8: return call.template operator()<TextFormat{E, Encoding::Utf8}>();
    case Encoding::CodePage: break;
    }
    return call.template operator()<TextFormat{E, Encoding::CodePage}>();
}
template <typename Call>
decltype(auto) in_format(TextFormat format, Call&& call) {
    switch (format.line_ends) {
    case LineEnds::CrLfOrLf: return in_encoding<LineEnds::CrLfOrLf>(format.encoding, call);
    case LineEnds::CrLf: break;
    }
    return in_encoding<LineEnds::CrLf>(format.encoding, call);
}
