// The wait polls without pauses; the host's input check decides how long a
// pass with nothing new waits, so the loop never spins a core.
#include "ui/screen_table.h"

#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/panels.h"

#include <cctype>

namespace {

// Edges are inclusive, in drawing as in press testing: a kind 0 face at x = 100 ends at 120.
int right(const Button& b) { return b.x + BUTTON_W[b.kind]; }
int bottom(const Button& b) { return b.y + BUTTON_H[b.kind]; }

// The label's top below the face's top: 8 on the 22-pixel faces of the
// screens, 6 on the 18-pixel ones of the message boxes.
int label_dy(const Button& b) { return (BUTTON_H[b.kind] - 6) / 2; }

// A choice that no button of the row has, such as one from a HotArea, draws nothing.
void draw_bevel_of(std::span<const Button> row, int choice, int raised)
{
    for (const Button& b : row) {
        if (b.choice == choice) draw_bevel(b.x, b.y, right(b), bottom(b), raised);
    }
}

}  // namespace

void draw_texts(std::span<const ScreenText> texts)
{
    for (const ScreenText& t : texts) {
        set_color(t.colour);
        // Goes on from the drawing position the previous text left, so the order of the table
        // matters.
        if (t.x == AFTER) out_text(t.text);
        else out_text_xy(t.x, t.y, t.text);
    }
}

void draw_buttons(std::span<const Button> row, int hot_colour)
{
    for (const Button& b : row) {
        // The face comes before the label, because draw_button fills the whole rectangle and would
        // wipe out the text.
        draw_button_faces({&b, 1});
        draw_button_labels({&b, 1}, hot_colour);
    }
}

void draw_button_faces(std::span<const Button> row)
{
    for (const Button& b : row) draw_button(b.x, b.y, b.kind);
}

void draw_button_labels(std::span<const Button> row, int hot_colour)
{
    for (const Button& b : row) {
        set_color(hot_colour);
        out_text_xy(b.x + b.label_dx, b.y + label_dy(b), b.hot);
        if (b.rest[0] != '\0') {
            set_color(0);
            out_text(b.rest);
        }
    }
}

int pressed_button(std::span<const Button> row)
{
    for (const Button& b : row) {
        if (mouse_pressed_in(b.x, b.y, right(b), bottom(b), MOUSE_LEFT)) return b.choice;
    }
    return -1;
}

void press_button(std::span<const Button> row, int choice)
{
    pointer(0);
    draw_bevel_of(row, choice, BEVEL_SUNKEN);
}

void raise_button(std::span<const Button> row, int choice)
{
    // The pointer is still off from press_button; it comes back only after the bevel is drawn,
    // since draw_bevel does not hide it.
    draw_bevel_of(row, choice, BEVEL_RAISED);
    pointer(1);
}

int pressed_area(std::span<const HotArea> areas)
{
    for (const HotArea& a : areas) {
        if (mouse_pressed_in(a.l, a.t, a.r, a.b, MOUSE_LEFT)) return a.choice;
    }
    return -1;
}

int wait_press_or_key(std::span<const Button> row, std::span<const HotArea> areas)
{
    for (;;) {
        // Tested first, so once input has ended the wait gives up even if a button is still held.
        if (host_input_ended()) return WAIT_ENDED;
        int pressed = pressed_button(row);
        if (pressed >= 0) return pressed;
        pressed = pressed_area(areas);
        if (pressed >= 0) return pressed;
        // The key is left for the caller to read, as wait_button does.
        if (key_waiting()) return WAIT_KEY;
    }
}

int wait_button(std::span<const Button> row, std::span<const HotArea> areas)
{
    for (;;) {
        int found = wait_press_or_key(row, areas);
        if (found != WAIT_KEY) return found;
        int key = read_bios_key();
        if (key == 0) {
            // Del arrives as 0 and 83; left in the queue, 83 would be read next as the letter S
            // and could choose a button.
            read_bios_key();  // the scan code of an extended key
            continue;
        }
        key = std::toupper(key);
        // The first match in row order wins. A key that no button lists has already been read, so
        // it is dropped and the wait goes on.
        for (const Button& b : row) {
            for (int k : b.keys) {
                if (k != 0 && k == key) return b.choice;
            }
        }
    }
}
