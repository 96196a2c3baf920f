// Code page 437 both ways: every byte shows as its own one-column glyph,
// and a typed character finds its byte again. The glyph table is what the
// terminal shows for screen memory, so a wrong entry is a wrong character.
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

#include "console/cp437.h"

namespace {

TEST(Cp437, KnownGlyphs) {
    struct Glyph {
        uint8_t byte;
        char32_t code_point;
    };
    const Glyph glyphs[] = {
        {0x00, U' '},      {0x01, U'\u263A'}, {0x08, U'\u25D8'}, {0x0D, U'\u266A'},
        {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x41, U'A'},
        {0x7E, U'~'},      {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x9B, U'\u00A2'},
        {0x9E, U'\u20A7'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'}, {0xB3, U'\u2502'},
        {0xC4, U'\u2500'}, {0xC5, U'\u253C'}, {0xC9, U'\u2554'}, {0xDB, U'\u2588'},
        {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFE, U'\u25A0'}, {0xFF, U' '},
    };
    for (const Glyph& g : glyphs)
        EXPECT_EQ(cp437_to_unicode(g.byte), g.code_point) << "byte " << int(g.byte);
}

TEST(Cp437, EveryByteButTheBlanksHasItsOwnGlyphAndComesBack) {
    std::set<char32_t> seen;
    for (int b = 1; b < 255; ++b) {
        char32_t cp = cp437_to_unicode(static_cast<uint8_t>(b));
        EXPECT_TRUE(seen.insert(cp).second) << "byte " << b << " shares its glyph";
        EXPECT_EQ(unicode_to_cp437(cp), b) << "byte " << b;
    }
}

TEST(Cp437, EveryGlyphIsOneColumnWide) {
    // A two-column or zero-width glyph would shift the rest of the row.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437_to_unicode(static_cast<uint8_t>(b)))), 1)
            << "byte " << b;
    std::setlocale(LC_CTYPE, "C");
}

TEST(Cp437, TypedCharacters) {
    EXPECT_EQ(unicode_to_cp437(U'\u00E9'), 0x82);  // é
    EXPECT_EQ(unicode_to_cp437(U'\u03B2'), 0xE1);  // beta, drawn as sharp s
    EXPECT_EQ(unicode_to_cp437(U'\u03BC'), 0xE6);  // mu, drawn as the micro sign
    EXPECT_EQ(unicode_to_cp437(U'\u00A0'), 0xFF);  // no-break space
    EXPECT_EQ(unicode_to_cp437(U' '), 0x20);       // a blank is a blank, not 0 or 0xFF
    EXPECT_EQ(unicode_to_cp437(U'\u20AC'), -1);    // euro sign: not in the code page
    EXPECT_EQ(unicode_to_cp437(U'\u4E2D'), -1);
    EXPECT_EQ(unicode_to_cp437(U'\U0001F600'), -1);
}

}  // namespace
