// The mouse, with --mouse: a click in the text window puts the cursor on
// the cell clicked, a click on a label of the key bar is that function key,
// and the wheel scrolls the window three lines. The console gives a click
// as an extended key with the cell it was on (console.mouse_col, mouse_row).
#pragma once

#include <cstdint>

// The key a mouse key stands for: the function key of the label a click on
// the key bar hit, else the mouse key itself.
uint8_t mouse_key(uint8_t scan);
// The cursor to the cell clicked in the text window: below the text's last
// line on that line, inside a tab on its first byte. Elsewhere nothing.
void click_in_text();
// The window moves `lines` lines on (back when negative), as far as the
// text's last line on its first row (its first line on its first row). The
// cursor keeps its line while it stays in the window, else goes to its edge.
void scroll_window(int lines);

// The lines a notch of the wheel scrolls.
constexpr int WHEEL_LINES = 3;
