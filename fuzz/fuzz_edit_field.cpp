// Fuzz target: the text entry field, headless, over any keys and mouse
// presses. The bytes choose the field (width, default text, place, option)
// and then the input. Afterwards the buffer must hold at most width
// characters without trailing blanks, nothing past it may be written, and the
// screen must show just the field's box with its text where the noise was.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_targets.h"
#include "ui/edit_field.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/mouse.h"
#include "ui/script.h"

namespace {

const char DEFAULT_TEXT[] = "C:\\QUILLMAR\\MENU\\DATA\\FILES\\XYZ12";  // longer than any field
constexpr int BUFFER_SIZE = 64;
constexpr uint8_t CANARY = 0xA5;

// Input bytes into script commands: a code other than 0 is that key; 0 and a
// scan code below 0xE0 is an extended key; 0 and 0xE0 or more is a mouse
// click, press or release at a place given by the next two bytes, around the
// field and the fixed Esc and Ok rectangles.
void make_script(const uint8_t* data, size_t size) {
    script_clear();
    for (size_t i = 0; i < size; ++i) {
        ScriptCommand c{};
        c.op = ScriptOp::Keys;
        if (data[i] != 0) {
            c.keys = {data[i]};
        } else if (i + 1 < size && data[i + 1] < 0xE0) {
            c.keys = {0, data[++i]};
        } else if (i + 3 < size) {
            uint8_t kind = data[i + 1];
            c.op = kind < 0xF0 ? ScriptOp::Click : kind < 0xF8 ? ScriptOp::Press : ScriptOp::Release;
            c.x = 300 + data[i + 2];
            c.y = 150 + data[i + 3] % 40;
            c.button = 0;
            i += 3;
        } else {
            break;
        }
        script.commands.push_back(c);
    }
}

void paint_noise() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
}

}  // namespace

std::string fuzz_edit_field(const uint8_t* data, size_t size) {
    if (size < 2) return "";
    const int width = 1 + data[0] % 30;
    const int x = (data[1] & 0x40) ? 356 : 322, y = 160;
    const int options = (data[1] & 0x80) ? 0 : FIELD_UPPER_CASE;
    char buffer[BUFFER_SIZE];
    std::memset(buffer, CANARY, sizeof buffer);
    size_t default_length = data[1] % (width + 3);
    std::memcpy(buffer, DEFAULT_TEXT, default_length);
    buffer[default_length] = '\0';

    host.options = default_host_options();
    host.options.headless = true;
    if (graphics_open() != 0) return "no headless screen";
    mouse_init();
    make_script(data + 2, size - 2);
    paint_noise();

    int result = edit_field(width, x, y, {15, 1, 15}, options, buffer);

    static uint8_t shown[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::memcpy(shown, screen.pixels, sizeof shown);
    std::string fault;
    if (result != 0 && result != -1) fault = "result " + std::to_string(result);
    size_t length = strnlen(buffer, static_cast<size_t>(width) + 1);
    if (length > static_cast<size_t>(width)) fault += "the text is longer than the field; ";
    if (length > 0 && buffer[length - 1] == ' ') fault += "a trailing blank is left; ";
    for (int i = static_cast<int>(length); i <= width; ++i)
        if (buffer[i] != '\0') fault += "a byte after the text is not NUL; ";
    // The caller's bytes end after the field's width or the default, if longer.
    for (size_t i = std::max<size_t>(static_cast<size_t>(width), default_length) + 1; i < BUFFER_SIZE; ++i)
        if (static_cast<uint8_t>(buffer[i]) != CANARY) fault += "written past the buffer; ";
    if (options & FIELD_UPPER_CASE)
        for (size_t i = 0; i < length; ++i)
            if (buffer[i] >= 'a' && buffer[i] <= 'z') fault += "a lower-case letter with the option; ";

    // What the screen must show: the noise, the box and the text in it.
    paint_noise();
    set_fill_style(SOLID_FILL, 1);
    bar(x, y, x + 8 * width, y + 8);
    std::string cells(buffer, length);
    set_color(15);
    out_text_xy(x, y, cells.c_str());
    if (std::memcmp(shown, screen.pixels, sizeof shown) != 0) fault += "the screen is not the box with its text; ";
    graphics_close();
    script_clear();
    return fault;
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_edit_field(data, size));
}
#endif
