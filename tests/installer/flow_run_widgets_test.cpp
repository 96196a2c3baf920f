// The run's message boxes and text fields take their colours from the
// in-memory configuration record at each call, so a record read from disk
// recolours every later one, and a box over the copy buffer gives the screen
// back unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "installer_state.h"
#include "run_widgets.h"
#include "ui/font.h"
#include "ui_test_support.h"

namespace {

using ui_test::read_shot;
using ui_test::shot_pixel;
using ui_test::temp_path;

class RunWidgetsTest : public ui_test::Headless {};

void set_box_colours(int band, int fill, int text, int label)
{
    installer.config.colours[COLOUR_BOX_BAND] = static_cast<uint8_t>(band);
    installer.config.colours[COLOUR_BOX_FILL] = static_cast<uint8_t>(fill);
    installer.config.colours[COLOUR_BOX_TEXT] = static_cast<uint8_t>(text);
    installer.config.colours[COLOUR_BOX_LABEL] = static_cast<uint8_t>(label);
}

TEST_F(RunWidgetsTest, EachBoxTakesTheRecordsColoursAsTheyAreWhenItOpens)
{
    struct Case {
        int band, fill, text, label;
    };
    const Case cases[] = {{4, 7, 0, 4}, {2, 3, 14, 13}, {5, 9, 15, 1}};
    std::string script;
    for (size_t i = 0; i < std::size(cases); ++i)
        script += "screenshot " + temp_path("run_box" + std::to_string(i) + ".png") + "\nkey ENTER\n";
    ui_test::start_headless(script);
    ui_test::paint_noise();
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    memcpy(before, screen.pixels, sizeof before);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        set_box_colours(c.band, c.fill, c.text, c.label);
        run_message_box("Unable to create Target.");  // 24 characters: from x = 221
        EXPECT_EQ(memcmp(before, screen.pixels, sizeof before), 0) << i;
        std::vector<int> shot = read_shot(temp_path("run_box" + std::to_string(i) + ".png"));
        ASSERT_FALSE(shot.empty()) << i;
        EXPECT_EQ(shot_pixel(shot, 191, 160), c.band) << i;
        EXPECT_EQ(shot_pixel(shot, 300, 199), c.band) << i;
        EXPECT_EQ(shot_pixel(shot, 194, 133), c.fill) << i;
        for (int row = 0; row < 8; ++row)
            for (int col = 0; col < 8; ++col) {
                bool on = FONT_8X8['U'][row] & (0x80 >> col);
                ASSERT_EQ(shot_pixel(shot, 221 + col, 147 + row), on ? c.text : c.fill) << i;
                on = FONT_8X8['O'][row] & (0x80 >> col);
                ASSERT_EQ(shot_pixel(shot, 308 + col, 174 + row), on ? c.label : 7) << i;
            }
    }
    EXPECT_FALSE(host_input_ended());
}

// The field's text and background are the caller's; its cursor is the record's.
TEST_F(RunWidgetsTest, TheFieldsCursorTakesTheRecordsColour)
{
    std::string path = temp_path("run_field.png");
    ui_test::start_headless("key INS\nscreenshot " + path + "\nkey ESC");
    installer.config.colours[COLOUR_FIELD_CURSOR] = 14;
    char buffer[31] = "C:\\QM";
    edit_field(30, 322, 160, field_colours(15, 2), FIELD_UPPER_CASE, buffer);
    std::vector<int> shot = read_shot(path);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(shot_pixel(shot, 322, 160), 14);  // the insert cursor over cell 0
    EXPECT_EQ(shot_pixel(shot, 329, 167), 14);
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col) {
            bool on = FONT_8X8[':'][row] & (0x80 >> col);
            ASSERT_EQ(shot_pixel(shot, 330 + col, 160 + row), on ? 15 : 2);
        }
}

}  // namespace
