// Message boxes: their frame in the colours given, the exact restoring of the
// screen under them, and how they are dismissed.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ui/font.h"
#include "ui/message_box.h"
#include "ui_test_support.h"

namespace {

using ui_test::read_shot;
using ui_test::shot_pixel;
using ui_test::temp_path;

const BoxColours DEFAULT_BOX = {4, 7, 0, 4};
uint8_t saved[BOX_IMAGE_SIZE];

void show(const char* text, const BoxColours& colours = DEFAULT_BOX) { message_box(text, colours, saved); }

class MessageBoxTest : public ui_test::Headless {};

TEST_F(MessageBoxTest, ClosingRestoresEveryPixelUnderTheBox) {
    ui_test::start_headless("key ENTER");
    ui_test::paint_noise();
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    memcpy(before, screen.pixels, sizeof before);
    show("Unable to create Target.");
    EXPECT_EQ(memcmp(before, screen.pixels, sizeof before), 0);
    EXPECT_FALSE(host_input_ended());
}

TEST_F(MessageBoxTest, FrameTextAndLabelTakeTheColoursGiven) {
    std::string path = temp_path("box_colours.png");
    for (const BoxColours& colours : {DEFAULT_BOX, BoxColours{2, 3, 14, 13}}) {
        ui_test::start_headless("screenshot " + path + "\nkey ENTER");
        int band = colours.band, fill = colours.fill, text = colours.text, label = colours.label;
        const char* message = "Unable to create QM.BAT file.";  // 29 characters
        show(message, colours);
        std::vector<int> shot = read_shot(path);
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot_pixel(shot, 190, 130), 0);
        EXPECT_EQ(shot_pixel(shot, 440, 200), 0);
        EXPECT_EQ(shot_pixel(shot, 191, 160), band);  // two pixels wide at the sides
        EXPECT_EQ(shot_pixel(shot, 192, 160), band);
        EXPECT_EQ(shot_pixel(shot, 438, 160), band);
        EXPECT_EQ(shot_pixel(shot, 439, 160), band);
        EXPECT_EQ(shot_pixel(shot, 300, 131), band);  // one pixel high at top and bottom
        EXPECT_EQ(shot_pixel(shot, 300, 199), band);
        EXPECT_EQ(shot_pixel(shot, 193, 160), 0);
        EXPECT_EQ(shot_pixel(shot, 300, 132), 0);
        EXPECT_EQ(shot_pixel(shot, 194, 133), fill);
        EXPECT_EQ(shot_pixel(shot, 436, 197), fill);
        // The text starts at 317 - 4 * 29 = 201; compare its first glyph.
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                ASSERT_EQ(shot_pixel(shot, 201 + col, 147 + row), (FONT_8X8['U'][row] & (0x80 >> col)) ? text : fill);
        // The button face (kind 3) and its label "Ok" at (308, 174).
        EXPECT_EQ(shot_pixel(shot, 288, 168), 15);
        EXPECT_EQ(shot_pixel(shot, 342, 186), 8);
        EXPECT_EQ(shot_pixel(shot, 287, 168), fill);
        EXPECT_EQ(shot_pixel(shot, 343, 186), fill);
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col)
                ASSERT_EQ(shot_pixel(shot, 308 + col, 174 + row), (FONT_8X8['O'][row] & (0x80 >> col)) ? label : 7);
        graphics_close();
    }
}

TEST_F(MessageBoxTest, OnlyEnterEscapeOrTheButtonCloseIt) {
    struct Case {
        const char* script;
        bool closes;
    };
    const Case cases[] = {
        {"key ENTER", true},
        {"key ESC", true},
        {"click 300 175", true},
        {"click 288 168", true},              // the face's corner
        {"key A\nkey UP\nkey SPACE", false},  // the box is still waiting when the script ends
        {"code 0 27\nkey A", true},           // an extended key is two codes, read one a round:
        {"code 0 13\nkey A", true},           // a scan code 27 or 13 ends the box
        {"click 287 175\nclick 300 187", false},
        {"click 300 175 right", false},
    };
    for (const Case& c : cases) {
        ui_test::start_headless(c.script);
        show("Target must be a hard drive.");
        EXPECT_EQ(host_input_ended(), !c.closes) << c.script;
        graphics_close();
    }
}

TEST_F(MessageBoxTest, APressHeldWhenTheBoxOpensDoesNotCloseIt) {
    ui_test::start_headless("wait 500\nrelease\nkey X");
    mouse_driver_move(300, 175);
    mouse_driver_button(0, true);
    show("Unable to create CONFIG.QM");
    EXPECT_TRUE(host_input_ended());  // only the release and the X came: still open
    EXPECT_EQ(script.next, script.commands.size());
}

TEST_F(MessageBoxTest, PointerIsOnAfterTheBoxEvenIfItWasOffBefore) {
    ui_test::start_headless("key ENTER");
    mouse_pointer(0);
    show("Unable to create QUILLMAR.DAT");
    EXPECT_EQ(mouse.pointer_visible, 1);
    EXPECT_TRUE(mouse_driver_pointer_shown());
    int x, y;
    mouse_position(&x, &y);  // moved over the button
    EXPECT_EQ(x, 316);
    EXPECT_EQ(y, 182);
}

// A box's button faces stand at fixed places by their number, none for any
// other number, and closing the box brings back every pixel under it.
TEST_F(MessageBoxTest, BoxesDrawTheirButtonsByTheirNumber) {
    struct Case {
        int buttons;
        std::vector<int> lefts;
    };
    const Case cases[] = {{1, {288}}, {2, {247, 328}}, {3, {218, 288, 358}}, {0, {}}, {4, {}}};
    for (const Case& c : cases) {
        ui_test::start_headless("");
        ui_test::paint_noise();
        static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
        memcpy(before, screen.pixels, sizeof before);
        open_box(c.buttons, DEFAULT_BOX, saved);
        std::vector<int> lefts;  // where a face's light top edge starts on the buttons' top row
        for (int x = 194; x <= 436; ++x) {
            if (get_pixel(x, 168) == 15 && get_pixel(x - 1, 168) != 15) lefts.push_back(x);
        }
        EXPECT_EQ(lefts, c.lefts) << c.buttons;
        close_box(saved);
        EXPECT_EQ(memcmp(before, screen.pixels, sizeof before), 0) << c.buttons;
        graphics_close();
    }
}

// A text longer than the box would be drawn beyond the saved area and stay on
// the screen after the box closed; it is cut to what fits instead.
TEST_F(MessageBoxTest, ATooLongTextIsCutToTheBox) {
    ui_test::start_headless("key ENTER");
    ui_test::paint_noise();
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    memcpy(before, screen.pixels, sizeof before);
    show("Unable to copy [A_VERY_LONG_FILE_NAME_THAT_DOES_NOT_FIT.EXE]");
    EXPECT_EQ(memcmp(before, screen.pixels, sizeof before), 0);
}

}  // namespace
