// While the field runs the buffer holds exactly `width` cells (spaces for
// empty ones) and a NUL; trailing spaces become NULs at the end. The cursor is
// drawn over the cell and removed by putting back the image of the cell saved
// before it was drawn, so nothing under it is ever lost.
#include "ui/edit_field.h"

#include <cstring>

#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/key_queue.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

namespace {

// The Esc and Ok places of a button row at y = 164, whatever the field's
// place, and the keys they stand for.
const HotArea HOT_AREAS[] = {{330, 164, 384, 182, 27}, {400, 164, 454, 182, 13}};
constexpr int BLINK_MS = 100;

// The image of the 8 x 8 cell under the cursor, shared by all calls.
uint8_t saved_cell[image_size(8, 8)];

struct Field {
    int width, x, y;
    FieldColours colours;
    char* cells;
    int position;
    bool insert;
    bool fresh;
    bool cursor_drawn;
};

int cell_x(const Field& f, int i) { return f.x + 8 * i; }

void redraw_from(const Field& f, int p) {
    pointer(0);
    set_fill_style(SOLID_FILL, f.colours.background);
    bar(cell_x(f, p), f.y, cell_x(f, f.width), f.y + 8);
    set_color(f.colours.text);
    out_text_xy(cell_x(f, p), f.y, f.cells + p);
    pointer(1);
}

void draw_cell(const Field& f, int i) {
    pointer(0);
    set_fill_style(SOLID_FILL, f.colours.background);
    bar(cell_x(f, i), f.y, cell_x(f, i) + 7, f.y + 8);
    set_color(f.colours.text);
    const char one[2] = {f.cells[i], 0};
    out_text_xy(cell_x(f, i), f.y, one);
    pointer(1);
}

void capture_cell(const Field& f) {
    int cx = cell_x(f, f.position);
    get_image(cx, f.y, cx + 7, f.y + 7, saved_cell);
}

void toggle_cursor(Field& f) {
    int cx = cell_x(f, f.position);
    if (f.cursor_drawn) {
        put_image(cx, f.y, saved_cell, COPY_PUT);
    } else {
        set_fill_style(SOLID_FILL, f.colours.cursor);
        bar(cx, f.insert ? f.y : f.y + 6, cx + 7, f.y + 7);
    }
    f.cursor_drawn = !f.cursor_drawn;
}

void remove_cursor(Field& f) {
    if (f.cursor_drawn) toggle_cursor(f);
}

// Blinks the cursor and watches the mouse until a key is waiting or a hot
// rectangle fired; returns the key a hot rectangle stands for, else 0. Not a
// screen's wait (screen_table.h): each pass waits for the blink first, a
// press on a cell moves the cursor without ending the wait, and the end of
// the input is looked at last.
int poll(Field& f) {
    for (;;) {
        delay_ms(BLINK_MS);
        toggle_cursor(f);
        int hot_key = pressed_area(HOT_AREAS);
        if (hot_key >= 0) return hot_key;
        for (int i = 0; i < f.width; ++i) {
            int cx = cell_x(f, i);
            if (!mouse_pressed_in(cx, f.y, cx + 7, f.y + 8, MOUSE_LEFT)) continue;
            remove_cursor(f);
            f.position = i;
            pointer(0);
            capture_cell(f);
            pointer(1);
            f.fresh = false;
            break;
        }
        if (key_waiting() || host_input_ended()) return 0;
    }
}

int last_non_space_end(const Field& f) {
    int end = f.width;
    while (end > 0 && f.cells[end - 1] == ' ') --end;
    return end;
}

void type_character(Field& f, char c) {
    if (f.fresh) {
        memset(f.cells, ' ', static_cast<size_t>(f.width));
        redraw_from(f, f.position);
        f.fresh = false;
    }
    if (f.position == f.width) return;
    if (f.insert && f.position < f.width - 1) {
        memmove(f.cells + f.position + 1, f.cells + f.position, static_cast<size_t>(f.width - 1 - f.position));
        f.cells[f.position] = c;
        redraw_from(f, f.position);
    } else {
        f.cells[f.position] = c;
        draw_cell(f, f.position);
    }
    ++f.position;
}

// Handles one key; true when it ends the field (result in *result).
bool handle_key(Field& f, int code, int scan, int* result) {
    if (code == 27) {
        *result = -1;
        return true;
    }
    if (code == 13) {
        *result = 0;
        return true;
    }
    if (code == 8) {
        if (f.position > 0) {
            memmove(f.cells + f.position - 1, f.cells + f.position, static_cast<size_t>(f.width - f.position));
            f.cells[f.width - 1] = ' ';
            --f.position;
            redraw_from(f, f.position);
            f.fresh = false;
        }
        return false;
    }
    if (code == 10) return false;
    if (code != 0) {
        type_character(f, static_cast<char>(code));
        return false;
    }
    switch (scan) {
    case SCAN_INSERT:
        f.insert = !f.insert;
        f.fresh = false;
        break;
    case SCAN_DELETE:
        if (f.position < f.width) {
            memmove(f.cells + f.position, f.cells + f.position + 1, static_cast<size_t>(f.width - 1 - f.position));
            f.cells[f.width - 1] = ' ';
            redraw_from(f, f.position);
            f.fresh = false;
        }
        break;
    case SCAN_HOME:
        f.position = 0;
        f.fresh = false;
        break;
    case SCAN_END: {
        int end = last_non_space_end(f);
        f.position = end < f.width - 1 ? end : f.width - 1;
        f.fresh = false;
        break;
    }
    case SCAN_RIGHT:
        if (f.position < f.width - 1) {
            ++f.position;
            f.fresh = false;
        }
        break;
    case SCAN_LEFT:
        if (f.position > 0) --f.position;
        break;
    default:
        break;
    }
    return false;
}

}  // namespace

int edit_field(int width, int x, int y, const FieldColours& colours, int options, char* buffer) {
    if (width < 1 || !buffer) return -1;
    Field f{width, x, y, colours, buffer, 0, false, true, false};

    pointer(0);
    set_fill_style(SOLID_FILL, colours.background);
    bar(x, y, cell_x(f, width), y + 8);
    pointer(1);
    size_t n = strnlen(buffer, static_cast<size_t>(width));
    memset(buffer + n, ' ', static_cast<size_t>(width) - n);
    buffer[width] = '\0';
    redraw_from(f, 0);

    int result = 0;
    for (;;) {
        mouse_wait_release(MOUSE_LEFT);
        capture_cell(f);
        int hot_key = poll(f);
        remove_cursor(f);
        if (host_input_ended() && !hot_key && !keyboard_pending()) {
            result = -1;
            break;
        }
        int code = hot_key, scan = 0;
        if (!hot_key) {
            code = read_bios_key();
            if (code == 0) scan = read_bios_key();
        }
        if ((options & FIELD_UPPER_CASE) && code >= 'a' && code <= 'z') code -= 'a' - 'A';
        if (handle_key(f, code, scan, &result)) break;
    }
    for (int i = width - 1; i >= 0 && buffer[i] == ' '; --i) buffer[i] = '\0';
    return result;
}
