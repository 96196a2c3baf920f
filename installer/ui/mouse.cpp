// Only the driver functions named for each operation are called, and none at
// all without a mouse, so the driver's own call counts show exactly what a
// screen asked of it.
#include "ui/mouse.h"

#include "ui/host.h"
#include "ui/mouse_driver.h"

MouseService mouse;

namespace {

MouseRegs call(int fn, int bx = 0, int cx = 0, int dx = 0) {
    MouseRegs r{static_cast<uint16_t>(fn), static_cast<uint16_t>(bx), static_cast<uint16_t>(cx),
                static_cast<uint16_t>(dx)};
    int33(r);
    return r;
}

}  // namespace

bool mouse_state_is(int state, int code) {
    switch (code) {
    case MOUSE_LEFT: return state == 1;
    case MOUSE_RIGHT: return state == 2;
    case 3:
    case 4: return state == 4 || state == 3;  // left and right together act as middle
    default: return false;
    }
}

int mouse_init() {
    mouse.button_count = 0;
    mouse.pointer_visible = 0;
    if (mouse_vector() == 0) return 0;
    MouseRegs r = call(0x00);
    if (r.ax == 0) return 0;
    mouse.button_count = r.bx;
    return mouse.button_count;
}

void mouse_pointer(int on) {
    if (!mouse.button_count) return;
    if (on) {
        call(0x01);
        mouse.pointer_visible = 1;
    } else {
        if (mouse.pointer_visible) call(0x02);
        mouse.pointer_visible = 0;
    }
}

void mouse_position(int* x, int* y) {
    if (!mouse.button_count) {
        *x = 0;
        *y = 0;
        return;
    }
    MouseRegs r = call(0x03);
    *x = static_cast<int16_t>(r.cx);
    *y = static_cast<int16_t>(r.dx);
}

int mouse_pressed_in(int l, int t, int r, int b, int code) {
    if (!mouse.button_count) return 0;
    MouseRegs regs = call(0x03);
    int x = static_cast<int16_t>(regs.cx), y = static_cast<int16_t>(regs.dx);
    return x >= l && x <= r && y >= t && y <= b && mouse_state_is(regs.bx, code);
}

void mouse_wait_release(int code) {
    if (!mouse.button_count) return;
    int index = (code >= 3 ? 3 : code) - 1;
    // The host is asked for new input only while the button is held, so a
    // release wait never takes a press meant for the loop that follows it.
    while (mouse_state_is(call(0x06, index).ax, code)) {
        host_wait_for_input();
        if (host_input_ended()) return;
    }
}

void mouse_move_to(int x, int y) {
    if (mouse.button_count) call(0x04, 0, x, y);
}

void mouse_set_speed(int h, int v, int threshold) {
    if (!mouse.button_count) return;
    call(0x1A, h > 100 ? 100 : h, v > 100 ? 100 : v, threshold);
}

void mouse_read_speed(int* h, int* v, int* threshold) {
    if (!mouse.button_count) {
        *h = *v = *threshold = 0;
        return;
    }
    MouseRegs r = call(0x1B);
    *h = r.bx;
    *v = r.cx;
    *threshold = r.dx;
}

void mouse_confine(int l, int t, int r, int b) {
    if (!mouse.button_count) return;
    call(0x07, 0, l, r);
    call(0x08, 0, t, b);
}
