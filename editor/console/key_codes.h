// The PC's key codes, as the console's keyboard queue holds them: an ordinary
// key is its character code, an extended key a 0 followed by its scan code,
// by the BIOS's numbers. The key decoder makes these codes; the key map and
// the tests name keys by them, so a key's number is written here alone.
#pragma once

#include <cstdint>

// The first byte of an extended key; no ordinary key gives 0.
constexpr uint8_t KEY_EXTENDED = 0;

// Ordinary keys.
constexpr uint8_t KEY_BACKSPACE = 8;
constexpr uint8_t KEY_TAB = 9;
constexpr uint8_t KEY_ENTER = 13;
constexpr uint8_t KEY_ESC = 27;
// Ctrl with a letter, in either case: Ctrl-A is 1, Ctrl-Z 26.
constexpr uint8_t ctrl_key(char letter) { return static_cast<uint8_t>(letter & 0x1F); }

// Scan codes of extended keys. F1 to F10 run on, plain and in their Shift,
// Ctrl and Alt forms; F11 and F12 lie apart, in pairs the same way.
constexpr uint8_t SCAN_F1 = 59, SCAN_F2 = 60, SCAN_F3 = 61, SCAN_F4 = 62, SCAN_F5 = 63,
                  SCAN_F6 = 64, SCAN_F7 = 65, SCAN_F8 = 66, SCAN_F9 = 67, SCAN_F10 = 68;
constexpr uint8_t SCAN_SHIFT_F1 = 84, SCAN_CTRL_F1 = 94, SCAN_ALT_F1 = 104;
constexpr uint8_t SCAN_F11 = 133, SCAN_SHIFT_F11 = 135, SCAN_CTRL_F11 = 137, SCAN_ALT_F11 = 139;

// The cursor and editing keys, plain (Shift gives the same) ...
constexpr uint8_t SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77,
                  SCAN_END = 79, SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INS = 82, SCAN_DEL = 83;
// ... with Ctrl ...
constexpr uint8_t SCAN_CTRL_HOME = 119, SCAN_CTRL_UP = 141, SCAN_CTRL_PGUP = 132,
                  SCAN_CTRL_LEFT = 115, SCAN_CTRL_RIGHT = 116, SCAN_CTRL_END = 117,
                  SCAN_CTRL_DOWN = 145, SCAN_CTRL_PGDN = 118, SCAN_CTRL_INS = 146,
                  SCAN_CTRL_DEL = 147;
// ... and with Alt.
constexpr uint8_t SCAN_ALT_HOME = 151, SCAN_ALT_UP = 152, SCAN_ALT_PGUP = 153,
                  SCAN_ALT_LEFT = 155, SCAN_ALT_RIGHT = 157, SCAN_ALT_END = 159,
                  SCAN_ALT_DOWN = 160, SCAN_ALT_PGDN = 161, SCAN_ALT_INS = 162,
                  SCAN_ALT_DEL = 163;

// Alt with a letter gives the scan code of the letter's key.
constexpr uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                     49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
constexpr uint8_t alt_letter_scan(char letter) { return LETTER_SCAN[(letter | 0x20) - 'a']; }
constexpr uint8_t SCAN_ALT_F = alt_letter_scan('F'), SCAN_ALT_N = alt_letter_scan('N'),
                  SCAN_ALT_R = alt_letter_scan('R'), SCAN_ALT_S = alt_letter_scan('S'),
                  SCAN_ALT_W = alt_letter_scan('W'), SCAN_ALT_X = alt_letter_scan('X'),
                  SCAN_ALT_U = alt_letter_scan('U'), SCAN_ALT_Y = alt_letter_scan('Y');
// Alt with the other keys the PC gives a code for: Alt-1 to Alt-9 run on,
// Alt-0 follows them; punctuation gives its key's scan code.
constexpr uint8_t SCAN_ALT_1 = 120, SCAN_ALT_0 = 129, SCAN_ALT_MINUS = 130, SCAN_ALT_EQUALS = 131;
constexpr uint8_t SCAN_ALT_LEFT_BRACKET = 26, SCAN_ALT_RIGHT_BRACKET = 27, SCAN_ALT_SEMICOLON = 39,
                  SCAN_ALT_QUOTE = 40, SCAN_ALT_BACKQUOTE = 41, SCAN_ALT_BACKSLASH = 43,
                  SCAN_ALT_COMMA = 51, SCAN_ALT_PERIOD = 52, SCAN_ALT_SLASH = 53;
constexpr uint8_t SCAN_ALT_BACKSPACE = 14, SCAN_ALT_TAB = 165, SCAN_ALT_ENTER = 28;
// Shift-Tab, and Ctrl-@, which the PC gives as an extended key.
constexpr uint8_t SCAN_SHIFT_TAB = 15, SCAN_CTRL_AT = 3;

// Not the PC's: the start and the end of a paste that the terminal marks as
// one, as extended keys with scan codes that no PC key gives. Between them
// come only characters, Tab, CR and LF.
constexpr uint8_t SCAN_PASTE_BEGIN = 0xF0, SCAN_PASTE_END = 0xF1;
// Not the PC's either: the mouse, where the program asks for it. A press of
// the left button comes with the cell it was on: two more bytes after the
// scan code, its 0-based column and row, which the console takes with the
// key (console.mouse_col, mouse_row), so that no reader sees them as keys.
// The wheel's notches come alone.
constexpr uint8_t SCAN_MOUSE_CLICK = 0xF2, SCAN_WHEEL_UP = 0xF3, SCAN_WHEEL_DOWN = 0xF4;
