// The key map: tables from PC key codes to commands, the Ctrl-K and Ctrl-Q
// prefix tables beside them, and the one dispatcher the key loop calls. A
// binding that changes the text is refused on a read-only file before its
// command runs, and row 1 says why.
#pragma once

#include <cstdint>

// Carries out one key whose first byte has been read, takes Ctrl-U's copy of
// the line when the command put the cursor on a line or changed the lines,
// then brings the screen up to date from what its command marked; an extended
// key's scan code is read here.
void dispatch_key(uint8_t key);
