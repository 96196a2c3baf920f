// The terminal side of the console, with terminal_screen.cpp the only place
// that knows the terminal (termios here, terminfo there). It shows the
// emulated cells with CP437 glyphs in PC colours and decodes what the
// terminal sends into PC key codes.
#pragma once

#include "console/console.h"

// Why the terminal could not be opened.
enum class TerminalFault {
    None,
    NotATerminal,     // standard input or output is no terminal
    UnknownType,      // TERM is unset or empty, or terminfo has no entry for it
    CannotMoveCursor, // the terminal type has no cursor addressing
};

// Raw mode (no echo, no flow control, no signals from keys) and the alternate
// screen, with the sequences from terminfo.
// False when standard input and output are no usable terminal; terminal_fault
// then says why.
bool terminal_open();
TerminalFault terminal_fault();
// Restores the terminal; safe to call twice, and from the fatal-signal path.
void terminal_close();
// The terminal reports the mouse (SGR reports of presses and the wheel)
// from now on, and stops on every way out, also while the program is stopped.
void terminal_use_mouse();
// Sends the cells that changed since the last call, the cursor and its shape;
// held back while more input is already waiting, and sent before the next wait.
void terminal_present(const Console& screen);
// Waits up to timeout_ms (negative: without limit) for input and appends the
// decoded PC key codes to console.keys. False once the input has closed.
bool terminal_poll_keys(int timeout_ms);
// The signal that closed the input (SIGHUP, SIGTERM, or any other whose
// default would have ended the program), or 0. The program raises it again
// after restoring the terminal. SIGXFSZ that a write past the file-size
// limit raises is ignored: the write fails instead.
int terminal_quit_signal();
// A long piece of work asks this between its steps: true once such a
// signal has come, which closes the input then and there.
bool terminal_quit_pending();
