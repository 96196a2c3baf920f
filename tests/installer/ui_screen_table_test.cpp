// Screens as tables: a button row drawn with its red hot letter, pressed and
// raised by its choice, and waited on through its faces, areas and keys.
#include <gtest/gtest.h>

#include "ui/font.h"
#include "ui/panels.h"
#include "ui/screen_table.h"
#include "ui_test_support.h"

namespace {

class ScreenTableTest : public ui_test::Headless {};

const Button ROW[] = {
    {100, 100, 2, 8, "A", "lpha", {'A', 13}, 1},
    {200, 100, 3, 6, "Ok", "", {27}, 2},
};
const HotArea AREAS[] = {{50, 50, 60, 60, 3}};

// Whether the glyph of c stands at (x, y) in colour fg on the grey face.
bool glyph_at(int x, int y, char c, int fg)
{
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            int want = (FONT_8X8[static_cast<uint8_t>(c)][row] & (0x80 >> col)) ? fg : 7;
            if (screen.pixels[y + row][x + col] != want) return false;
        }
    return true;
}

TEST_F(ScreenTableTest, ButtonsShowTheirHotLetterInRedAndSinkByTheirChoice) {
    ui_test::start_headless("");
    draw_buttons(ROW);
    EXPECT_TRUE(glyph_at(108, 108, 'A', 4));  // kind 2: the label 8 below the top
    EXPECT_TRUE(glyph_at(116, 108, 'l', 0));
    EXPECT_TRUE(glyph_at(206, 106, 'O', 4));  // kind 3: 6 below; a whole label in red
    EXPECT_TRUE(glyph_at(214, 106, 'k', 4));
    EXPECT_EQ(screen.pixels[122][170], 8);    // the raised faces' dark corners
    EXPECT_EQ(screen.pixels[118][254], 8);

    press_button(ROW, 2);
    EXPECT_EQ(screen.pixels[100][200], 8);  // sunken: the light edge turns dark
    EXPECT_EQ(screen.pixels[100][100], 15);
    raise_button(ROW, 2);
    EXPECT_EQ(screen.pixels[100][200], 15);
}

TEST_F(ScreenTableTest, WaitChoosesByFaceAreaOrKey) {
    struct Case {
        const char* script;
        int choice;
    };
    const Case cases[] = {
        {"click 100 100", 1},               // the face's corners belong to it
        {"click 170 122", 1},
        {"click 254 118", 2},
        {"click 171 122\nkey a", 1},        // just outside: nothing; keys are upper-cased
        {"click 255 119\nkey ENTER", 1},
        {"click 55 55", 3},
        {"code 0 65\nkey ESC", 2},          // an extended key goes whole: its scan code 65 is no 'A'
        {"key x\nkey F1", -1},              // other keys are dropped until the input ends
    };
    for (const Case& c : cases) {
        ui_test::start_headless(c.script);
        draw_buttons(ROW);
        EXPECT_EQ(wait_button(ROW, AREAS), c.choice) << c.script;
        graphics_close();
    }
}

}  // namespace
