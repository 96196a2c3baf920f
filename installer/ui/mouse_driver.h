// The emulated mouse driver behind software interrupt 0x33, and the interrupt
// vector that tells whether it is loaded. The host feeds it motion and button
// events in screen pixels; the mouse services call it only through int33().
// A quick click (press and release between two passes of a polling loop) is
// kept as held until the pass that follows it has seen it, and a release wait
// drops it only once a position read has reported it.
#pragma once

#include <cstdint>

struct MouseRegs {
    uint16_t ax, bx, cx, dx;
};

struct MouseDriver {
    bool loaded;          // false: vector 0x33 is 0000:0000
    int buttons;          // reported by the reset; 0 = the driver finds no mouse
    int hide_counter;     // 0 = pointer shown; the reset sets -1
    int x, y;             // pointer position, inside the ranges
    int min_x, max_x, min_y, max_y;
    int held;             // bit 0 left, bit 1 right, bit 2 middle: as the host has them
    int unseen;           // pressed in this pass or since: reported held until the pass ends
    int unseen_read;      // those of them that a position read has reported
    int release_count[3];
    int release_x[3], release_y[3];
    int speed_h, speed_v, threshold;
    uint32_t program_moves;  // pointer moves asked by the program (function 0x04)
    int calls[0x20];      // count of calls per function, for the tests
};

extern MouseDriver mouse_driver;

// Sets the driver up as loaded (or not) with a mouse of `buttons` buttons
// (0: loaded, but no mouse found), pointer hidden, centred on the screen.
void mouse_driver_install(bool loaded, int buttons);

// DOS function 0x35 for interrupt 0x33: segment * 65536 + offset, 0 when no
// driver is loaded.
uint32_t mouse_vector();

// The driver's functions 0x00 to 0x1B, as far as the installer uses them.
void int33(MouseRegs& regs);

// Host side: pointer motion (clipped into the ranges) and button changes.
void mouse_driver_move(int x, int y);
void mouse_driver_button(int bit, bool down);
// The end of one polling pass: quick clicks seen in it are dropped.
void mouse_driver_end_pass();
// Whether the driver would draw the pointer now.
bool mouse_driver_pointer_shown();
