/*
 * Joins the toolkit's widgets to the installer's global state, looking colours up by index in the
 * configuration record and lending the box part of the copy buffer.
 */
#include "run_widgets.h"

#include "installer_state.h"

static_assert(BOX_IMAGE_SIZE <= COPY_BUFFER_SIZE, "the screen under a message box must fit the copy buffer");

BoxColours box_colours()
{
    const uint8_t* c = installer.config.colours;
    return {c[COLOUR_BOX_BAND], c[COLOUR_BOX_FILL], c[COLOUR_BOX_TEXT], c[COLOUR_BOX_LABEL]};
}

FieldColours field_colours(int text, int background)
{
    return {text, background, installer.config.colours[COLOUR_FIELD_CURSOR]};
}

// A view, not a copy: the box writes straight into the buffer.
BoxImage box_image() { return std::span(installer.copy_buffer).first<BOX_IMAGE_SIZE>(); }

void run_message_box(const char* text) { message_box(text, box_colours(), box_image()); }
