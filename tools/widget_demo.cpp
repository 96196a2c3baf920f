// widget_demo: one screen of every toolkit widget, for looking at the toolkit
// in a window or a screenshot before the installer's screens exist. It draws
// the desktop and panel, the bevels and the five button kinds, runs a text
// field, then a message box, in the installer's default colours, and ends.
// Takes the host options of qminst.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config_record.h"
#include "run_widgets.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

namespace {

void label(int x, int y, int colour, const char* text) {
    set_color(colour);
    out_text_xy(x, y, text);
}

void draw_screen() {
    set_fill_style(HATCH_FILL, 8);
    bar(0, 0, 636, 348);
    draw_panel(30, 30, 610, 320, 1, 7);
    label(204, 36, 15, "Installation for Quillmar 3.0");
    label(60, 60, 0, "Buttons, kinds 0 to 4:");
    for (int kind = 0, x = 60; kind < BUTTON_KINDS; x += BUTTON_W[kind] + 16, ++kind) draw_button(x, 75, kind);
    draw_bevel(360, 70, 560, 100, BEVEL_SUNKEN);
    draw_bevel(380, 76, 540, 94, BEVEL_RAISED);
    label(60, 110, 0, "Text entry field:");
    label(60, 160, 0, "Target:");
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    static const Button BUTTONS[] = {
        {205, 240, 2, 8, "I", "nstall", {'I'}, 0},
        {365, 240, 2, 12, "C", "ancel", {'C', 27}, 1},
    };
    draw_buttons(BUTTONS);
    char glyphs[33];
    for (int i = 0; i < 32; ++i) glyphs[i] = static_cast<char>(i == 0 ? ' ' : i);
    glyphs[32] = '\0';
    label(60, 296, 0, glyphs);
    label(330, 296, 1, "\xB0\xB1\xB2\xDB \xC9\xCD\xBB \x18\x19\x1A\x1B");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<bool> consumed;
    std::string error;
    if (parse_host_options(argc, argv, consumed, error) != 0) {
        fprintf(stderr, "widget_demo: %s\n", error.c_str());
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (!consumed[static_cast<size_t>(i)]) {
            fprintf(stderr, "widget_demo: unknown option %s\n", argv[i]);
            return 2;
        }
    if (graphics_open() != 0) {
        fprintf(stderr, "widget_demo: no graphics mode available\n");
        return 1;
    }
    mouse_init();
    set_default_colours();
    draw_screen();
    pointer(1);

    char text[31] = "C:\\QM";
    int result = edit_field(30, 322, 160, field_colours(15, 1), FIELD_UPPER_CASE, text);
    std::string shown = result == 0 ? std::string("Got ") + text : "Cancelled";
    run_message_box(shown.c_str());

    int close = graphics_close();
    if (host_input_ended()) {
        fprintf(stderr, "widget_demo: %s\n", host_end_reason());
        return HOST_INPUT_ENDED_EXIT;
    }
    printf("%s\n", shown.c_str());
    return close == 0 ? 0 : 1;
}
