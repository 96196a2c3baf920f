// The text entry field, driven by scripted keys and mouse presses: its editing
// table, the fresh state, insert and overwrite, the fixed hot rectangles, the
// release wait, and the cursor's shapes and colour on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ui/edit_field.h"
#include "ui/font.h"
#include "ui/keyboard.h"
#include "ui_test_support.h"

namespace {

using ui_test::read_shot;
using ui_test::shot_pixel;
using ui_test::temp_path;

// The colours of the text, the background and the cursor, in that order.
const FieldColours WHITE_ON_BLUE = {15, 1, 15};

// The result is 0 when the field ends by Enter or the Ok rectangle, and -1 for Escape, the Esc
// rectangle or the end of the input. The text is what the buffer holds afterwards, edits included,
// in both cases.
struct FieldRun {
    int result;
    std::string text;
};

// Runs one field on a buffer that is both its default and its output. The buffer is first filled
// with 'x', so a missing terminator would show up as extra characters in the text.
FieldRun run_field(int width, const char* initial, int options = FIELD_UPPER_CASE, int x = 322, int y = 160) {
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    strcpy(buffer, initial);
    int result = edit_field(width, x, y, WHITE_ON_BLUE, options, buffer);
    return {result, buffer};
}

class EditFieldTest : public ui_test::Headless {};

// One row of the table: a field's width, default and options, the script that drives it, and what
// must come back. In options, 2 turns typed letters into upper case and 0 keeps them as typed.
struct EditCase {
    const char* name;
    int width;
    const char* initial;
    const char* script;
    int result;
    const char* text;
    int options;
};

// A field opens fresh: the first typed character blanks the default. Right, Home, End and Ins end
// that state, Left does not. Trailing spaces are cut from the result. After the last cell is typed
// the cursor stands past it, so ABCDE in 3 cells keeps ABC, and Backspace from there removes C.
// Inserting X at cell 1 of a full ABCD gives AXBC, and D is lost.
const EditCase EDIT_CASES[] = {
    {"first key blanks the default", 2, "C:", "key d\nkey ENTER", 0, "D", 2},
    {"enter at once keeps the default", 30, "AB  ", "key ENTER", 0, "AB", 2},
    {"a text of spaces comes back empty", 5, "   ", "key ENTER", 0, "", 2},
    {"escape keeps the edits", 30, "C:\\QM", "text X\nkey ESC", -1, "X", 2},
    {"overwrite drops beyond the last cell", 3, "", "text ABCDE\nkey ENTER", 0, "ABC", 2},
    {"backspace past the last cell", 3, "", "text ABC\nkey BACKSPACE\nkey ENTER", 0, "AB", 2},
    {"backspace in the middle", 4, "ABCD", "key END\nkey LEFT\nkey BACKSPACE\nkey ENTER", 0, "ACD", 2},
    {"backspace at cell 0 is ignored", 4, "ABC", "key HOME\nkey BACKSPACE\nkey ENTER", 0, "ABC", 2},
    {"insert pushes the last cell out", 4, "ABCD", "key RIGHT\nkey INS\ntext X\nkey ENTER", 0, "AXBC", 2},
    {"insert on the last cell overwrites", 3, "ABC", "key END\nkey INS\ntext X\nkey ENTER", 0, "ABX", 2},
    {"insert twice is overwrite again", 4, "ABCD", "key INS\nkey INS\ntext X\nkey ENTER", 0, "XBCD", 2},
    {"home then a character overwrites cell 0", 30, "C:\\QM", "key HOME\ntext D\nkey ENTER", 0, "D:\\QM", 2},
    {"end on a blank field is cell 0", 30, "", "key END\ntext X\nkey ENTER", 0, "X", 2},
    {"end after the last character", 30, "ABC", "key END\ntext X\nkey ENTER", 0, "ABCX", 2},
    {"end on a full field is the last cell", 4, "ABCD", "key END\ntext X\nkey ENTER", 0, "ABCX", 2},
    {"right stops at the last cell", 3, "ABC", "key RIGHT 5\ntext X\nkey ENTER", 0, "ABX", 2},
    {"left stops at cell 0", 3, "ABC", "key HOME\nkey LEFT\ntext X\nkey ENTER", 0, "XBC", 2},
    {"left leaves the field fresh", 3, "ABC", "key LEFT\ntext X\nkey ENTER", 0, "X", 2},
    {"right ends the fresh state", 3, "ABC", "key RIGHT\ntext X\nkey ENTER", 0, "AXC", 2},
    {"delete pulls the rest left", 4, "ABCD", "key HOME\nkey DEL\nkey ENTER", 0, "BCD", 2},
    {"delete past the text changes nothing", 3, "ABC", "text ABC\nkey DEL\nkey ENTER", 0, "ABC", 2},
    {"other extended keys and line feed are ignored", 3, "ABC", "key F1\nkey UP\ncode 10\nkey ENTER", 0, "ABC", 2},
    {"tab is a typed character", 3, "ABC", "key TAB\nkey ENTER", 0, "\t", 2},
    {"upper-case option", 30, "", "text a1:\\z\nkey ENTER", 0, "A1:\\Z", 2},
    {"without the option case is kept", 30, "", "text a1:\\z\nkey ENTER", 0, "a1:\\z", 0},
    {"a default longer than the field is cut", 5, "ABCDEFGH", "key ENTER", 0, "ABCDE", 2},
};

TEST_F(EditFieldTest, EditingTable) {
    for (const EditCase& c : EDIT_CASES) {
        ui_test::start_headless(c.script);
        FieldRun run = run_field(c.width, c.initial, c.options);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(run.text, c.text) << c.name;
        // Each script has to end the field by its own last key. Running out of input also ends a
        // field, so a result alone would not tell the two apart.
        EXPECT_FALSE(host_input_ended()) << c.name << ": the field waited for more input";
        graphics_close();
    }
}

// The hot rectangles sit at fixed places: for the field at (322, 160) they
// cover the lower rows of some of its cells.
TEST_F(EditFieldTest, MousePlacesTheCursorAndHotRectanglesEndTheField) {
    struct Case {
        const char* script;
        int result;
        std::string text;
    };
    // A cell is (x - 322) / 8: x = 333 is cell 1 and x = 560 is cell 29, so X lands after the 5
    // default characters and 24 spaces. At x = 570 the quotient is 31, beyond the 30 cells; the
    // click is ignored, the field stays fresh and X replaces the default. At x = 333, row 161
    // picks the cell while row 165 is already the Esc rectangle.
    const Case cases[] = {
        {"click 333 161\ntext X\nkey ENTER", 0, "CX\\QM"},  // cell 1, and fresh is off
        {"click 333 165", -1, "C:\\QM"},                    // the Esc rectangle
        {"click 420 166", 0, "C:\\QM"},                     // the Ok rectangle
        {"click 560 161\ntext X\nkey ENTER", 0, "C:\\QM" + std::string(24, ' ') + "X"},  // cell 29
        {"click 570 161\ntext X\nkey ENTER", 0, "X"},       // past the box: no cell
    };
    for (const Case& c : cases) {
        ui_test::start_headless(c.script);
        FieldRun run = run_field(30, "C:\\QM");
        EXPECT_EQ(run.result, c.result) << c.script;
        EXPECT_EQ(run.text, c.text) << c.script;
        EXPECT_EQ(mouse.pointer_visible, 1) << c.script;
        graphics_close();
    }
}

TEST_F(EditFieldTest, APressHeldWhenTheFieldOpensMustBeReleasedFirst) {
    ui_test::start_headless("release\ntext X\nkey ENTER");
    // The button goes down before the field opens, and the script's first step releases it. Had
    // the held press counted, the field would have ended at once with C:\QM; the X shows that it
    // went on and was still fresh.
    mouse_driver_move(420, 166);  // held on the Ok rectangle
    mouse_driver_button(0, true);
    FieldRun run = run_field(30, "C:\\QM");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.text, "X");
}

