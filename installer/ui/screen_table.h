// A screen given as tables: the texts it shows and the push buttons it takes.
// One row of a button table says where the face is, what its label reads and
// which keys and choice it stands for, so the face drawn, the rectangle a
// press is tested in and the keys that choose it come from the same place.
#pragma once

#include <span>

// A text at (x, y) in a colour; x = AFTER goes on where the text before ended.
struct ScreenText {
    int x, y;
    int colour;
    const char* text;
};
constexpr int AFTER = -1;

// A push button. Its hot rectangle is its face.
struct Button {
    int x, y;          // the face's top left corner
    int kind;          // the face's size, as draw_button takes it
    int label_dx;      // where the label starts, from the face's left
    const char* hot;   // in red: the hot letter, or the whole label of a button
                       // chosen by Enter or Escape ("Ok")
    const char* rest;  // the rest of the label, in black right after it
    int keys[2];       // upper-cased key codes that choose it; 0 for none
    int choice;        // 0 or more
};

// A rectangle beside the buttons that chooses too (a line of text).
struct HotArea {
    int l, t, r, b;
    int choice;  // 0 or more
};

// Red: the colour of a hot letter.
constexpr int HOT_COLOUR = 4;

void draw_texts(std::span<const ScreenText> texts);
// Faces and labels; the pointer is left alone. The labels' red part is drawn
// in hot_colour.
void draw_buttons(std::span<const Button> row, int hot_colour = HOT_COLOUR);
// The faces alone, or the labels alone (on faces drawn before).
void draw_button_faces(std::span<const Button> row);
void draw_button_labels(std::span<const Button> row, int hot_colour = HOT_COLOUR);
// The feedback of a choice: pointer off, the chosen button's face sunken.
void press_button(std::span<const Button> row, int choice);
// The chosen button's face raised again, pointer on.
void raise_button(std::span<const Button> row, int choice);

// The choice of the button whose face the left button is held on, or -1.
int pressed_button(std::span<const Button> row);
// The choice of the first area the left button is held in, or -1.
int pressed_area(std::span<const HotArea> areas);

// What the passes of a wait found besides a choice.
constexpr int WAIT_ENDED = -1;  // no more input can come (the window was
                                // closed, a stop signal came or the script ran out)
constexpr int WAIT_KEY = -2;    // a key is waiting to be read

// The polling pattern every screen and message box waits with: in each pass,
// the faces and then the areas are tested for a held left button, then the
// keyboard for a waiting key. A press counts while the button is held. The
// choice of the face or area, WAIT_KEY or WAIT_ENDED.
int wait_press_or_key(std::span<const Button> row, std::span<const HotArea> areas = {});

// A screen's wait: the passes above until a press, or a key that a button of
// the row stands for. Keys are upper-cased; an extended key (0 and its scan
// code) is dropped whole, never read as a letter. The choice, or -1
// (WAIT_ENDED) when no more input can come.
int wait_button(std::span<const Button> row, std::span<const HotArea> areas = {});
