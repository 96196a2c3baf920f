// Through libpng's simplified API. Screenshots are written as 4-bit palette
// images, so each pixel keeps its palette index.
#include "ui/png_file.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "ui/graphics.h"

int png_write_screen(const char* path, const uint8_t* pixels) {
    png_image image;
    // libpng needs the opaque pointer to be null before a read or write starts.
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = SCREEN_WIDTH;
    image.height = SCREEN_HEIGHT;
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    uint8_t colormap[16 * 3];
    for (int i = 0; i < 16; ++i) {
        // Palette entries are 0xRRGGBB and the casts keep the low byte, so 0xAA5500 is stored as
        // AA, 55, 00.
        colormap[3 * i] = static_cast<uint8_t>(EGA_PALETTE[i] >> 16);
        colormap[3 * i + 1] = static_cast<uint8_t>(EGA_PALETTE[i] >> 8);
        colormap[3 * i + 2] = static_cast<uint8_t>(EGA_PALETTE[i]);
    }
    int ok = png_image_write_to_file(&image, path, 0, pixels, SCREEN_WIDTH, colormap);
    return ok ? 0 : -1;
}

int png_read_rgb(const char* path, uint32_t* rgb, int max_pixels, int* width, int* height) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) return -1;
    image.format = PNG_FORMAT_RGB;
    int n = static_cast<int>(image.width * image.height);
    // Giving up here leaves the read half done, so the libpng state is freed by hand;
    // png_image_finish_read frees it itself, even when it fails.
    if (n > max_pixels) {
        png_image_free(&image);
        return -1;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(n) * 3);
    // Stride 0 means tightly packed rows, so pixel i starts at byte 3 * i. With no background
    // given, transparent pixels blend onto the zeroed buffer and come out black.
    if (!png_image_finish_read(&image, nullptr, buf.data(), 0, nullptr)) return -1;
    for (int i = 0; i < n; ++i)
        rgb[i] = (static_cast<uint32_t>(buf[3 * i]) << 16) | (buf[3 * i + 1] << 8) | buf[3 * i + 2];
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    return 0;
}
