// The terminal side of the console, with terminal_screen.cpp the only place
// that knows the terminal (termios here, terminfo there). It shows the
// emulated cells with CP437 glyphs in PC colours and decodes what the
// terminal sends into PC key codes.
#pragma once

#include "console/console.h"

// Raw mode (no echo, no flow control, no signals from keys) and the alternate
// screen, with the sequences from terminfo.
// False when standard input and output are no usable terminal.
bool terminal_open();
// Restores the terminal; safe to call twice, and from the fatal-signal path.
void terminal_close();
// Sends the cells that changed since the last call, the cursor and its shape;
// held back while more input is already waiting, and sent before the next wait.
void terminal_present(const Console& screen);
// Waits up to timeout_ms (negative: without limit) for input and appends the
// decoded PC key codes to console.keys. False once the input has closed.
bool terminal_poll_keys(int timeout_ms);
// The signal (SIGHUP, SIGTERM, SIGINT) that closed the input, or 0. The
// program raises it again after restoring the terminal.
int terminal_quit_signal();
