// The terminal's side of the screen, for terminal.cpp alone: what the
// terminal shows of the emulated cells and the terminfo sequences that change
// it. Everything else here needs screen_setup to have succeeded first.
#pragma once

#include <string>

#include "console/console.h"
#include "console/terminal.h"

// Reads the terminal's description, its sequences and colours; the fault
// when TERM names none or one that cannot place the cursor. utf8: glyphs
// beyond ASCII can go out.
TerminalFault screen_setup(bool utf8);
void screen_release();
// The sequence the terminal's description gives for a key (a terminfo key
// name such as "kLFT5"), or null.
const char* screen_key_sequence(const char* name);
// Reads the terminal's size; what it shows is drawn anew at the next render.
void screen_read_size(int* cols, int* rows);
// The alternate screen with full-height margins, pastes marked as such;
// nothing on it is known yet.
void screen_enter();
// Pastes unmarked, colours off, the cursor shown in the user's style on the
// last row, and the main screen back; also what the fatal-signal path writes.
std::string screen_leave_sequence();
void screen_leave();
// Mouse reporting on now, and in every screen_enter after; every leave
// sequence turns it off.
void screen_use_mouse();
// Sends the cells that changed since the last render and fit into the
// terminal, then the cursor and its style, in one write; a screen that is
// `small_screen` gets a notice instead.
void screen_render(const Console& screen);
bool screen_cursor_hidden(const Console& screen);
