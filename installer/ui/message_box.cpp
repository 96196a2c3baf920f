// Each round of a box's wait first waits for the left button to be released,
// so that a press still held from the choice that opened it is not taken
// again.
#include "ui/message_box.h"

#include <cstring>

#include "ui/graphics.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

namespace {

constexpr int BUTTON_TOP = 168;

// The buttons of a box, by their number. The one of message_box stands for
// Escape: its choice is that key. The wait ends on Enter or Escape whatever
// the buttons, so the row names no keys. Boxes of two and three buttons are
// drawn, but nothing waits on them.
const Button OK_ROW[] = {{288, BUTTON_TOP, 3, 20, "Ok", "", {}, 27}};
const Button TWO_ROW[] = {
    {247, BUTTON_TOP, 3, 0, "", "", {}, 0},
    {328, BUTTON_TOP, 3, 0, "", "", {}, 0},
};
const Button THREE_ROW[] = {
    {218, BUTTON_TOP, 3, 0, "", "", {}, 0},
    {288, BUTTON_TOP, 3, 0, "", "", {}, 0},
    {358, BUTTON_TOP, 3, 0, "", "", {}, 0},
};
const std::span<const Button> ROWS[3] = {OK_ROW, TWO_ROW, THREE_ROW};

void draw_text_centred(const char* text, int colour) {
    char shown[BOX_TEXT_MAX + 1];
    size_t n = strnlen(text, BOX_TEXT_MAX);
    memcpy(shown, text, n);
    shown[n] = '\0';
    set_color(colour);
    out_text_xy(317 - 4 * static_cast<int>(n), 147, shown);
}

// The rounds of a box's wait, each a screen's wait after the release: a key
// code or a hot button's key, until one of the two ending keys 13 and 27 (or
// the end of the input).
void wait_for_ending_key(std::span<const Button> row) {
    for (;;) {
        mouse_wait_release(MOUSE_LEFT);
        int key = wait_press_or_key(row);
        if (key == WAIT_ENDED) return;
        if (key == WAIT_KEY) key = read_bios_key();
        if (key == 13 || key == 27) return;
    }
}

}  // namespace

void open_box(int buttons, const BoxColours& colours, BoxImage saved) {
    pointer(0);
    get_image(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, saved.data());
    set_fill_style(SOLID_FILL, colours.fill);
    bar(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    set_color(0);
    rectangle(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    set_color(colours.band);
    rectangle(191, 131, 439, 199);
    rectangle(192, 131, 438, 199);
    set_color(0);
    rectangle(193, 132, 437, 198);
    if (buttons >= 1 && buttons <= 3) draw_button_faces(ROWS[buttons - 1]);
}

void close_box(BoxImage saved) {
    pointer(0);
    put_image(BOX_LEFT, BOX_TOP, saved.data(), COPY_PUT);
    pointer(1);
}

void message_box(const char* text, const BoxColours& colours, BoxImage saved) {
    open_box(1, colours, saved);
    draw_text_centred(text, colours.text);
    draw_button_labels(OK_ROW, colours.label);
    mouse_move_to(316, 182);
    pointer(1);
    wait_for_ending_key(OK_ROW);
    close_box(saved);
}
