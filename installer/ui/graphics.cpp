// Fill patterns are aligned to the screen (a pixel's bit comes from its own x
// and y), and a pattern's clear bits paint the background colour 0, as the
// EGA library did.
#include "ui/graphics.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/font.h"

// Draws into one shared framebuffer of palette indices: lines, patterned fills, text and packed
// images. The colour, fill style and current position stay in it between calls, so they have to be
// set before the drawing that uses them. Lines and text go through put_pixel, which drops what
// falls outside, while bars, flood fills and image copies write the array directly and keep to its
// bounds themselves. Drawing raises screen.changes, which tells a reader of the framebuffer that
// the picture may differ.
Framebuffer screen;

const uint32_t EGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// The library's standard 8 x 8 fill patterns, top row first, bit 7 leftmost.
constexpr uint8_t FILL_PATTERNS[FILL_PATTERN_COUNT][8] = {
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 0 empty (background)
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 1 solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},  // 2 lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // 3 light slashes
    {0xE0, 0xC1, 0x83, 0x07, 0x0E, 0x1C, 0x38, 0x70},  // 4 thick slashes
    {0xF0, 0x78, 0x3C, 0x1E, 0x0F, 0x87, 0xC3, 0xE1},  // 5 thick backslashes
    {0xA5, 0xD2, 0x69, 0xB4, 0x5A, 0x2D, 0x96, 0x4B},  // 6 light backslashes
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},  // 7 light hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // 8 cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},  // 9 interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},  // 10 wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},  // 11 close dots
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 12 user pattern (unset)
};

bool on_screen(int x, int y) {
    return x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT;
}

// Picks the pattern row by y and the bit by x, both modulo 8. With pattern 7 at y = 1 the row is
// 0x88: x = 12 tests bit 0x08 and gives the fill colour, x = 9 tests 0x40 and gives 0.
int fill_pixel_colour(int x, int y) {
    uint8_t row = FILL_PATTERNS[screen.fill_pattern][y & 7];
    return (row & (0x80 >> (x & 7))) ? screen.fill_color : 0;
}

void order(int& a, int& b) {
    if (a > b) {
        int t = a;
        a = b;
        b = t;
    }
}

}  // namespace

void graphics_reset() {
    memset(screen.pixels, 0, sizeof screen.pixels);
    screen.color = 15;
    screen.fill_pattern = SOLID_FILL;
    screen.fill_color = 15;
    screen.cur_x = 0;
    screen.cur_y = 0;
    // The counter goes on instead of returning to 0, so a value remembered from before the reset
    // still differs.
    ++screen.changes;
}

void set_color(int c) { screen.color = c & 15; }

void set_fill_style(int pattern, int c) {
    // An unknown number falls back to solid, which keeps the index into FILL_PATTERNS in range.
    screen.fill_pattern = (pattern >= 0 && pattern < FILL_PATTERN_COUNT) ? pattern : SOLID_FILL;
    screen.fill_color = c & 15;
}

void move_to(int x, int y) {
    screen.cur_x = x;
    screen.cur_y = y;
}

void put_pixel(int x, int y, int c) {
    if (!on_screen(x, y)) return;
    screen.pixels[y][x] = static_cast<uint8_t>(c & 15);
    ++screen.changes;
}

int get_pixel(int x, int y) {
    return on_screen(x, y) ? screen.pixels[y][x] : -1;
}

void bar(int l, int t, int r, int b) {
    order(l, r);
    order(t, b);
    // Clamping comes after the ordering. A bar wholly outside ends up with an empty range (l = 700
    // against r = 639) and paints nothing.
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r >= SCREEN_WIDTH) r = SCREEN_WIDTH - 1;
    if (b >= SCREEN_HEIGHT) b = SCREEN_HEIGHT - 1;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x) screen.pixels[y][x] = static_cast<uint8_t>(fill_pixel_colour(x, y));
    ++screen.changes;
}

