// The polling pattern every screen of the installer waits with: in each pass,
// the hot rectangles are tested for a held left button, then a waiting key is
// read and upper-cased. A press counts while the button is held; an extended
// key (0 and its scan code) is dropped whole, never read as a letter.
#pragma once

struct HotRect {
    int l, t, r, b;
    int choice;
};

struct HotKey {
    int key;     // upper-cased character code
    int choice;
};

// The choice of the first rectangle pressed or key typed, or -1 when no
// more input can come (the window was closed or the script ran out).
int wait_choice(const HotRect* rects, int rect_count, const HotKey* keys, int key_count);

// The pointer discipline: turned on or off only when a mouse is present.
void pointer(int on);
