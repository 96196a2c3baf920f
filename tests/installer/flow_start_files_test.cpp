// QM.BAT, QUILLMAR.DAT and CONFIG.QM in the target: which existing files are
// kept, where a data file is copied from, and the record's bytes for a new
// file, one of version "30" and one of another version.
#include "config_record.h"
#include "dos/dos_drives.h"
#include "dos/dos_search.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"
#include "flow_test_util.h"
#include "installer_state.h"
#include "start_files.h"
#include "ui/graphics.h"

#include <gtest/gtest.h>
#include <string>

namespace {


// Checks the functions that put the three start files into the target folder, calling them
// directly against a temporary tree mapped as drive C. The installer state is cleared before the
// default colours are set, because clearing it afterwards would wipe them and the record tests
// expect them in the output. The current directory is C:\START, apart from the target C:\QM, so a
// file found there can be told from one already installed.
struct StartFiles : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/QM");
        tree.dir("c/START");
        tree.dir("c/DOS");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        ASSERT_EQ(dos_start_in("C:\\START"), 0);
        installer = InstallerState{};
        set_default_colours();
        std::snprintf(installer.target_path, sizeof installer.target_path, "C:\\QM");
    }
    void TearDown() override { dos_reset(); }
};

TEST_F(StartFiles, QmBatIsKeptWhenItsFourthLineStartsTheMenu)
{
    // The 300 characters fill one read of 254 and leave 46 for a second, so the QUILLMAR line
    // behind them comes with the third read, inside the limit of four.
    const std::string long_line(300, 'X');
    struct Case {
        std::string old_text;  // "-": no file
        bool kept;
    } cases[] = {
        {"-", false},
        {"", false},
        {QM_BAT, true},
        {"@ECHO OFF\r\nREM\r\nCLS\r\nquillmar.exe /m\r\nREM more\r\n", true},
        {"ECHO OFF\r\nCLS\r\n:START\r\nQM\r\n", false},
        {"A\r\nB\r\nC\r\n", false},
        {"A\r\nB\r\nQuillmar\r\n", true},     // fewer lines: the last one read counts
        {"A\r\nB\r\nC\r\nD\r\nQUILLMAR\r\n", false},
        {"A\r\nB\r\nC\r\nQUILLMA", false},
        {long_line + "\r\nQUILLMAR\r\n", true},  // a read takes 254 characters: three reads here
    };
    for (const Case& c : cases) {
        // The cases share one tree, so the file left by the case before has to be removed here; an
        // empty old text instead makes an existing file of no bytes.
        if (c.old_text == "-") {
            std::remove(tree.path("c/QM/QM.BAT").c_str());
        } else {
            tree.write("c/QM/QM.BAT", c.old_text);
        }
        EXPECT_EQ(write_qm_bat(), 0);
        EXPECT_EQ(tree.read("c/QM/QM.BAT"), c.kept ? c.old_text : QM_BAT) << c.old_text;
    }
}

TEST_F(StartFiles, DataFileIsKeptCopiedOrMade)
{
    dos_set_path("C:\\NONE;C:\\DOS");
    EXPECT_EQ(write_data_file(), 0);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT").size(), 1404u);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT").find_first_not_of("\r\n"), std::string::npos);

    tree.write("c/QM/QUILLMAR.DAT", "mine");
    EXPECT_EQ(write_data_file(), 0);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT"), "mine");

    std::remove(tree.path("c/QM/QUILLMAR.DAT").c_str());
    tree.write("c/DOS/QUILLMAR.DAT", "from the PATH");
    set_host_mtime(tree.path("c/DOS/QUILLMAR.DAT"), 800000000, 0);
    EXPECT_EQ(write_data_file(), 0);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT"), "from the PATH");
    long long seconds = 0;
    long nanos = 0;
    ASSERT_TRUE(host_mtime(tree.path("c/QM/QUILLMAR.DAT"), &seconds, &nanos));
    EXPECT_EQ(seconds, 800000000);

    std::remove(tree.path("c/QM/QUILLMAR.DAT").c_str());
    // The file on the PATH is still there, so this result also shows that the current directory
    // comes first.
    tree.write("c/START/QUILLMAR.DAT", "from the current directory");
    EXPECT_EQ(write_data_file(), 0);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT"), "from the current directory");

    // A copy the disk cannot take is not looked at: no file, nothing shown,
    // and the step goes on.
    std::remove(tree.path("c/QM/QUILLMAR.DAT").c_str());
    dos_set_free_space(2, 10);
    uint32_t drawn = screen.changes;
    EXPECT_EQ(write_data_file(), 0);
    EXPECT_FALSE(tree.exists("c/QM/QUILLMAR.DAT"));
    EXPECT_EQ(screen.changes, drawn);
}

