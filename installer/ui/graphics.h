// The emulated EGA screen: 640 x 350 palette indices and the drawing operations
// the installer draws with. Nothing here knows the host: the window and the
// headless runs both show this framebuffer. Coordinates are pixels, (0, 0) top
// left, rectangles inclusive of all four edges; drawing off the screen is clipped.
#pragma once

#include <cstdint>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 350;

// Fill patterns by number; the installer uses these two.
constexpr int SOLID_FILL = 1;
constexpr int HATCH_FILL = 7;  // light hatch, rows FF 88 88 88 FF 88 88 88
constexpr int FILL_PATTERN_COUNT = 13;

// put_image operations.
constexpr int COPY_PUT = 0;
constexpr int XOR_PUT = 1;
constexpr int OR_PUT = 2;
constexpr int AND_PUT = 3;
constexpr int NOT_PUT = 4;

struct Framebuffer {
    uint8_t pixels[SCREEN_HEIGHT][SCREEN_WIDTH];  // palette index 0..15
    int color;                                    // lines, outlines, text
    int fill_pattern;
    int fill_color;
    int cur_x, cur_y;                             // current position
    uint32_t changes;                             // bumped by every drawing call
};

extern Framebuffer screen;

// The default EGA palette as 0xRRGGBB; never changed.
extern const uint32_t EGA_PALETTE[16];

// Clears the screen to black and sets the library's defaults: colour 15, solid
// fill in colour 15, current position (0, 0).
void graphics_reset();

void set_color(int c);
void set_fill_style(int pattern, int c);
void move_to(int x, int y);

void put_pixel(int x, int y, int c);
int get_pixel(int x, int y);  // -1 off the screen

void bar(int l, int t, int r, int b);
void rectangle(int l, int t, int r, int b);
void line(int x1, int y1, int x2, int y2);
void flood_fill(int x, int y, int border);
// Draws text at the current position in the 8 x 8 font, set pixels only, and
// moves the current position right by 8 per character.
void out_text(const char* s);
void out_text_xy(int x, int y, const char* s);

// An image of a rectangle: a 4-byte size header and 4 bits per pixel, rows
// padded to whole bytes; 251 x 71 takes 8950 bytes.
constexpr int image_size(int width, int height) { return 4 + (width + 1) / 2 * height; }
// `buffer` holds at least image_size of the rectangle.
void get_image(int l, int t, int r, int b, uint8_t* buffer);
void put_image(int x, int y, const uint8_t* buffer, int op);
