// DOS names: the 8.3 cut, the names DOS refuses, and the UTF-8 host form of
// code page 437 names, both ways.
#include "dos/dos_names.h"

#include <gtest/gtest.h>

namespace {

TEST(DosNames, CutAndUpperCasedAsDosDoes)
{
    struct Case {
        const char* raw;
        const char* dos;  // nullptr: refused
    } cases[] = {
        {"LONGDIRECTORYNAME", "LONGDIRE"},
        {"longfilename.text", "LONGFILE.TEX"},
        {"qm.bat", "QM.BAT"},
        {"QM.", "QM"},
        {"~~~QM~~~.TMP", "~~~QM~~~.TMP"},
        {"A!#$%&'()-@^_`{}~", "A!#$%&'("},
        {"Q\x84\xE1", "Q\x84\xE1"},  // accented letters keep their case
        {"QM.DIR.X", nullptr},
        {"Q M", nullptr},
        {"QM ", nullptr},
        {".QM", nullptr},
        {"", nullptr},
        {"Q\tM", nullptr},
        {"CON", nullptr},  // DOS's devices, with any extension and in any case
        {"nul.txt", nullptr},
        {"Aux.", nullptr},
        {"PRN.BAT", nullptr},
        {"COM1", nullptr},
        {"com4.x", nullptr},
        {"LPT3", nullptr},
        {"CLOCK$.A", nullptr},
        {"COM5", "COM5"},  // names that only begin or end like one are names
        {"LPT4", "LPT4"},
        {"CONFIG.QM", "CONFIG.QM"},
        {"NULL", "NULL"},
        {"XCON", "XCON"},
        {"CLOCK", "CLOCK"},
        {"TXT.CON", "TXT.CON"},
    };
    for (const Case& c : cases) {
        std::string out = "unchanged";
        EXPECT_EQ(dos_name(c.raw, &out), c.dos != nullptr) << c.raw;
        if (c.dos) {
            EXPECT_EQ(out, c.dos) << c.raw;
        }
    }
    for (char odd : std::string("\"*+,/:;<=>?[\\]|")) {
        std::string out;
        EXPECT_FALSE(dos_name(std::string("Q") + odd + "M", &out)) << odd;
    }
}

TEST(DosNames, HostFormIsUtf8OfCodePage437)
{
    EXPECT_EQ(dos_to_host_text("Q\x8E\xE1"), "Q\u00C4\u00DF");
    EXPECT_EQ(dos_to_host_text("\xB0\x7F\xFF"), "\u2591\u2302\u00A0");
    std::string all;
    for (int c = 32; c < 256; ++c) all += static_cast<char>(c);
    std::string back;
    ASSERT_TRUE(dos_from_host_text(dos_to_host_text(all), &back));
    EXPECT_EQ(back, all);
    for (const char* bad : {"Q\xC3", "Q\xC3\x28", "\xC0\x80", "\u20AC"}) {  // cut, broken, overlong, not in 437
        EXPECT_FALSE(dos_from_host_text(bad, &back)) << bad;
    }
}

TEST(DosNames, OnlyAsciiLettersMatchWithoutCase)
{
    EXPECT_TRUE(dos_host_name_matches("qm.bat", "QM.BAT"));
    EXPECT_TRUE(dos_host_name_matches("Q\u00C4", "Q\u00C4"));
    EXPECT_FALSE(dos_host_name_matches("Q\u00E4", "Q\u00C4"));
    EXPECT_FALSE(dos_host_name_matches("QM.BA", "QM.BAT"));
}

}  // namespace
