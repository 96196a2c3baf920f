// Message boxes: one line of text in a small framed box in the middle of the
// screen, over whatever is there, until the user dismisses it; then the screen
// under it comes back unchanged. The image of that screen is kept in the
// installer's copy buffer, so only one box can be open at a time.
#pragma once

// The fixed rectangle of every box.
constexpr int BOX_LEFT = 190;
constexpr int BOX_TOP = 130;
constexpr int BOX_RIGHT = 440;
constexpr int BOX_BOTTOM = 200;
// The longest text that fits inside the box; longer ones are cut.
constexpr int BOX_TEXT_MAX = 30;

// Saves the screen under the box and draws its frame and `buttons` buttons
// (1 to 3; any other number: none). Leaves the pointer off.
void open_box(int buttons);
// Puts the saved screen back; the pointer is on afterwards if there is a mouse.
void close_box();
// Shows text with an Ok button until Enter, Escape or a press on the button.
void message_box(const char* text);
