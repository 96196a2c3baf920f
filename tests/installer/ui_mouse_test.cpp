// Mouse services over the emulated driver: detection through the interrupt
// vector, the button code table, rectangle edges, the pointer's show and hide
// discipline, the speed clamp, and quick clicks that must not be lost.
#include <gtest/gtest.h>

#include "ui/key_queue.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/mouse_driver.h"
#include "ui_test_support.h"

namespace {

class MouseTest : public ui_test::Headless {
protected:
    void SetUp() override { ui_test::start_headless(""); }
};

TEST_F(MouseTest, NoDriverMeansNoCallAtAllAndEveryTestAnswersZero) {
    mouse_driver_install(false, 2);
    EXPECT_EQ(mouse_vector(), 0u);
    EXPECT_EQ(mouse_init(), 0);
    mouse_pointer(1);
    mouse_move_to(5, 5);
    mouse_driver_button(0, true);
    EXPECT_EQ(mouse_pressed_in(0, 0, 639, 349, MOUSE_LEFT), 0);
    mouse_wait_release(MOUSE_LEFT);  // returns at once
    mouse_set_speed(10, 10, 10);
    mouse_confine(0, 0, 10, 10);
    int total = 0;
    for (int c : mouse_driver.calls) total += c;
    EXPECT_EQ(total, 0);
}

TEST_F(MouseTest, DriverThatFindsNoMouseLeavesTheInstallerWithout) {
    mouse_driver_install(true, 0);
    EXPECT_EQ(mouse_init(), 0);
    EXPECT_EQ(mouse_driver.calls[0x00], 1);
    mouse_pointer(1);
    EXPECT_EQ(mouse_driver.calls[0x01], 0);
}

TEST_F(MouseTest, InitResetsTheDriverAndReportsItsButtons) {
    mouse_driver_install(true, 3);
    EXPECT_EQ(mouse_init(), 3);
    EXPECT_FALSE(mouse_driver_pointer_shown());  // the reset hides it
}

TEST_F(MouseTest, ButtonCodesCountOnlyTheExactState) {
    struct Case {
        int state, code, held;
    };
    const Case cases[] = {
        {1, 1, 1}, {3, 1, 0}, {5, 1, 0}, {0, 1, 0},  // left alone only
        {2, 2, 1}, {3, 2, 0},                        // right alone only
        {4, 3, 1}, {3, 3, 1}, {4, 4, 1}, {3, 4, 1},  // middle, or left and right together
        {7, 3, 0}, {1, 3, 0},
    };
    for (const Case& c : cases) {
        mouse_driver.held = c.state;
        mouse_driver.unseen = 0;
        mouse_driver_move(100, 100);
        EXPECT_EQ(mouse_pressed_in(100, 100, 100, 100, c.code), c.held) << "state " << c.state << " code " << c.code;
    }
}

TEST_F(MouseTest, RectangleEdgesAreInside) {
    mouse_driver.held = 1;
    struct Case {
        int x, y, inside;
    };
    const Case cases[] = {{205, 230, 1}, {275, 230, 1}, {240, 220, 1}, {240, 242, 1},
                          {204, 230, 0}, {276, 230, 0}, {240, 219, 0}, {240, 243, 0}};
    for (const Case& c : cases) {
        mouse_driver_move(c.x, c.y);
        EXPECT_EQ(mouse_pressed_in(205, 220, 275, 242, MOUSE_LEFT), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(MouseTest, PointerOffTwiceHidesOnceAndOnTwiceShowsTwice) {
    mouse_pointer(0);
    EXPECT_EQ(mouse_driver.calls[0x02], 0);  // never turned on: nothing to hide
    mouse_pointer(1);
    mouse_pointer(0);
    mouse_pointer(0);
    EXPECT_EQ(mouse_driver.calls[0x02], 1);
    mouse_pointer(1);
    mouse_pointer(1);
    EXPECT_EQ(mouse_driver.calls[0x01], 3);
    EXPECT_TRUE(mouse_driver_pointer_shown());
}

// The driver counts hides: the pointer shows again only after as many shows.
TEST_F(MouseTest, DriverHideCounterNeedsAShowForEveryHide) {
    MouseRegs r{0x01, 0, 0, 0};
    int33(r);
    EXPECT_TRUE(mouse_driver_pointer_shown());
    r = {0x02, 0, 0, 0};
    int33(r);
    int33(r);
    r = {0x01, 0, 0, 0};
    int33(r);
    EXPECT_FALSE(mouse_driver_pointer_shown());
    int33(r);
    int33(r);  // a show beyond 0 does not bank a later hide
    EXPECT_TRUE(mouse_driver_pointer_shown());
    r = {0x02, 0, 0, 0};
    int33(r);
    EXPECT_FALSE(mouse_driver_pointer_shown());
}

TEST_F(MouseTest, SpeedIsLimitedToOneHundredAndThresholdPassesUnchanged) {
    mouse_set_speed(150, 30, 64);
    int h, v, t;
    mouse_read_speed(&h, &v, &t);
    EXPECT_EQ(h, 100);
    EXPECT_EQ(v, 30);
    EXPECT_EQ(t, 64);
}

TEST_F(MouseTest, ConfineAndMoveKeepThePointerInsideTheRanges) {
    mouse_confine(100, 50, 10, 80);  // a reversed horizontal pair is swapped
    mouse_move_to(0, 200);
    int x, y;
    mouse_position(&x, &y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 80);
    EXPECT_EQ(mouse_driver.calls[0x07], 1);
    EXPECT_EQ(mouse_driver.calls[0x08], 1);
}

// A press and its release that both come between two passes still count as
// held in the pass after them, for every rectangle it tests, and are gone after.
TEST_F(MouseTest, QuickClickCountsForTheWholeNextPass) {
    mouse_driver_move(240, 230);
    mouse_driver_button(0, true);
    mouse_driver_button(0, false);
    EXPECT_EQ(mouse_pressed_in(365, 220, 435, 242, MOUSE_LEFT), 0);
    EXPECT_EQ(mouse_pressed_in(205, 220, 275, 242, MOUSE_LEFT), 1);
    key_waiting();  // the end of the pass
    EXPECT_EQ(mouse_pressed_in(205, 220, 275, 242, MOUSE_LEFT), 0);
}

// A release wait drops a quick click that a loop has already acted on, so the
// next loop does not take it again; one that no loop has looked at yet (it came
// with the key that was just read) is kept for the next pass.
TEST_F(MouseTest, ReleaseWaitDropsOnlyClicksAlreadyReported) {
    for (bool reported : {true, false}) {
        mouse_driver_move(240, 230);
        mouse_driver_button(0, true);
        mouse_driver_button(0, false);
        if (reported) {
            EXPECT_EQ(mouse_pressed_in(205, 220, 275, 242, MOUSE_LEFT), 1);
        }
        mouse_wait_release(MOUSE_LEFT);
        EXPECT_EQ(mouse_pressed_in(205, 220, 275, 242, MOUSE_LEFT), reported ? 0 : 1) << reported;
        mouse_driver_end_pass();
    }
}

TEST_F(MouseTest, ReleaseWaitTakesScriptedInputUntilTheButtonIsUp) {
    std::string error;
    ASSERT_EQ(script_parse("key A\nmove 10 20\nrelease\nclick 30 30\n", script, error), 0);
    mouse_driver_button(0, true);
    mouse_wait_release(MOUSE_LEFT);
    EXPECT_EQ(mouse_driver.held, 0);
    EXPECT_EQ(mouse_driver.x, 10);
    EXPECT_EQ(script.next, 3u);  // the click is left for the loop that follows
    EXPECT_EQ(keyboard_pending(), 1);
}

TEST_F(MouseTest, ReleaseWaitGivesUpWhenTheInputEnds) {
    mouse_driver_button(0, true);  // held, and the script is empty
    mouse_wait_release(MOUSE_LEFT);
    EXPECT_TRUE(host_input_ended());
}

}  // namespace
