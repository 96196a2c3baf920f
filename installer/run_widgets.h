// The toolkit's message box and text field as the run uses them: coloured
// from the in-memory configuration record at each call, so that a record read
// from disk recolours every later box and field, and the box's saved screen
// kept in the copy buffer.
#pragma once

#include "ui/edit_field.h"
#include "ui/message_box.h"

// The record's box colours, as they are now.
BoxColours box_colours();
// A field in the caller's text and background colours, with the record's
// cursor colour as it is now.
FieldColours field_colours(int text, int background);
// The part of the copy buffer a box keeps the screen under it in. No box
// opens while a file is being copied, so the two never meet.
BoxImage box_image();
// message_box in the record's colours, over the copy buffer.
void run_message_box(const char* text);
