// The help screen of F1: a fixed table of the commands and their keys over
// the text window, black on light grey, until a key is pressed; PgDn there
// turns to a second page with the keys the table leaves out. Nothing is
// saved under it: the window is drawn again from the line list afterwards.
#pragma once

void show_help();