TEST_F(StartFiles, RecordOfVersion30IsWrittenBackAsRead)
{
    std::string short_record = "30" + std::string(98, '\x11');
    tree.write("c/QM/CONFIG.QM", short_record);
    EXPECT_EQ(write_config_file(), 0);
    std::string written = tree.read("c/QM/CONFIG.QM");
    ASSERT_EQ(written.size(), 1216u);
    EXPECT_EQ(written.substr(0, 100), short_record);
    // 1216 - 100 = 1116 bytes follow the short record; the colours at offset 1184 of the record
    // are at 1084 here.
    std::string behind(1116, '\0');  // what config held: zeros and the default colours
    const char colours[15] = {1, 7, 0, 1, 15, 4, 7, 0, 1, 15, 1, 4, 4, 15, 8};
    behind.replace(1184 - 100, 15, colours, 15);
    EXPECT_EQ(written.substr(100), behind);

    // 1302 bytes, 86 more than a record holds: the surplus is dropped, not carried into the new
    // file.
    std::string long_record = "30" + std::string(1300, '\x22');
    tree.write("c/QM/CONFIG.QM", long_record);
    EXPECT_EQ(write_config_file(), 0);
    EXPECT_EQ(tree.read("c/QM/CONFIG.QM"), long_record.substr(0, 1216));
    EXPECT_EQ(installer.config.colours[COLOUR_BOX_BAND], 0x22);  // later boxes take its colours
}

TEST_F(StartFiles, RecordOfAnotherVersionGetsTheDefaultsOnly)
{
    // The 0xAA filler shows up each byte the defaults leave alone, for example 8 to 37 behind the
    // folder name.
    std::string old_record(1216, '\xAA');
    old_record.replace(0, 2, "29");
    tree.write("c/QM/CONFIG.QM", old_record);
    EXPECT_EQ(write_config_file(), 0);
    std::string r = tree.read("c/QM/CONFIG.QM");
    ASSERT_EQ(r.size(), 1216u);
    std::string expected = old_record;
    // Replaces the text and its closing zero and nothing after them: "C:\QM" at 2 changes bytes 2
    // to 7.
    auto text = [&](size_t at, const std::string& t) { expected.replace(at, t.size() + 1, t + '\0'); };
    // With this version in place, another run would take the record as read instead of setting
    // defaults again.
    expected.replace(0, 2, "30");
    text(2, "C:\\QM");
    text(38, "QUILLMAR.DAT");
    expected[51] = 0;
    expected[52] = '~';
    expected[53] = '`';
    expected[54] = 0;
    text(94, "Press any key...");
    expected[134] = 0;
    expected[135] = 0;
    expected[136] = 1;
    text(137, "ZOBIX");
    text(150, "QME");
    // Only the first byte of each entry becomes zero. Ten steps of 40 from 163 end at 563, and
    // nine of 69 from there end at 1184, where the colours begin.
    for (int i = 0; i < 10; ++i) expected[163 + 40 * i] = 0;
    for (int i = 0; i < 9; ++i) expected[563 + 69 * i] = 0;
    const char colours[15] = {1, 7, 0, 1, 15, 4, 7, 0, 1, 15, 1, 4, 4, 15, 8};
    expected.replace(1184, 15, colours, 15);
    expected[1199] = 0x58;
    expected[1200] = 0x02;
    expected[1211] = 0;
    expected.replace(1212, 4, std::string(4, '\0'));
    EXPECT_EQ(r, expected);
}

}  // namespace
