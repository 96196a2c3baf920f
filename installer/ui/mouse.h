// Mouse services: the thin layer over the interrupt 0x33 driver through which
// every screen finds the mouse, shows and hides the pointer and asks whether a
// button is held over a rectangle. Without a mouse every operation does
// nothing and every test answers 0. Nothing here reads events in the
// background: screens poll in their own loops.
#pragma once

// Button codes of mouse_pressed_in and mouse_wait_release.
constexpr int MOUSE_LEFT = 1;
constexpr int MOUSE_RIGHT = 2;
constexpr int MOUSE_MIDDLE = 3;  // 4 means the same

struct MouseService {
    int button_count;     // 0 = no mouse
    int pointer_visible;  // 1 after the last turn-on, 0 after the last turn-off
};

extern MouseService mouse;

// Detects and resets the driver; the button count, 0 when there is no mouse.
// Call it after the switch to graphics, since the reset sets the ranges.
int mouse_init();
void mouse_pointer(int on);
void mouse_position(int* x, int* y);
int mouse_pressed_in(int l, int t, int r, int b, int code);
void mouse_wait_release(int code);
void mouse_move_to(int x, int y);
void mouse_set_speed(int h, int v, int threshold);
void mouse_read_speed(int* h, int* v, int* threshold);
void mouse_confine(int l, int t, int r, int b);

// Whether a driver button state counts as the coded button held.
bool mouse_state_is(int state, int code);
