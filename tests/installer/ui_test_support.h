// Shared set-up of the toolkit tests: a headless screen, an optional mouse,
// the default colours, and a script of input for the widget under test.
// Everything runs on the virtual clock, so no test waits in real time.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "installer_state.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/mouse.h"
#include "ui/mouse_driver.h"
#include "ui/png_file.h"
#include "ui/script.h"

namespace ui_test {

// Opens a headless screen with `script_text` as its input; with_mouse loads
// the mouse driver and runs mouse_init as the installer does.
inline void start_headless(const std::string& script_text, bool with_mouse = true) {
    host.options = default_host_options();
    host.options.headless = true;
    host.options.no_mouse = !with_mouse;
    ASSERT_EQ(graphics_open(), 0);
    std::string error;
    ASSERT_EQ(script_parse(script_text, script, error), 0) << error;
    memset(&installer, 0, sizeof installer);
    installer.mouse_present = static_cast<int16_t>(mouse_init());
    set_default_colours();
}

// Fills the whole screen with a pattern of all sixteen colours, so that any
// pixel a widget leaves changed stands out.
inline void paint_noise() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

// A screenshot read back as palette indices (-1 for a colour not in the
// palette); empty when the file cannot be read.
inline std::vector<int> read_shot(const std::string& path, int* width = nullptr, int* height = nullptr) {
    std::vector<uint32_t> rgb(2000 * 2000);
    int w = 0, h = 0;
    if (png_read_rgb(path.c_str(), rgb.data(), static_cast<int>(rgb.size()), &w, &h) != 0) return {};
    std::vector<int> out(static_cast<size_t>(w * h), -1);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 16; ++c)
            if (rgb[static_cast<size_t>(i)] == EGA_PALETTE[c]) out[static_cast<size_t>(i)] = c;
    if (width) *width = w;
    if (height) *height = h;
    return out;
}

inline int shot_pixel(const std::vector<int>& shot, int x, int y) {
    return shot[static_cast<size_t>(y * SCREEN_WIDTH + x)];
}

inline std::string temp_path(const std::string& name) { return ::testing::TempDir() + name; }

class Headless : public ::testing::Test {
protected:
    void TearDown() override {
        graphics_close();
        script_clear();
    }
};

}  // namespace ui_test
