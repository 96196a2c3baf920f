// The panel's coloured frame is made by a flood fill between two black
// outlines, so the frame colour reaches exactly the pixels between them; the
// title-bar box is drawn after it, on top.
#include "ui/panels.h"

#include "ui/graphics.h"
#include "ui/mouse.h"

void pointer(int on) { mouse_pointer(on); }

void draw_panel(int l, int t, int r, int b, int frame_colour, int client_colour) {
    pointer(0);
    set_fill_style(SOLID_FILL, client_colour);
    bar(l, t, r, b);
    set_color(0);
    rectangle(l, t, r, b);
    rectangle(l + 3, t + 16, r - 3, b - 2);
    set_fill_style(SOLID_FILL, frame_colour);
    flood_fill(l + 1, t + 1, 0);
    set_fill_style(SOLID_FILL, 7);
    bar(r - 18, t + 3, r - 3, t + 13);
    set_color(0);
    rectangle(r - 18, t + 3, r - 3, t + 13);
    const char arrow[2] = {25, 0};
    out_text_xy(r - 13, t + 5, arrow);
}

void clear_panel() {
    pointer(0);
    set_fill_style(SOLID_FILL, 7);
    bar(34, 50, 606, 317);
}

void draw_bevel(int l, int t, int r, int b, int raised) {
    int light = raised ? 15 : 8;
    int dark = raised ? 8 : 15;
    set_color(light);
    line(l, t, r, t);
    line(l + 1, t + 1, r - 1, t + 1);
    line(l, t, l, b);
    line(l + 1, t + 1, l + 1, b - 1);
    line(l + 2, t + 2, l + 2, b - 2);
    set_color(dark);
    line(l + 1, b, r, b);
    line(l + 2, b - 1, r - 1, b - 1);
    line(r, t + 1, r, b);
    line(r - 1, t + 2, r - 1, b - 1);
    line(r - 2, t + 3, r - 2, b - 2);
}

void draw_button(int x, int y, int kind) {
    if (kind < 0 || kind >= BUTTON_KINDS) return;
    int w = BUTTON_W[kind], h = BUTTON_H[kind];
    set_fill_style(SOLID_FILL, 7);
    bar(x, y, x + w, y + h);
    draw_bevel(x, y, x + w, y + h, BEVEL_RAISED);
}