void line(int x1, int y1, int x2, int y2) {
    // Bresenham, both end points drawn.
    int dx = abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // err decides which axis steps next. From (0, 0) to (3, 1), dx = 3, dy = -1 and err starts at
    // 2; the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
    int err = dx + dy;
    for (;;) {
        put_pixel(x1, y1, screen.color);
        if (x1 == x2 && y1 == y2) break;
        // Taken once before both tests, because the x step changes err and the y test needs the
        // earlier value.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

void rectangle(int l, int t, int r, int b) {
    line(l, t, r, t);
    line(r, t, r, b);
    line(r, b, l, b);
    line(l, b, l, t);
}

void flood_fill(int x, int y, int border) {
    // The region is found on the screen as it was before the fill, so pattern
    // pixels that happen to be in the border colour cannot stop or restart it.
    if (!on_screen(x, y) || screen.pixels[y][x] == (border & 15)) return;
    // Static keeps these 224000 bytes off the stack; the marks of the previous fill must therefore
    // be cleared on each call.
    static uint8_t seen[SCREEN_HEIGHT][SCREEN_WIDTH];
    memset(seen, 0, sizeof seen);
    std::vector<int> stack;
    stack.push_back(y * SCREEN_WIDTH + x);
    seen[y][x] = 1;
    const uint8_t stop = static_cast<uint8_t>(border & 15);
    while (!stack.empty()) {
        int p = stack.back();
        stack.pop_back();
        int px = p % SCREEN_WIDTH, py = p / SCREEN_WIDTH;
        const int nx[4] = {px - 1, px + 1, px, px};
        const int ny[4] = {py, py, py - 1, py + 1};
        for (int i = 0; i < 4; ++i) {
            // on_screen has to be tested first, since it guards both array reads. Only the four
            // direct neighbours count, so a diagonal border line holds the fill.
            if (!on_screen(nx[i], ny[i]) || seen[ny[i]][nx[i]] || screen.pixels[ny[i]][nx[i]] == stop)
                continue;
            // Marked when pushed, not when popped, so a pixel enters the stack at most once.
            seen[ny[i]][nx[i]] = 1;
            stack.push_back(ny[i] * SCREEN_WIDTH + nx[i]);
        }
    }
    for (int py = 0; py < SCREEN_HEIGHT; ++py)
        for (int px = 0; px < SCREEN_WIDTH; ++px)
            if (seen[py][px]) screen.pixels[py][px] = static_cast<uint8_t>(fill_pixel_colour(px, py));
    ++screen.changes;
}

void out_text(const char* s) {
    for (; *s; ++s) {
        // Through uint8_t, because a signed char above 127 would give a negative index.
        const uint8_t* glyph = FONT_8X8[static_cast<uint8_t>(*s)];
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (glyph[row] & (0x80 >> col)) put_pixel(screen.cur_x + col, screen.cur_y + row, screen.color);
        screen.cur_x += 8;
    }
}

void out_text_xy(int x, int y, const char* s) {
    move_to(x, y);
    out_text(s);
}

void get_image(int l, int t, int r, int b, uint8_t* buffer) {
    order(l, r);
    order(t, b);
    int w = r - l + 1, h = b - t + 1;
    buffer[0] = static_cast<uint8_t>(w & 0xFF);
    buffer[1] = static_cast<uint8_t>(w >> 8);
    buffer[2] = static_cast<uint8_t>(h & 0xFF);
    buffer[3] = static_cast<uint8_t>(h >> 8);
    uint8_t* out = buffer + 4;
    int row_bytes = (w + 1) / 2;
    // Cleared first because the pixels are ORed in; with an odd width the last low half of each
    // row stays 0.
    memset(out, 0, static_cast<size_t>(row_bytes * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int c = get_pixel(l + x, t + y);
            if (c < 0) c = 0;  // off-screen parts read as black
            // Even x takes the high half of the byte, odd x the low half: x = 5 lands in the low
            // half of byte 2 of its row.
            out[y * row_bytes + x / 2] |= static_cast<uint8_t>((x & 1) ? c : c << 4);
        }
}

void put_image(int x, int y, const uint8_t* buffer, int op) {
    int w = buffer[0] | (buffer[1] << 8);
    int h = buffer[2] | (buffer[3] << 8);
    const uint8_t* in = buffer + 4;
    int row_bytes = (w + 1) / 2;
    for (int iy = 0; iy < h; ++iy)
        for (int ix = 0; ix < w; ++ix) {
            int sx = x + ix, sy = y + iy;
            // Clipped pixels are skipped one by one while ix and iy run on, so the visible part
            // keeps its place in the image.
            if (!on_screen(sx, sy)) continue;
            uint8_t packed = in[iy * row_bytes + ix / 2];
            int c = (ix & 1) ? (packed & 15) : (packed >> 4);
            uint8_t& p = screen.pixels[sy][sx];
            switch (op) {
            // Putting the same image twice at the same place with XOR restores what was there.
            case XOR_PUT: p = static_cast<uint8_t>(p ^ c); break;
            case OR_PUT: p = static_cast<uint8_t>(p | c); break;
            case AND_PUT: p = static_cast<uint8_t>(p & c); break;
            // Stores the inverted image and ignores the old pixel: 5 becomes 10. The mask keeps
            // the result a palette index.
            case NOT_PUT: p = static_cast<uint8_t>(~c & 15); break;
            default: p = static_cast<uint8_t>(c); break;
            }
        }
    ++screen.changes;
}
