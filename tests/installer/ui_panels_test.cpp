// Panels, bevels and buttons, checked pixel by pixel at the places the
// installer's screens use them.
#include <gtest/gtest.h>

#include "ui/font.h"
#include "ui/panels.h"
#include "ui_test_support.h"

namespace {

class PanelsTest : public ui_test::Headless {
protected:
    void SetUp() override { ui_test::start_headless(""); }
};

TEST_F(PanelsTest, BevelCornersRaisedAndSunken) {
    struct Case {
        int raised, light, dark;
    };
    for (const Case& c : {Case{BEVEL_RAISED, 15, 8}, Case{BEVEL_SUNKEN, 8, 15}}) {
        set_fill_style(SOLID_FILL, 7);
        bar(200, 215, 280, 247);
        draw_bevel(205, 220, 275, 242, c.raised);
        EXPECT_EQ(get_pixel(205, 242), c.light);  // bottom left: the left edge's
        EXPECT_EQ(get_pixel(206, 242), c.dark);
        EXPECT_EQ(get_pixel(275, 220), c.light);  // top right: the top edge's
        EXPECT_EQ(get_pixel(275, 221), c.dark);
        EXPECT_EQ(get_pixel(207, 222), c.light);  // inner left line
        EXPECT_EQ(get_pixel(273, 223), c.dark);   // inner right line
        EXPECT_EQ(get_pixel(208, 223), 7);        // inside untouched
        EXPECT_EQ(get_pixel(272, 240), 7);
    }
}

// Top and bottom two pixels thick, left and right three, over the whole edge.
TEST_F(PanelsTest, BevelEdgeThickness) {
    set_fill_style(SOLID_FILL, 7);
    bar(0, 0, 200, 100);
    draw_bevel(80, 20, 160, 60, BEVEL_RAISED);
    for (int x = 83; x <= 157; ++x) {
        EXPECT_EQ(get_pixel(x, 20), 15);
        EXPECT_EQ(get_pixel(x, 21), 15);
        EXPECT_EQ(get_pixel(x, 22), 7);
        EXPECT_EQ(get_pixel(x, 59), 8);
        EXPECT_EQ(get_pixel(x, 60), 8);
        EXPECT_EQ(get_pixel(x, 58), 7);
    }
    for (int y = 23; y <= 57; ++y) {
        for (int x = 80; x <= 82; ++x) EXPECT_EQ(get_pixel(x, y), 15);
        for (int x = 158; x <= 160; ++x) EXPECT_EQ(get_pixel(x, y), 8);
        EXPECT_EQ(get_pixel(83, y), 7);
        EXPECT_EQ(get_pixel(157, y), 7);
    }
}

TEST_F(PanelsTest, ButtonOfKindThreeCoversExactlyItsFace) {
    ui_test::paint_noise();
    draw_button(288, 168, 3);
    for (int y = 160; y <= 195; ++y)
        for (int x = 280; x <= 350; ++x) {
            bool face = x >= 288 && x <= 342 && y >= 168 && y <= 186;
            if (!face) {
                ASSERT_EQ(get_pixel(x, y), (x * 7 + y * 3) % 16) << x << "," << y;
                continue;
            }
            int c = get_pixel(x, y);
            ASSERT_TRUE(c == 7 || c == 15 || c == 8) << x << "," << y;
        }
    EXPECT_EQ(get_pixel(288, 186), 15);
    EXPECT_EQ(get_pixel(289, 186), 8);
    EXPECT_EQ(get_pixel(300, 177), 7);
}

TEST_F(PanelsTest, ButtonKindsHaveTheirSizes) {
    const int w[5] = {20, 44, 70, 54, 36}, h[5] = {16, 16, 22, 18, 16};
    for (int kind = 0; kind < 5; ++kind) {
        graphics_reset();
        draw_button(100, 100, kind);
        EXPECT_NE(get_pixel(100 + w[kind], 100 + h[kind]), 0) << kind;
        EXPECT_EQ(get_pixel(101 + w[kind], 100 + h[kind]), 0) << kind;
        EXPECT_EQ(get_pixel(100 + w[kind], 101 + h[kind]), 0) << kind;
    }
}

TEST_F(PanelsTest, PanelFrameTitleBarClientAreaAndTitleBox) {
    for (int frame : {1, 4, 0}) {
        set_fill_style(HATCH_FILL, 8);
        bar(0, 0, 636, 348);
        draw_panel(30, 30, 610, 320, frame, 7);
        // Frame colour between the two outlines: title bar rows 31 to 45,
        // side borders, bottom border.
        for (int y = 31; y <= 45; ++y) EXPECT_EQ(get_pixel(100, y), frame) << "frame " << frame << " y " << y;
        for (int x : {31, 32, 608, 609}) EXPECT_EQ(get_pixel(x, 200), frame) << x;
        EXPECT_EQ(get_pixel(300, 319), frame);
        // The two black outlines.
        EXPECT_EQ(get_pixel(30, 200), 0);
        EXPECT_EQ(get_pixel(610, 200), 0);
        EXPECT_EQ(get_pixel(300, 30), 0);
        EXPECT_EQ(get_pixel(300, 46), 0);
        EXPECT_EQ(get_pixel(33, 200), 0);
        EXPECT_EQ(get_pixel(607, 200), 0);
        EXPECT_EQ(get_pixel(300, 318), 0);
        // Client area corners and the desktop just outside.
        EXPECT_EQ(get_pixel(34, 47), 7);
        EXPECT_EQ(get_pixel(606, 317), 7);
        EXPECT_EQ(get_pixel(29, 101), 0);  // hatch: set only where x or y is a multiple of 4
        EXPECT_EQ(get_pixel(29, 100), 8);
        // The title box stays grey with a black outline and arrow.
        EXPECT_EQ(get_pixel(592, 33), 0);
        EXPECT_EQ(get_pixel(607, 43), 0);
        EXPECT_EQ(get_pixel(594, 35), 7);
        EXPECT_EQ(get_pixel(605, 41), 7);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                if (FONT_8X8[25][row] & (0x80 >> col)) {
                    EXPECT_EQ(get_pixel(597 + col, 35 + row), 0);
                }
        EXPECT_EQ(get_pixel(600, 36), 0);  // the arrow's stem
    }
}

TEST_F(PanelsTest, ClearPanelWipesTheClientAreaBelowItsTopRows) {
    draw_panel(30, 30, 610, 320, 1, 7);
    set_fill_style(SOLID_FILL, 4);
    bar(34, 47, 606, 317);
    clear_panel();
    EXPECT_EQ(get_pixel(34, 49), 4);
    EXPECT_EQ(get_pixel(34, 50), 7);
    EXPECT_EQ(get_pixel(606, 317), 7);
    EXPECT_EQ(get_pixel(607, 200), 0);
    EXPECT_EQ(get_pixel(300, 318), 0);
}

TEST_F(PanelsTest, PanelTurnsThePointerOffAndBevelLeavesItAlone) {
    mouse_pointer(1);
    draw_bevel(10, 10, 50, 50, BEVEL_RAISED);
    draw_button(100, 100, 2);
    EXPECT_EQ(mouse.pointer_visible, 1);
    draw_panel(30, 30, 610, 320, 1, 7);
    EXPECT_EQ(mouse.pointer_visible, 0);
    EXPECT_FALSE(mouse_driver_pointer_shown());
}

}  // namespace
