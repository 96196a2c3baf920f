// The key map: tables from PC key codes to commands, the Ctrl-K and Ctrl-Q
// prefix tables beside them, and the one dispatcher the key loop calls. A
// binding may be refused on a read-only file before its command runs; every
// refusal is silent.
#pragma once

#include <cstdint>

// Carries out one key whose first byte has been read; an extended key's scan
// code is read here.
void dispatch_key(uint8_t key);
