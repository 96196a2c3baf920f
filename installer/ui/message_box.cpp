// Message boxes. Colours come from the configuration record each time a box is
// drawn, so a record read from disk recolours every later box. Each round of a
// box's wait first waits for the left button to be released, so that a press
// still held from the choice that opened it is not taken again.
#include "ui/message_box.h"

#include <cctype>
#include <cstring>

#include "installer_state.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/panels.h"

namespace {

constexpr int BUTTON_TOP = 168;
constexpr int LABEL_TOP = 174;

struct HotButton {
    int l, t, r, b;
    int key;
};

int colour(int entry) { return installer.config.colours[entry]; }

void draw_text_centred(const char* text) {
    char shown[BOX_TEXT_MAX + 1];
    size_t n = strnlen(text, BOX_TEXT_MAX);
    memcpy(shown, text, n);
    shown[n] = '\0';
    set_color(colour(COLOUR_BOX_TEXT));
    out_text_xy(317 - 4 * static_cast<int>(n), 147, shown);
}

// The rounds of a box's wait: a key code (upper-cased when asked) or a hot
// button's key, until one of the two ending keys 13 and 27.
int wait_for_ending_key(const HotButton* hot, int hot_count, bool upper_case) {
    for (;;) {
        mouse_wait_release(MOUSE_LEFT);
        int key = 0;
        while (!key) {
            if (host_input_ended()) return 27;
            for (int i = 0; i < hot_count && !key; ++i)
                if (mouse_pressed_in(hot[i].l, hot[i].t, hot[i].r, hot[i].b, MOUSE_LEFT)) key = hot[i].key;
            if (!key && key_waiting()) key = -1;
        }
        if (key < 0) {
            key = read_bios_key();
            if (upper_case) key = toupper(key);
        }
        if (key == 13 || key == 27) return key;
    }
}

}  // namespace

void open_box(int buttons) {
    if (installer.mouse_present) mouse_pointer(0);
    get_image(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM, installer.copy_buffer);
    set_fill_style(SOLID_FILL, colour(COLOUR_BOX_FILL));
    bar(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    set_color(0);
    rectangle(BOX_LEFT, BOX_TOP, BOX_RIGHT, BOX_BOTTOM);
    set_color(colour(COLOUR_BOX_BAND));
    rectangle(191, 131, 439, 199);
    rectangle(192, 131, 438, 199);
    set_color(0);
    rectangle(193, 132, 437, 198);
    static const int LEFTS[3][3] = {{288}, {247, 328}, {218, 288, 358}};
    if (buttons >= 1 && buttons <= 3)
        for (int i = 0; i < buttons; ++i) draw_button(LEFTS[buttons - 1][i], BUTTON_TOP, 3);
}

void close_box() {
    if (installer.mouse_present) mouse_pointer(0);
    put_image(BOX_LEFT, BOX_TOP, installer.copy_buffer, COPY_PUT);
    if (installer.mouse_present) mouse_pointer(1);
}

void message_box(const char* text) {
    open_box(1);
    draw_text_centred(text);
    set_color(colour(COLOUR_BOX_LABEL));
    out_text_xy(308, LABEL_TOP, "Ok");
    mouse_move_to(316, 182);
    if (installer.mouse_present) mouse_pointer(1);
    const HotButton ok = {288, 168, 342, 186, 27};
    wait_for_ending_key(&ok, 1, false);
    close_box();
}

int confirm_box(const char* text) {
    open_box(2);
    draw_text_centred(text);
    set_color(colour(COLOUR_BOX_LABEL));
    out_text_xy(264, LABEL_TOP, "Esc");
    out_text_xy(349, LABEL_TOP, "Ok");
    mouse_move_to(357, 182);
    if (installer.mouse_present) mouse_pointer(1);
    const HotButton hot[2] = {{247, 168, 301, 186, 27}, {328, 168, 382, 186, 13}};
    int key = wait_for_ending_key(hot, 2, true);
    close_box();
    return key;
}
