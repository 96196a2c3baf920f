// The 8 x 8 bitmap font of code page 437, one glyph per byte value, top row
// first and bit 7 the leftmost pixel. Its data is generated at build time from
// the console VGA 8 x 8 font (tools/make_font.cpp).
#pragma once

#include <cstdint>

extern const uint8_t FONT_8X8[256][8];
