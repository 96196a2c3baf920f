// The text entry field: one line of text edited in place in a fixed-width box
// with a blinking cursor, by keyboard and left mouse button. Modal: it keeps
// control until Enter or Escape, or a press in their fixed hot rectangles.
#pragma once

constexpr int FIELD_UPPER_CASE = 2;  // option bit: typed letters a to z become A to Z

// Colour numbers of a field.
struct FieldColours {
    int text;
    int background;  // the box
    int cursor;      // the blinking cursor, drawn over the cell
};

// Edits `buffer` (a NUL-terminated default; it must hold width + 1 bytes) in a
// box of `width` 8 x 8 cells with its top left at (x, y). 0 when accepted, -1
// when cancelled (or when the input has ended); the buffer holds the edited
// text without trailing spaces in both cases. The pointer is on at return
// when a mouse is present.
int edit_field(int width, int x, int y, const FieldColours& colours, int options, char* buffer);
