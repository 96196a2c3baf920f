#include "console/terminal.h"
// Placeholder until the ncurses side lands.
bool terminal_open() { return false; }
void terminal_close() {}
void terminal_present(const Console&) {}
bool terminal_poll_keys(int) { return false; }