TEST_F(EditFieldTest, WithoutAMouseClicksDoNothing) {
    // The last argument starts the screen without a mouse. Otherwise the first click would end the
    // field by Ok, and the second would put Y into cell 1. The lone Y shows that the field stayed
    // open and fresh.
    ui_test::start_headless("click 420 166\nclick 333 161\ntext Y\nkey ENTER", false);
    FieldRun run = run_field(30, "C:\\QM");
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.text, "Y");
}

TEST_F(EditFieldTest, EndOfInputCancelsTheField) {
    // There is no Enter or Escape in the script: the field types AB, finds no more input and gives
    // up with -1, keeping what was typed.
    ui_test::start_headless("text AB");
    FieldRun run = run_field(30, "C:\\QM");
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.text, "AB");
    EXPECT_TRUE(host_input_ended());
}

// Screenshots taken while the field waits show the cursor drawn.
class FieldCursorTest : public ui_test::Headless {
protected:
    // Runs the keys, takes the screenshot while the field is still waiting, and ends the field
    // with Escape. The picture is read back only afterwards, when the script has run to its end.
    std::vector<int> shot_after(const std::string& keys, int width, const char* initial) {
        std::string path = temp_path("field_cursor.png");
        ui_test::start_headless(keys + "\nscreenshot " + path + "\nkey ESC");
        edit_field(width, 322, 160, WHITE_ON_BLUE, FIELD_UPPER_CASE, buffer_of(initial));
        return read_shot(path);
    }
    // The field writes into its text, so a literal has to be copied to writable memory first. The
    // next call overwrites the copy.
    char* buffer_of(const char* initial) {
        strcpy(buffer, initial);
        return buffer;
    }
    char buffer[64];
};

