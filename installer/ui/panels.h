// The installer's look: the framed panel on the desktop, its clearing, the
// two-tone bevel and the grey push-button face, and the pointer discipline
// that every screen keeps: bevels and buttons leave the pointer alone, the
// caller turns it off first.
#pragma once

// Button kinds of draw_button and their face sizes (w x h, edges inclusive).
constexpr int BUTTON_KINDS = 5;
constexpr int BUTTON_W[BUTTON_KINDS] = {20, 44, 70, 54, 36};
constexpr int BUTTON_H[BUTTON_KINDS] = {16, 16, 22, 18, 16};

constexpr int BEVEL_SUNKEN = 0;
constexpr int BEVEL_RAISED = 1;

// Turns the pointer on or off, only when a mouse is present: the screens'
// name for the mouse service's own switch, which does nothing without one.
void pointer(int on);

void draw_panel(int l, int t, int r, int b, int frame_colour, int client_colour);
void clear_panel();
void draw_bevel(int l, int t, int r, int b, int raised);
void draw_button(int x, int y, int kind);
