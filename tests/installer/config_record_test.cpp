// The configuration record: its byte layout as the menu program reads it, the
// colour defaults, and the fill-in of defaults that must keep every byte it
// does not own.
#include <gtest/gtest.h>

#include <cstring>

#include "installer_state.h"

namespace {

const uint8_t* bytes() { return reinterpret_cast<const uint8_t*>(&installer.config); }

class ConfigRecordTest : public ::testing::Test {
protected:
    void SetUp() override { memset(&installer.config, 0, sizeof installer.config); }
};

TEST_F(ConfigRecordTest, DefaultColoursTouchOnlyTheColourTable) {
    memset(&installer.config, 0xAB, sizeof installer.config);
    set_default_colours();
    const uint8_t expected[15] = {1, 7, 0, 1, 15, 4, 7, 0, 1, 15, 1, 4, 4, 15, 8};
    for (int i = 0; i < CONFIG_RECORD_SIZE; ++i) {
        if (i >= 1184 && i < 1199)
            EXPECT_EQ(bytes()[i], expected[i - 1184]) << "offset " << i;
        else
            EXPECT_EQ(bytes()[i], 0xAB) << "offset " << i;
    }
}

TEST_F(ConfigRecordTest, NewRecordGetsEveryDefaultAtItsOffset) {
    set_config_defaults("C:\\QM");
    const uint8_t* b = bytes();
    EXPECT_EQ(b[0], 0x33);
    EXPECT_EQ(b[1], 0x30);
    EXPECT_EQ(memcmp(b + 2, "C:\\QM", 6), 0);  // text and its NUL
    EXPECT_EQ(memcmp(b + 38, "QUILLMAR.DAT", 13), 0);
    EXPECT_EQ(b[52], 0x7E);
    EXPECT_EQ(b[53], 0x60);
    EXPECT_EQ(memcmp(b + 94, "Press any key...", 17), 0);
    EXPECT_EQ(b[136], 1);
    EXPECT_EQ(memcmp(b + 137, "ZOBIX", 6), 0);
    EXPECT_EQ(memcmp(b + 150, "QME", 4), 0);
    EXPECT_EQ(b[1189], 4);
    EXPECT_EQ(b[1193], 15);
    EXPECT_EQ(b[1199], 0x58);
    EXPECT_EQ(b[1200], 0x02);
}

// A record of another version: the defaults go in, but the areas the installer
// does not own and the bytes behind each new text's terminator survive.
TEST_F(ConfigRecordTest, OtherVersionKeepsBytesTheInstallerDoesNotOwn) {
    memset(&installer.config, 'x', sizeof installer.config);
    set_config_defaults("D:\\TOOLS\\QM");
    const uint8_t* b = bytes();
    for (int i = 55; i <= 93; ++i) EXPECT_EQ(b[i], 'x') << "offset " << i;
    for (int i = 1201; i <= 1210; ++i) EXPECT_EQ(b[i], 'x') << "offset " << i;
    EXPECT_EQ(b[2 + 11], 0);       // NUL behind D:\TOOLS\QM
    EXPECT_EQ(b[2 + 12], 'x');     // the rest of home_dir kept
    EXPECT_EQ(b[150 + 3], 0);
    EXPECT_EQ(b[150 + 4], 'x');
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(b[163 + 40 * s], 0);
        EXPECT_EQ(b[163 + 40 * s + 1], 'x');
    }
    for (int s = 0; s < 9; ++s) {
        EXPECT_EQ(b[563 + 69 * s], 0);
        EXPECT_EQ(b[563 + 69 * s + 1], 'x');
    }
    EXPECT_EQ(b[1211], 0);
    for (int i = 1212; i < 1216; ++i) EXPECT_EQ(b[i], 0) << "offset " << i;
}

// A home directory longer than its field is cut so that its NUL stays inside
// the field instead of running into data_file.
TEST_F(ConfigRecordTest, LongHomeDirStaysInsideItsField) {
    const char* long_dir = "C:\\A234567890123456789012345678901234567890";
    set_config_defaults(long_dir);
    EXPECT_EQ(memcmp(installer.config.home_dir, long_dir, 35), 0);
    EXPECT_EQ(installer.config.home_dir[35], '\0');
    EXPECT_STREQ(installer.config.data_file, "QUILLMAR.DAT");
}

}  // namespace
