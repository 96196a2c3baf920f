/*
 * Checks that the top-left screen cell holds a space, not a zero byte.
 */
#include <gtest/gtest.h>
#include "console/console.h"
TEST(Console, PowerOnScreenIsBlank) {
    console_reset_queue();
    EXPECT_EQ(console.cells[0][0].ch, ' ');
}
