// The text mode that the installer starts in and returns to: the host's
// standard output. The program writes its texts here and never to standard
// output itself; clearing is the terminal's, sent only to a terminal.
#pragma once

// Clears the text screen when standard output is a terminal; otherwise
// nothing, so that a pipe or a file gets the texts alone.
void text_screen_clear();
// Writes a text to the text screen, at once.
void text_screen_print(const char* text);
