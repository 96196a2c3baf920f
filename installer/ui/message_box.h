// Message boxes: one line of text in a small framed box in the middle of the
// screen, over whatever is there, until the user dismisses it; then the screen
// under it comes back unchanged. The caller gives the box its colours and the
// buffer the screen under it is kept in while it is open, so one buffer holds
// one open box.
#pragma once

#include <cstdint>
#include <span>

#include "ui/graphics.h"

// The fixed rectangle of every box.
constexpr int BOX_LEFT = 190;
constexpr int BOX_TOP = 130;
constexpr int BOX_RIGHT = 440;
constexpr int BOX_BOTTOM = 200;
// The longest text that fits inside the box; longer ones are cut.
constexpr int BOX_TEXT_MAX = 30;

// Colour numbers of a box; the black lines and the button faces are fixed.
struct BoxColours {
    int band;   // the coloured band of the frame
    int fill;   // the box's inside
    int text;   // the message
    int label;  // the button labels
};

// The image of the screen under a box. Every box has the same rectangle, so
// a buffer of this size holds any of them; the type makes a smaller one a
// compile error.
constexpr int BOX_IMAGE_SIZE = image_size(BOX_RIGHT - BOX_LEFT + 1, BOX_BOTTOM - BOX_TOP + 1);
using BoxImage = std::span<uint8_t, BOX_IMAGE_SIZE>;

// Saves the screen under the box into `saved` and draws its frame and
// `buttons` buttons (1 to 3; any other number: none). Leaves the pointer off.
void open_box(int buttons, const BoxColours& colours, BoxImage saved);
// Puts the screen saved by open_box back; the pointer is on afterwards if
// there is a mouse.
void close_box(BoxImage saved);
// Shows text with an Ok button until Enter, Escape or a press on the button.
void message_box(const char* text, const BoxColours& colours, BoxImage saved);
