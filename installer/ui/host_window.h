// The SDL2 window that shows the emulated screen. Only host_window.cpp
// includes SDL: the rest of the toolkit sees screen pixels, BIOS key codes and
// the mouse driver's state, which this file feeds from SDL's events.
#pragma once

#include <cstdint>

// Opens the window: 640 x 350 times scale (height 480 x scale with aspect).
// False when there is no display to open it on.
bool window_open(int scale, bool aspect);
void window_close();
// Takes every pending event; true when one of them was input (key, mouse).
bool window_pump();
// Waits up to ms for an event and takes it; true when input came.
bool window_wait(int ms);
// Draws the screen when it changed, at most once per frame, and shows the
// host pointer while the driver shows its pointer.
void window_present(bool force);
uint64_t window_ticks_ms();
