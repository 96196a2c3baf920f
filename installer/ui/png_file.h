// PNG files of the emulated screen: the only place that knows libpng. Images
// are 640 x 350 palette indices with the EGA palette.
#pragma once

#include <cstdint>

// Writes pixels (SCREEN_HEIGHT rows of SCREEN_WIDTH indices); 0 or -1.
int png_write_screen(const char* path, const uint8_t* pixels);
// Reads any PNG into 0xRRGGBB values; 0, or -1 when it is no readable PNG.
// width and height receive its size; rgb must hold max_pixels values.
int png_read_rgb(const char* path, uint32_t* rgb, int max_pixels, int* width, int* height);
