// The SDL2 window that shows the emulated screen. Only host_window.cpp
// includes SDL: the rest of the toolkit sees screen pixels, BIOS key codes and
// the mouse driver's state, which this file feeds from SDL's events.
#pragma once

#include <cstdint>

// Opens the window: 640 x 350 times scale (height 480 x scale with aspect).
// A scale too large for the display is lowered to the largest that fits (at
// least 1): *scale is the one used, display_w and display_h the usable size
// of the display. False when there is no display to open it on, with the
// reason in window_failure().
bool window_open(int* scale, bool aspect, int* display_w, int* display_h);
const char* window_failure();
void window_close();
// Takes every pending event; true when one of them was input (key, mouse).
bool window_pump();
// Waits up to ms for an event and takes it; true when input came.
bool window_wait(int ms);
// Draws the screen when it changed, at most once per frame, and shows the
// host pointer while the driver shows its pointer.
void window_present(bool force);
uint64_t window_ticks_ms();
