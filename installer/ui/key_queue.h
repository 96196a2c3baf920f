// The emulated keyboard's queue of PC key codes, as the host fills it from
// key events or the script: a character key is its code, an extended key a 0
// followed by its scan code. The BIOS reads of keyboard.h take from it.
#pragma once

#include <cstdint>

// Appends one character code, or an extended key (0, scan code).
void keyboard_push(uint8_t code);
void keyboard_push_extended(uint8_t scan);
int keyboard_pending();  // codes queued, not yet read
void keyboard_clear();
// Takes the oldest code; the queue must not be empty.
int keyboard_take();
