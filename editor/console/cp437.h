// Code page 437: the glyph of every byte as a Unicode code point, and back.
#pragma once

#include <cstdint>

// The code point shown for a screen byte; 0 and 0xFF show as a blank.
char32_t cp437_to_unicode(uint8_t byte);
// The byte whose glyph is this code point, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t code_point);
