// The emulated screen's drawing operations: fills and their screen-aligned
// patterns, lines with both ends, outlines, flood fill to a border, 8 x 8
// text with its advance, and image capture and restore.
#include <gtest/gtest.h>

#include <cstring>

#include "ui/font.h"
#include "ui/graphics.h"
#include "ui_test_support.h"

namespace {

using ui_test::paint_noise;

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override { graphics_reset(); }
};

bool hatch_bit(int x, int y) {
    const uint8_t rows[8] = {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88};
    return rows[y % 8] & (0x80 >> (x % 8));
}

TEST_F(GraphicsTest, HatchIsAlignedToTheScreenAndPaintsClearBitsBlack) {
    paint_noise();
    set_fill_style(HATCH_FILL, 8);
    bar(3, 5, 21, 19);  // deliberately not on a multiple of 8
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool inside = x >= 3 && x <= 21 && y >= 5 && y <= 19;
            int expected = inside ? (hatch_bit(x, y) ? 8 : 0) : (x * 7 + y * 3) % 16;
            ASSERT_EQ(get_pixel(x, y), expected) << x << "," << y;
        }
}

TEST_F(GraphicsTest, BarTakesEdgesInAnyOrderAndClipsToTheScreen) {
    set_fill_style(SOLID_FILL, 4);
    bar(20, 12, 10, 10);
    EXPECT_EQ(get_pixel(10, 10), 4);
    EXPECT_EQ(get_pixel(20, 12), 4);
    EXPECT_EQ(get_pixel(21, 12), 0);
    EXPECT_EQ(get_pixel(20, 13), 0);
    bar(630, 340, 900, 900);
    EXPECT_EQ(get_pixel(639, 349), 4);
    EXPECT_EQ(get_pixel(629, 349), 0);
}

TEST_F(GraphicsTest, LinesIncludeBothEnds) {
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {{10, 10, 20, 10}, {20, 30, 20, 22}, {5, 5, 12, 12}, {40, 40, 30, 35}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        graphics_reset();
        set_color(12);
        line(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(get_pixel(c.x1, c.y1), 12);
        EXPECT_EQ(get_pixel(c.x2, c.y2), 12);
        int count = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 60; ++x) count += get_pixel(x, y) == 12;
        int dx = c.x2 > c.x1 ? c.x2 - c.x1 : c.x1 - c.x2, dy = c.y2 > c.y1 ? c.y2 - c.y1 : c.y1 - c.y2;
        EXPECT_EQ(count, (dx > dy ? dx : dy) + 1) << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
    }
}

TEST_F(GraphicsTest, RectangleDrawsOnlyItsOutline) {
    set_color(9);
    rectangle(10, 20, 14, 23);
    for (int y = 18; y <= 25; ++y)
        for (int x = 8; x <= 16; ++x) {
            bool edge = (x == 10 || x == 14) && y >= 20 && y <= 23;
            edge = edge || ((y == 20 || y == 23) && x >= 10 && x <= 14);
            EXPECT_EQ(get_pixel(x, y), edge ? 9 : 0) << x << "," << y;
        }
}

TEST_F(GraphicsTest, FloodFillStopsAtTheBorderColourOnly) {
    set_color(0);
    set_fill_style(SOLID_FILL, 7);
    bar(0, 0, 100, 100);
    rectangle(10, 10, 50, 40);
    set_color(4);
    out_text_xy(20, 20, "X");  // other colours inside are filled over
    set_fill_style(SOLID_FILL, 1);
    flood_fill(30, 30, 0);
    EXPECT_EQ(get_pixel(11, 11), 1);
    EXPECT_EQ(get_pixel(49, 39), 1);
    EXPECT_EQ(get_pixel(23, 23), 1);  // was part of the X
    EXPECT_EQ(get_pixel(10, 10), 0);  // border kept
    EXPECT_EQ(get_pixel(9, 9), 7);    // outside kept
    EXPECT_EQ(get_pixel(51, 25), 7);
}

// A hatch holds black pixels; filling with it inside a black border must still
// cover the whole region, found on the screen as it was before the fill.
TEST_F(GraphicsTest, FloodFillWithAPatternCoversTheWholeRegion) {
    set_fill_style(SOLID_FILL, 7);
    bar(0, 0, 100, 100);
    set_color(0);
    rectangle(10, 10, 60, 50);
    set_fill_style(HATCH_FILL, 2);
    flood_fill(35, 30, 0);
    for (int y = 11; y <= 49; ++y)
        for (int x = 11; x <= 59; ++x) ASSERT_EQ(get_pixel(x, y), hatch_bit(x, y) ? 2 : 0) << x << "," << y;
    EXPECT_EQ(get_pixel(61, 30), 7);
}

TEST_F(GraphicsTest, FloodFillFromABorderPixelChangesNothing) {
    set_color(5);
    rectangle(10, 10, 20, 20);
    set_fill_style(SOLID_FILL, 3);
    flood_fill(10, 15, 5);
    EXPECT_EQ(get_pixel(15, 15), 0);
    EXPECT_EQ(get_pixel(10, 15), 5);
}

