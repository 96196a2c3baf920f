// The emulated BIOS keyboard: the reads of the key queue (key_queue.h) that
// the installer makes. A character key is its code; an extended key is a 0
// followed by its scan code, read as two codes.
#pragma once

// Scan codes of the extended keys the installer's widgets know.
constexpr int SCAN_HOME = 71;
constexpr int SCAN_UP = 72;
constexpr int SCAN_PGUP = 73;
constexpr int SCAN_LEFT = 75;
constexpr int SCAN_RIGHT = 77;
constexpr int SCAN_END = 79;
constexpr int SCAN_DOWN = 80;
constexpr int SCAN_PGDN = 81;
constexpr int SCAN_INSERT = 82;
constexpr int SCAN_DELETE = 83;

// Whether a key code is waiting. Each call is the input check of a polling
// pass (host_poll_input). Once the input has ended, only the codes still
// queued are waiting.
int key_waiting();
// The next key code, waiting for one if none is there; 0 when none is left
// and the input has ended (a 0 and then 0 again reads as an extended key
// that nothing knows).
int read_bios_key();