TEST_F(FieldCursorTest, OverwriteCursorIsABarOverTheTwoBottomRows) {
    std::vector<int> shot = shot_after("key HOME", 30, "C:\\QM");
    ASSERT_FALSE(shot.empty());
    for (int x = 322; x <= 329; ++x) {
        // Home puts the cursor on cell 0, x = 322 to 329. The cell's rows are 160 to 167, so the
        // bar covers 166 and 167.
        EXPECT_EQ(shot_pixel(shot, x, 166), 15);
        EXPECT_EQ(shot_pixel(shot, x, 167), 15);
    }
    for (int row = 0; row < 6; ++row)  // the character above the bar stays
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(shot_pixel(shot, 322 + col, 160 + row), (FONT_8X8['C'][row] & (0x80 >> col)) ? 15 : 1);
    // The box reaches one row below the cells, and the bar must not spill into it.
    EXPECT_EQ(shot_pixel(shot, 322, 168), 1);
}

TEST_F(FieldCursorTest, InsertCursorFillsTheCellInTheCursorColour) {
    std::string path = temp_path("field_insert.png");
    ui_test::start_headless("key INS\nscreenshot " + path + "\nkey ESC");
    // The cursor colour 14 differs from the text colour 15, so the filled cell cannot be mistaken
    // for text. shot_after has fixed colours, hence the script written out here.
    edit_field(30, 322, 160, {15, 1, 14}, FIELD_UPPER_CASE, buffer_of("C:\\QM"));
    std::vector<int> shot = read_shot(path);
    ASSERT_FALSE(shot.empty());
    for (int y = 160; y <= 167; ++y)
        for (int x = 322; x <= 329; ++x) EXPECT_EQ(shot_pixel(shot, x, y), 14) << x << "," << y;
    EXPECT_EQ(shot_pixel(shot, 322, 168), 1);
}

TEST_F(FieldCursorTest, CursorPastTheLastCellIsDrawnRightOfTheBox) {
    std::vector<int> shot = shot_after("text AB", 2, "C:");
    ASSERT_FALSE(shot.empty());
    // Two cells of 8 pixels end at x = 337; after AB the cursor stands at the position behind
    // them, 322 + 16 = 338 to 345.
    for (int x = 338; x <= 345; ++x) EXPECT_EQ(shot_pixel(shot, x, 167), 15) << x;
    EXPECT_EQ(shot_pixel(shot, 338, 165), 1);  // the box's right edge column
    EXPECT_EQ(shot_pixel(shot, 339, 165), 0);  // outside the box, above the bar
}

// When the field ends, every cell is back as drawn, with no trace of the cursor.
TEST_F(FieldCursorTest, EndingTheFieldLeavesNoCursorBehind) {
    // Left moves the cursor back from cell 2 to the B in cell 1, in its insert shape, so Enter
    // comes while a character is covered and has to be restored.
    ui_test::start_headless("text AB\nkey INS\nkey LEFT\nkey ENTER");
    set_fill_style(SOLID_FILL, 7);
    // A grey ground around the field makes anything left outside the box visible, which on black
    // could be missed.
    bar(300, 150, 600, 180);
    edit_field(5, 322, 160, WHITE_ON_BLUE, FIELD_UPPER_CASE, buffer_of(""));
    const char* cells = "AB   ";
    for (int y = 160; y <= 168; ++y)
        for (int x = 322; x <= 370; ++x) {
            int expected = 7;
            // The box of 5 cells covers x = 322 to 362: 40 pixels and the right edge column. The
            // scan goes on to 370, over the place a cursor past the last cell would take.
            if (x <= 362) {
                int i = (x - 322) / 8;
                // The tests on i and y come first because the edge column gives i = 5 and the
                // bottom row gives font row 8, both outside the characters; those pixels are plain
                // background.
                bool set = i < 5 && y < 168 && (FONT_8X8[static_cast<uint8_t>(cells[i])][y - 160] & (0x80 >> ((x - 322) % 8)));
                expected = set ? 15 : 1;
            }
            ASSERT_EQ(get_pixel(x, y), expected) << x << "," << y;
        }
}

}  // namespace