TEST_F(GraphicsTest, TextDrawsOnlySetPixelsAndAdvancesEightPerCharacter) {
    paint_noise();
    set_color(15);
    move_to(100, 50);
    out_text("AB");
    EXPECT_EQ(screen.cur_x, 116);
    EXPECT_EQ(screen.cur_y, 50);
    for (int ch = 0; ch < 2; ++ch)
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                int x = 100 + 8 * ch + col, y = 50 + row;
                bool set = FONT_8X8['A' + ch][row] & (0x80 >> col);
                ASSERT_EQ(get_pixel(x, y), set ? 15 : (x * 7 + y * 3) % 16) << x << "," << y;
            }
}

// Labels are drawn in two colours by two outputs in a row: the rest of the
// word must follow the first letter exactly one cell further on.
TEST_F(GraphicsTest, TwoColourLabelByTwoOutputsInARow) {
    set_fill_style(SOLID_FILL, 7);
    bar(200, 220, 300, 240);
    set_color(4);
    out_text_xy(213, 228, "I");
    set_color(0);
    out_text("nstall");
    const char* word = "Install";
    for (int y = 228; y < 236; ++y)
        for (int x = 213; x < 213 + 56; ++x) {
            int i = (x - 213) / 8;
            bool set = FONT_8X8[static_cast<uint8_t>(word[i])][y - 228] & (0x80 >> ((x - 213) % 8));
            ASSERT_EQ(get_pixel(x, y), set ? (i == 0 ? 4 : 0) : 7) << x << "," << y;
        }
}

TEST(FontTest, IsCodePage437WithEveryGlyphPresent) {
    const uint8_t down_arrow[8] = {0x18, 0x18, 0x18, 0x18, 0x7E, 0x3C, 0x18, 0x00};
    EXPECT_EQ(memcmp(FONT_8X8[25], down_arrow, 8), 0);
    const uint8_t full_block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(memcmp(FONT_8X8[219], full_block, 8), 0);
    const uint8_t horizontal_line[8] = {0, 0, 0, 0, 0xFF, 0, 0, 0};
    EXPECT_EQ(memcmp(FONT_8X8[196], horizontal_line, 8), 0);
    for (int c = 1; c < 255; ++c) {
        if (c == 32) continue;
        int bits = 0;
        for (int r = 0; r < 8; ++r) bits |= FONT_8X8[c][r];
        EXPECT_NE(bits, 0) << "glyph " << c << " is blank";
    }
}

TEST_F(GraphicsTest, ImageOfTheMessageBoxAreaFitsTheCopyBufferAndComesBackExactly) {
    paint_noise();
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    memcpy(before, screen.pixels, sizeof before);
    // Captured into a buffer of zeros and into one of 0xFF bytes, the image
    // leaves the two alike only where it wrote: 8950 bytes from the start,
    // within the copy buffer, and not one byte past them.
    static uint8_t buffers[2][COPY_BUFFER_SIZE + 256];
    memset(buffers[0], 0x00, sizeof buffers[0]);
    memset(buffers[1], 0xFF, sizeof buffers[1]);
    for (uint8_t* buffer : buffers) get_image(190, 130, 440, 200, buffer);
    size_t written = 0;
    while (written < sizeof buffers[0] && buffers[0][written] == buffers[1][written]) ++written;
    EXPECT_EQ(written, 8950u);
    EXPECT_LE(written, size_t{COPY_BUFFER_SIZE});
    for (size_t i = written; i < sizeof buffers[0]; ++i) ASSERT_TRUE(buffers[0][i] == 0x00 && buffers[1][i] == 0xFF) << i;
    set_fill_style(SOLID_FILL, 0);
    bar(150, 100, 500, 250);
    put_image(190, 130, buffers[0], COPY_PUT);
    for (int y = 130; y <= 200; ++y)
        for (int x = 190; x <= 440; ++x) ASSERT_EQ(screen.pixels[y][x], before[y][x]) << x << "," << y;
    EXPECT_EQ(get_pixel(189, 150), 0);
    EXPECT_EQ(get_pixel(441, 150), 0);
}

TEST_F(GraphicsTest, PutImageCopiesToAnyPlaceAndClipsAtTheEdge) {
    paint_noise();
    uint8_t cell[4 + 4 * 8];
    get_image(13, 17, 20, 24, cell);
    put_image(636, 100, cell, COPY_PUT);  // only four columns are on the screen
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(get_pixel(636 + x, 100 + y), ((13 + x) * 7 + (17 + y) * 3) % 16);
    put_image(200, 200, cell, XOR_PUT);
    EXPECT_EQ(get_pixel(200, 200), ((200 * 7 + 200 * 3) % 16) ^ ((13 * 7 + 17 * 3) % 16));
}

}  // namespace
