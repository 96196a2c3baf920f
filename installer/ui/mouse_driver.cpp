// Show and hide use the driver's counter, as the real one did: the pointer
// shows only when the counter is 0, so two hides need two shows. The reset
// hides the pointer and sets the full-screen ranges of the 640 x 350 mode.
#include "ui/mouse_driver.h"

#include <cstring>

#include "ui/graphics.h"

MouseDriver mouse_driver;

namespace {

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void reset_state() {
    mouse_driver.hide_counter = -1;
    mouse_driver.min_x = 0;
    mouse_driver.max_x = SCREEN_WIDTH - 1;
    mouse_driver.min_y = 0;
    mouse_driver.max_y = SCREEN_HEIGHT - 1;
    mouse_driver.x = SCREEN_WIDTH / 2;
    mouse_driver.y = SCREEN_HEIGHT / 2;
    mouse_driver.unseen = 0;
    mouse_driver.unseen_read = 0;
    for (int i = 0; i < 3; ++i) {
        mouse_driver.release_count[i] = 0;
        mouse_driver.release_x[i] = 0;
        mouse_driver.release_y[i] = 0;
    }
    mouse_driver.speed_h = 50;
    mouse_driver.speed_v = 50;
    mouse_driver.threshold = 50;
}

// The button state a caller sees: what is held, plus quick clicks not yet seen.
int reported_state() { return mouse_driver.held | mouse_driver.unseen; }

}  // namespace

void mouse_driver_install(bool loaded, int buttons) {
    memset(&mouse_driver, 0, sizeof mouse_driver);
    mouse_driver.loaded = loaded;
    mouse_driver.buttons = loaded ? buttons : 0;
    reset_state();
}

uint32_t mouse_vector() {
    // Any non-zero address will do; this is where a resident driver might sit.
    return mouse_driver.loaded ? 0xC800'0010u : 0;
}

void int33(MouseRegs& r) {
    int fn = r.ax;
    if (fn < 0x20) ++mouse_driver.calls[fn];
    switch (fn) {
    case 0x00:  // reset and status
        reset_state();
        r.ax = mouse_driver.buttons ? 0xFFFF : 0;
        r.bx = static_cast<uint16_t>(mouse_driver.buttons);
        break;
    case 0x01:  // show pointer
        if (mouse_driver.hide_counter < 0) ++mouse_driver.hide_counter;
        break;
    case 0x02:  // hide pointer
        --mouse_driver.hide_counter;
        break;
    case 0x03:  // position and button state
        r.bx = static_cast<uint16_t>(reported_state());
        mouse_driver.unseen_read |= mouse_driver.unseen;
        r.cx = static_cast<uint16_t>(mouse_driver.x);
        r.dx = static_cast<uint16_t>(mouse_driver.y);
        break;
    case 0x04:  // move the pointer
        mouse_driver.x = clamp(static_cast<int16_t>(r.cx), mouse_driver.min_x, mouse_driver.max_x);
        mouse_driver.y = clamp(static_cast<int16_t>(r.dx), mouse_driver.min_y, mouse_driver.max_y);
        ++mouse_driver.program_moves;  // the host moves its own pointer to match
        break;
    case 0x06: {  // release data of one button; also the current state
        // Asked whether a button is still down, the driver answers with what
        // is held now: a quick click has already been released, so a release
        // wait must not wait for it (nor take the input that follows it). A
        // press that a position read has reported, or that this wait sees
        // held, is used up: it is dropped, so the next loop does not take it
        // again. A click not yet reported (it came with the key just read)
        // stays for the next pass.
        int b = r.bx < 3 ? r.bx : 0;
        r.ax = static_cast<uint16_t>(mouse_driver.held);
        r.bx = static_cast<uint16_t>(mouse_driver.release_count[b]);
        r.cx = static_cast<uint16_t>(mouse_driver.release_x[b]);
        r.dx = static_cast<uint16_t>(mouse_driver.release_y[b]);
        mouse_driver.release_count[b] = 0;
        mouse_driver.unseen &= ~(mouse_driver.unseen_read | mouse_driver.held);
        mouse_driver.unseen_read = 0;
        break;
    }
    case 0x07:  // horizontal range; the driver swaps a reversed pair
    case 0x08: {
        int lo = static_cast<int16_t>(r.cx), hi = static_cast<int16_t>(r.dx);
        if (lo > hi) {
            int t = lo;
            lo = hi;
            hi = t;
        }
        if (fn == 0x07) {
            mouse_driver.min_x = lo;
            mouse_driver.max_x = hi;
            mouse_driver.x = clamp(mouse_driver.x, lo, hi);
        } else {
            mouse_driver.min_y = lo;
            mouse_driver.max_y = hi;
            mouse_driver.y = clamp(mouse_driver.y, lo, hi);
        }
        break;
    }
    case 0x1A:  // set sensitivity
        mouse_driver.speed_h = r.bx;
        mouse_driver.speed_v = r.cx;
        mouse_driver.threshold = r.dx;
        break;
    case 0x1B:  // read sensitivity
        r.bx = static_cast<uint16_t>(mouse_driver.speed_h);
        r.cx = static_cast<uint16_t>(mouse_driver.speed_v);
        r.dx = static_cast<uint16_t>(mouse_driver.threshold);
        break;
    default:
        break;
    }
}

void mouse_driver_move(int x, int y) {
    mouse_driver.x = clamp(x, mouse_driver.min_x, mouse_driver.max_x);
    mouse_driver.y = clamp(y, mouse_driver.min_y, mouse_driver.max_y);
}

void mouse_driver_button(int bit, bool down) {
    int mask = 1 << bit;
    if (down) {
        mouse_driver.held |= mask;
        mouse_driver.unseen |= mask;  // stays reported until a pass has seen it
        mouse_driver.unseen_read &= ~mask;
        return;
    }
    if (!(mouse_driver.held & mask)) return;
    mouse_driver.held &= ~mask;
    if (bit < 3) {
        ++mouse_driver.release_count[bit];
        mouse_driver.release_x[bit] = mouse_driver.x;
        mouse_driver.release_y[bit] = mouse_driver.y;
    }
}

void mouse_driver_end_pass() {
    mouse_driver.unseen = 0;
    mouse_driver.unseen_read = 0;
}

bool mouse_driver_pointer_shown() { return mouse_driver.loaded && mouse_driver.hide_counter == 0; }
