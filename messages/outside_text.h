// Outside text in a message: a file name, an option, a word of a script, an
// environment value, as a line on standard error shows it. Such text may hold
// bytes that steer the terminal (an escape sequence sets its title or clears
// it); they are written out as \e, \x07 or \x9b, so that the user sees the
// text as it is and the terminal is left alone. Header-only, so that both
// programs show outside text in one way and share nothing else.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// How much of a value a message shows: an option, a word, TERM.
constexpr size_t SHOWN_VALUE_MAX = 200;
// A host path the program made or names for the user to find: never cut.
constexpr size_t SHOWN_PATH_MAX = 4096;

// The text with every control byte escaped: below 32, 127, the C1 controls
// (U+0080 to U+009F in UTF-8) and any byte that is not part of UTF-8. Other
// characters, the backslash included, stay as they are. At most `limit`
// bytes of the text are shown, cut before a whole character, then "...".
inline std::string shown_text(std::string_view text, size_t limit = SHOWN_VALUE_MAX)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
        unsigned char lead = byte(at);
        size_t length = 1;
        long code = lead;
        if (lead >= 0x80) {
            // A whole, shortest UTF-8 form of a character other than a surrogate,
            // or else this one byte alone.
            size_t more = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
            long value = lead & (0x3F >> more);
            bool whole = more > 0 && at + more < text.size();
            for (size_t i = 1; whole && i <= more; ++i) {
                whole = (byte(at + i) & 0xC0) == 0x80;
                value = (value << 6) | (byte(at + i) & 0x3F);
            }
            static const long SHORTEST[4] = {0, 0x80, 0x800, 0x10000};
            if (whole && value >= SHORTEST[more] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                length = more + 1;
                code = value;
            }
        }
        if (at + length > limit) {
            out += "...";
            break;
        }
        bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F) || (length == 1 && code >= 0x80);
        if (code == 0x1B) {
            out += "\\e";
        } else if (control) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(code));
            out += escape;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}
