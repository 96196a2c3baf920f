// Whole installations, headless from scripts, in temporary drive trees: the
// files written (bytes, dates, presence), the screens where they carry the
// outcome, standard output, the exit code and the directory left behind.
#include "flow_test_util.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The index in this table is the row of the copy. It also picks the expected bytes through
// distribution_bytes(row) and the expected date, DISTRIBUTION_STAMP plus the row. Tests further
// down rely on QME.EXE being row 3 and ORDERFRM.DOD row 8, so a change of order breaks them.
const char* const NAMES[9] = {"QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
                              "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD"};

// Install with the default source and target, then answer the AUTOEXEC.BAT
// question with the rest of the script.
const std::string INSTALL = "key I\nkey ENTER\n";
// Y opens the boot drive field, which already holds C:, and ENTER accepts it as it stands.
const std::string YES_ON_C = "key Y\nkey ENTER\n";
// N brings up the notice that lists the changes to make by hand, and ENTER leaves it. Without the
// second key the script would run out there and the run would end with code 2.
const std::string NO = "key N\nkey ENTER\n";

// Gives 2 * n bytes. The new QUILLMAR.DAT is expected to hold 702 such empty lines, which makes
// 1404 bytes.
std::string crlf_lines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// A new record for the target C:\QM, built byte by byte from its layout.
std::string new_config(const std::string& home)
{
    // The record starts as 1216 zero bytes, so each text written into it is followed by a zero and
    // the untouched bytes stay zero. Each replace below takes out exactly as many bytes as it puts
    // in. A count that differed from the text's length would shift the offsets after it and change
    // the size.
    std::string r(1216, '\0');
    r.replace(0, 2, "30");
    r.replace(2, home.size(), home);
    r.replace(38, 12, "QUILLMAR.DAT");
    r[52] = '~';
    r[53] = '`';
    r.replace(94, 16, "Press any key...");
    r[136] = 1;
    r.replace(137, 5, "ZOBIX");
    r.replace(150, 3, "QME");
    // The array holds zero bytes and has no terminator, so its length of 15 is passed along with
    // it. Read as a C string it would end before the third colour. Offsets 1184 to 1198 are
    // filled, and the next two bytes follow directly.
    const char colours[15] = {1, 7, 0, 1, 15, 4, 7, 0, 1, 15, 1, 4, 4, 15, 8};
    r.replace(1184, 15, colours, 15);
    r[1199] = 0x58;
    r[1200] = 0x02;
    return r;
}

// Each test gets its own tree with an empty c and d and the nine distribution files in a. A test
// changes start or extra before it calls run(). Both keep their value for later runs in the same
// test, so loops set them again where cases differ.
struct FlowRun : ::testing::Test {
    TempTree tree;
    // The DOS directory passed as --cd. Unless another one is typed, it is also the source of the
    // copy, and it stays the directory left behind when a run is cancelled or its copy fails.
    std::string start = "A:\\";
    // Options added behind the fixed ones in run(), so an option given here a second time comes
    // later on the command line.
    std::vector<std::string> extra;

    void SetUp() override
    {
        tree.dir("c");
        tree.dir("d");
        make_distribution(tree, "a");
        const char* data = getenv("XDG_DATA_HOME");
        // An unset variable and an empty one are both kept as an empty string, and TearDown then
        // unsets it. XDG treats the two alike.
        saved_data = data != nullptr ? data : "";
        // The folder named here is not created. If the program makes its default drive C, that
        // lands inside the temporary tree and not in the user's own data, and tree.exists("xdg")
        // tells whether it happened.
        setenv("XDG_DATA_HOME", tree.path("xdg").c_str(), 1);
    }
    void TearDown() override
    {
        if (saved_data.empty()) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
        }
    }
    std::string saved_data;

    // Writes the script to run.script, runs the program headless with A, C and D mapped into the
    // tree, and has the final directory written to the file last. Tests that need other drive
    // mappings, or no --cd, call run_qminst themselves.
    RunResult run(const std::string& script_text)
    {
        // Screenshots land in the tree.
        std::string text;
        size_t pos = 0;
        while (pos < script_text.size()) {
            size_t end = script_text.find('\n', pos);
            // A last line without a line feed is still taken. A text that ends in one yields no
            // extra empty line, because the loop stops once pos reaches the size.
            if (end == std::string::npos) end = script_text.size();
            std::string line = script_text.substr(pos, end - pos);
            // "screenshot " is 11 characters long, so substr(11) is the bare file name.
            // "screenshot box.png" thus writes to the path that shot("box.png") loads later.
            if (line.rfind("screenshot ", 0) == 0) line = "screenshot " + tree.path(line.substr(11));
            text += line + "\n";
            pos = end + 1;
        }
        tree.write("run.script", text);
        std::vector<std::string> args = {"--headless", "--script", tree.path("run.script"), "--drive",
                                         "A=" + tree.path("a"), "--drive", "C=" + tree.path("c"), "--drive",
                                         "D=" + tree.path("d"), "--cd", start, "--last-dir", tree.path("last")};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_qminst(args);
    }

    // Uses EXPECT_TRUE because a fatal ASSERT can't be used in a function that returns a value.
    // After a failed load the test goes on with the Shot as load left it.
    Shot shot(const std::string& name)
    {
        Shot s;
        EXPECT_TRUE(s.load(tree.path(name))) << name;
        return s;
    }

    // Checks bytes and dates, since a copy has to carry over its source's modification time.
    // QME.EXE in row 3, for example, must show DISTRIBUTION_STAMP + 3 seconds. The nanoseconds are
    // fetched but not compared. A failed ASSERT_TRUE leaves this helper, not the test that called
    // it.
    void expect_distribution_in(const std::string& rel)
    {
        for (int row = 0; row < 9; ++row) {
            std::string file = rel + "/" + NAMES[row];
            EXPECT_EQ(tree.read(file), distribution_bytes(row)) << file;
            long long seconds = 0;
            long nanos = 0;
            ASSERT_TRUE(host_mtime(tree.path(file), &seconds, &nanos)) << file;
            EXPECT_EQ(seconds, DISTRIBUTION_STAMP + row) << file;
        }
    }
};

TEST_F(FlowRun, CancelWritesNothing)
{
    // The first four scripts are different ways to cancel on the welcome screen. The last one
    // first sends keys that must have no effect there, so that the ESC at its end still finds the
    // same screen.
    const char* scripts[] = {"key C\n", "key c\n", "key ESC\n", "click 400 230\n",
                             "key ENTER\nkey Y\nkey x\ncode 0 73\ncode 0 23\nkey ESC\n"};
    for (const char* script : scripts) {
        RunResult r = run(script);
        EXPECT_EQ(r.code, 0) << script;
        EXPECT_EQ(r.out, "") << script;
        EXPECT_FALSE(tree.exists("c/QM")) << script;
        // A cancelled run leaves the user where it started, on A:\, which is the host folder a.
        EXPECT_EQ(tree.read("last"), tree.path("a") + "\n") << script;
    }
}

// The reference case for a drive with an AUTOEXEC.BAT of its own: advice and re-boot notice on
// standard output, three start files beside the nine copies, the edited AUTOEXEC.BAT, its old text
// in AUTOEXEC.QM and no temporary file left.
TEST_F(FlowRun, FullInstallationWithTheDefaults)
{
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    tree.write("run.script", "");
    RunResult r = run(INSTALL + YES_ON_C);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, ADVICE + REBOOT);
    EXPECT_EQ(r.err, "");
    expect_distribution_in("c/QM");
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT"), crlf_lines(702));
    EXPECT_EQ(tree.read("c/QM/CONFIG.QM"), new_config("C:\\QM"));
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), NEW_AUTOEXEC);
    EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), OLD_AUTOEXEC);
    EXPECT_FALSE(tree.exists("c/~~~QM~~~.TMP"));
    EXPECT_EQ(tree.read("last"), tree.path("c/QM") + "\n");
}

TEST_F(FlowRun, MouseKeyboardAndNoMouseReachTheSameEnd)
{
    // The first script accepts what each screen offers with ENTER, the second closes the boot
    // drive field with ESC, which also means C, and the third does everything by clicks. The click
    // positions are pixels, so they depend on where the buttons are drawn.
    struct Case {
        const char* script;
        bool no_mouse;
    } cases[] = {
        {"key i\nkey ENTER\nkey ENTER\nkey ENTER\n", false},
        {"key I\nkey ENTER\nkey Y\nkey ESC\n", true},
        {"click 240 230\nclick 470 250\nclick 240 250\nclick 427 170\n", false},
    };
    for (const Case& c : cases) {
        // Written anew for each case because C is emptied at the end of the loop. A run that finds
        // AUTOEXEC.BAT already edited prints no re-boot notice, so the expected output depends on
        // this fresh copy.
        tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
        extra = c.no_mouse ? std::vector<std::string>{"--no-mouse"} : std::vector<std::string>{};
        RunResult r = run(c.script);
        EXPECT_EQ(r.code, 0) << c.script;
        EXPECT_EQ(r.out, ADVICE + REBOOT) << c.script;
        EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT) << c.script;
        EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), NEW_AUTOEXEC) << c.script;
        tree.empty("c");
    }
}

TEST_F(FlowRun, ClicksOfTheMouseMeanNothingWithoutIt)
{
    extra = {"--no-mouse"};
    RunResult r = run("click 240 230\n");
    EXPECT_EQ(r.code, 2);  // the script ran out on the welcome screen
    EXPECT_FALSE(tree.exists("c/QM"));
}

TEST_F(FlowRun, SourceEqualToTargetCopiesNothing)
{
    // In the first case the run starts in C:\QM, so the default source is the default target. In
    // the second the source is typed as C:\QM\., which names the same folder by another text, so
    // comparing the two strings would not be enough.
    struct Case {
        const char* start;
        std::string script;
    } cases[] = {
        {"C:\\QM", INSTALL + NO},
        {"A:\\", "key I\nkey S\ntext C:\\QM\\.\nkey ENTER\nkey ENTER\n" + NO},  // same folder, other text
    };
    for (const Case& c : cases) {
        make_distribution(tree, "c/QM");
        // A date set by hand on one file, looked at again after the run to see that the file was
        // left alone.
        set_host_mtime(tree.path("c/QM/QME.EXE"), 12345, 0);
        start = c.start;
        RunResult r = run(c.script);
        EXPECT_EQ(r.code, 0) << c.start;
        EXPECT_EQ(r.out, ADVICE) << c.start;
        long long seconds = 0;
        long nanos = 0;
        ASSERT_TRUE(host_mtime(tree.path("c/QM/QME.EXE"), &seconds, &nanos));
        EXPECT_EQ(seconds, 12345) << "QME.EXE was copied again";
        // Copying a file onto itself could empty it, so the bytes are checked as well as the date.
        // Row 3 is QME.EXE.
        EXPECT_EQ(tree.read("c/QM/QME.EXE"), distribution_bytes(3));
        EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT);
    }
}

// The source is typed, so its control bytes reach standard error made visible.
TEST_F(FlowRun, TypedSourceInTheCopyFailureIsShownEscaped)
{
    // The X after \x9b also ends the escape: a hexadecimal digit in its place would be read as
    // part of it. The three ENTER keys close the field, start the copy and dismiss the error box.
    RunResult r = run("key I\nkey S\ntext A:\\NO\x07\x9bX\nkey ENTER\nkey ENTER\nkey ENTER\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "qminst: Unable to copy [QUILLMAR.EXE]: A:\\NO\\x07\\x9bX\\QUILLMAR.EXE: no such directory\n");
}

TEST_F(FlowRun, MissingDistributionFileEndsTheRun)
{
    // Row 3 goes missing, so rows 0 to 2 are copied before the run stops, and the checks below
    // split the nine names at 3.
    std::remove(tree.path("a/QME.EXE").c_str());
    RunResult r = run(INSTALL + "screenshot box.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "qminst: Unable to copy [QME.EXE]: A:\\QME.EXE: no such file\n");
    Shot s = shot("box.png");
    EXPECT_TRUE(s.box_says("Unable to copy [QME.EXE]"));
    // Row 4 runs under the box from y = 130 on: its top six rows show.
    std::string line = "Installing C:\\QM\\QME.EXE ... ";
    // A character cell is 8 pixels wide. "Installing " has 11 characters, so the path starts at x
    // = 50 + 88 = 138. The last argument limits the comparison to the six pixel rows that still
    // show.
    EXPECT_TRUE(s.text_at(50 + 8 * 11, 124, "C:\\QM\\QME.EXE", 1, 7, 6));
    // The line has 29 characters, so the status word starts at x = 50 + 232 = 282. Rows of the
    // list are 18 pixels apart, 106 for QUILLMAR.DOC and 124 for QME.EXE.
    EXPECT_TRUE(s.text_at(50 + 8 * static_cast<int>(line.size()), 124, "Error", 4, 7, 6));
    std::string row3 = "Installing C:\\QM\\QUILLMAR.DOC ... ";
    EXPECT_TRUE(s.text_at(50 + 8 * static_cast<int>(row3.size()), 106, "Done.", 0, 7));
    // Files copied before the failure stay in the target; nothing is rolled back.
    for (int row = 0; row < 3; ++row) EXPECT_TRUE(tree.exists(std::string("c/QM/") + NAMES[row]));
    for (int row = 3; row < 9; ++row) EXPECT_FALSE(tree.exists(std::string("c/QM/") + NAMES[row]));
    EXPECT_FALSE(tree.exists("c/QM/QM.BAT"));
    // A failed copy leaves the user in the start directory, although C:\QM has been made by then.
    EXPECT_EQ(tree.read("last"), tree.path("a") + "\n");
}

TEST_F(FlowRun, FullTargetDiskLeavesNoPartialCopy)
{
    extra = {"--disk-free", "C=15000"};  // the first three fit, QME.EXE does not
    RunResult r = run(INSTALL + "screenshot box.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(shot("box.png").box_says("Unable to copy [QME.EXE]"));
    EXPECT_TRUE(tree.exists("c/QM/QUILLMAR.DOC"));
    EXPECT_FALSE(tree.exists("c/QM/QME.EXE"));
}

TEST_F(FlowRun, TotalBarStaysInsideItsFrame)
{
    // Eight files of 60,000 bytes run past the fixed total of 387225.
    for (int row = 0; row < 8; ++row) tree.write(std::string("a/") + NAMES[row], std::string(60000, 'x'));
    // With the ninth file gone the run stops on the last row, and its box holds the screen still
    // for the screenshot. By then 8 * 60,000 = 480,000 bytes have been counted against the total
    // of 387,225.
    std::remove(tree.path("a/ORDERFRM.DOD").c_str());
    RunResult r = run(INSTALL + "screenshot box.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 1);
    Shot s = shot("box.png");
    EXPECT_TRUE(s.box_says("Unable to copy [ORDERFRM.DOD]"));
    // Columns 141 to 544 are 404 pixels and rows 266 to 274 are 9, both ends included, so a full
    // bar has 3636 pixels of colour 1.
    EXPECT_EQ(s.count(141, 266, 544, 274, 1), 404 * 9);  // full
    // One column wide and 11 rows high, from 265 to 275: a bar drawn past its end would paint over
    // this edge.
    EXPECT_EQ(s.count(545, 265, 545, 275, 4), 11);      // the frame's right edge survives
    EXPECT_EQ(s.count(546, 266, 600, 274, 1), 0);  // up to the panel's border
}

TEST_F(FlowRun, RefusedTargetsKeepTheDialogOpen)
{
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    struct Case {
        const char* typed;
        const char* box;
        // A host path that must not exist afterwards, or an empty string where there is none to
        // look for. \QM has no drive letter and belongs to the current drive A, so a/QM is the
        // place to watch.
        const char* never_made;
    } cases[] = {
        {"A:\\QM", "Target must be a hard drive.", "a/QM"},
        {"b:\\", "Target must be a hard drive.", ""},
        {"C:\\NEW\\QM", "Unable to create Target.", "c/NEW"},
        {"\\QM", "Unable to create Target.", "a/QM"},
        {"E:\\QM", "Unable to create Target.", ""},
        {"C:\\AUTOEXEC.BAT", "Unable to create Target.", ""},
    };
    for (const Case& c : cases) {
        // The first half types the target, tries to install and captures the refusal. The second
        // half dismisses the box and shows that the dialog is still usable: ESC in the reopened
        // target field brings C:\QM back, and ENTER then installs there.
        std::string script = std::string("key I\nkey T\ntext ") + c.typed +
                             "\nkey ENTER\nkey ENTER\nscreenshot box.png\nkey ENTER\nkey ESC\n"
                             "key T\nkey ESC\nkey ENTER\n" + NO;
        RunResult r = run(script);
        EXPECT_EQ(r.code, 0) << c.typed;
        EXPECT_TRUE(shot("box.png").box_says(c.box)) << c.typed;
        if (c.never_made[0] != '\0') {
            EXPECT_FALSE(tree.exists(c.never_made)) << c.typed;
        }
        EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT) << c.typed;
        EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
    }
}

TEST_F(FlowRun, TypedTargetsAreNormalised)
{
    // A bare drive letter with its colon becomes the root, a backslash at the end is dropped
    // except after the colon, and the drive letter is written in upper case.
    struct Case {
        const char* typed;
        const char* home;      // the record's home_dir
        const char* host_dir;  // where the files land
    } cases[] = {
        {"d:", "D:\\", "d"},
        {"C:\\QM2\\", "C:\\QM2", "c/QM2"},
        {"d:\\", "D:\\", "d"},
    };
    for (const Case& c : cases) {
        // Two cases install into the root of D, and an existing CONFIG.QM is kept by a second
        // installation. Without emptying the drives a later case would read an earlier record.
        tree.empty("c");
        tree.empty("d");
        RunResult r = run(std::string("key I\nkey T\ntext ") + c.typed + "\nkey ENTER\nkey ENTER\n" + NO);
        EXPECT_EQ(r.code, 0) << c.typed;
        expect_distribution_in(c.host_dir);
        std::string config = tree.read(std::string(c.host_dir) + "/CONFIG.QM");
        // The home directory starts at offset 2, and the compared piece takes in the zero byte
        // behind it. For C:\QM2 that is 7 bytes, which proves that the typed backslash at the end
        // is gone and not just ignored.
        EXPECT_EQ(config.substr(2, std::string(c.home).size() + 1), std::string(c.home) + '\0') << c.typed;
        EXPECT_EQ(tree.read("last"), tree.path(c.host_dir) + "\n");
    }
}

TEST_F(FlowRun, StaleJumpBatNearestFirstIsDeleted)
{
    // The cases fix the search order: the current directory comes before the PATH, the PATH is
    // taken from left to right, and a drive that is not mapped is passed over. The last one also
    // finds a lower-case host name.
    struct Case {
        std::vector<const char*> present;
        const char* dos_path;
        const char* deleted;
    } cases[] = {
        {{"a/JUMP.BAT", "c/DOS/JUMP.BAT"}, "C:\\DOS", "a/JUMP.BAT"},
        {{"c/DOS/JUMP.BAT", "c/BIN/JUMP.BAT"}, "C:\\BIN;C:\\DOS", "c/BIN/JUMP.BAT"},
        {{"c/BIN/jump.bat"}, "Q:\\NONE;C:\\BIN", "c/BIN/jump.bat"},
    };
    for (const Case& c : cases) {
        for (const char* f : c.present) tree.write(f, "@ECHO OFF\r\n");
        extra = {"--dos-path", c.dos_path};
        RunResult r = run(INSTALL + NO);
        EXPECT_EQ(r.code, 0);
        for (const char* f : c.present) {
            // Just the nearest file goes; a second JUMP.BAT further along the search must survive.
            EXPECT_EQ(tree.exists(f), std::string(f) != c.deleted) << f;
            std::remove(tree.path(f).c_str());
        }
    }
}

TEST_F(FlowRun, LongStartDirectoryIsKeptWhole)
{
    // Up to DOS's 63 characters a start-up directory is shown whole, in a
    // second row where the panel ends; one more is no DOS directory.
    struct Case {
        // Given without "A:\", and the lengths noted beside the cases leave those three characters
        // out too. The third entry has 64 characters.
        std::string dir;
        bool starts;
    } cases[] = {
        {"DISTRIB.SET\\QUILLMAR.30\\INSTALL\\DISK123", true},                        // 39
        {"AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EE", true},  // 63
        {"AAAAAAAA.AAA\\BBBBBBBB.BBB\\CCCCCCCC.CCC\\DDDDDDDD.DDD\\EEEEEEEE.EEE", false},
    };
    for (const Case& c : cases) {
        std::string host = "a/" + c.dir;
        // The same text serves as a DOS path and, with its separators turned round, as the host
        // folder to create.
        for (char& ch : host) ch = ch == '\\' ? '/' : ch;
        make_distribution(tree, host);
        start = "A:\\" + c.dir;
        RunResult r = run("key I\nscreenshot dialog.png\nkey ENTER\n" + NO);
        if (!c.starts) {
            EXPECT_EQ(r.code, 1);
            EXPECT_NE(r.err.find("--cd"), std::string::npos) << r.err;
            continue;
        }
        EXPECT_EQ(r.code, 0) << c.dir;
        expect_distribution_in("c/QM");
        std::string source = "A:\\" + c.dir;
        Shot s = shot("dialog.png");
        // The first row holds 35 characters and the second the rest. With "A:\" in front, the
        // 39-character directory becomes 42, split into 35 and 7; the 63-character one becomes 66,
        // split into 35 and 31. The target follows one row further down, at y = 160.
        EXPECT_TRUE(s.text_at(322, 140, source.substr(0, 35), 1, 7)) << c.dir;
        EXPECT_TRUE(s.text_at(322, 150, source.substr(35), 1, 7)) << c.dir;
        EXPECT_TRUE(s.text_at(322, 160, "C:\\QM", 1, 7)) << c.dir;
        EXPECT_EQ(tree.read("last"), tree.path("c/QM") + "\n");
        tree.empty("c");
    }

    // Opening the field shows and keeps only its 30 cells; the edit wipes
    // the second row.
    start = "A:\\" + cases[0].dir;
    std::string source = "A:\\" + cases[0].dir;
    RunResult r = run("key I\nkey S\nscreenshot field.png\nkey ENTER\nscreenshot cut.png\nkey ENTER\n"
                      "screenshot box.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 1);
    // The check starts at the second character, at x = 322 + 8, and takes the other 29 of the
    // field's 30 cells.
    EXPECT_TRUE(shot("field.png").text_at(330, 140, source.substr(1, 29), 15, 1));  // cell 0 blinks
    Shot cut = shot("cut.png");
    EXPECT_TRUE(cut.text_at(322, 140, source.substr(0, 30), 1, 7));
    EXPECT_EQ(cut.count(322, 150, 606, 158, 1), 0) << "the second row is left over";
    // The text cut to 30 characters is A:\DISTRIB.SET\QUILLMAR.30\INS, a directory that does not
    // exist, so the copy fails on its first file.
    EXPECT_TRUE(shot("box.png").box_says("Unable to copy [QUILLMAR.EXE]"));
    EXPECT_EQ(tree.read("last"), tree.path("a/DISTRIB.SET/QUILLMAR.30/INSTALL/DISK123") + "\n");
}

TEST_F(FlowRun, AutoexecAnswersAndBootDrives)
{
    // An AUTOEXEC.BAT made from nothing brings no re-boot notice, so reboot is false in each row,
    // unlike the runs that edit an existing file. In the third script a digit and a blank each
    // leave the field open until d is typed. The PATH names C:\QM even when the file is on D,
    // because it follows the target.
    struct Case {
        const char* name;
        std::string script;
        const char* c_autoexec;    // the file on C after the run ("-": none)
        const char* d_autoexec;    // on D
        bool reboot;
    } cases[] = {
        {"no file on C", INSTALL + YES_ON_C, "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT", "-", false},
        {"escape means C", INSTALL + "key Y\nkey ESC\n", "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT", "-", false},
        {"digit, empty, then D", INSTALL + "key Y\ntext 1\nkey ENTER\ntext  \nkey ENTER\ntext d\nkey ENTER\n", "-",
         "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT", false},
        {"only the first letter counts", INSTALL + "key Y\ntext DX\nkey ENTER\n", "-",
         "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT", false},
        {"no touches nothing", INSTALL + NO, "-", "-", false},
    };
    for (const Case& c : cases) {
        tree.empty("c");
        tree.empty("d");
        RunResult r = run(c.script);
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.out, c.reboot ? ADVICE + REBOOT : ADVICE) << c.name;
        EXPECT_EQ(tree.exists("c/AUTOEXEC.BAT") ? tree.read("c/AUTOEXEC.BAT") : "-", c.c_autoexec) << c.name;
        EXPECT_EQ(tree.exists("d/AUTOEXEC.BAT") ? tree.read("d/AUTOEXEC.BAT") : "-", c.d_autoexec) << c.name;
        // There was no earlier text, so there is nothing to back up.
        EXPECT_FALSE(tree.exists("c/AUTOEXEC.QM")) << c.name;
    }
}

TEST_F(FlowRun, ManualScreensAfterNoAndAfterAFailedEdit)
{
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    // N is sent without its usual ENTER so that the screenshot catches the notice before it is
    // left.
    RunResult r = run(INSTALL + "key N\nscreenshot manual.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    Shot s = shot("manual.png");
    EXPECT_TRUE(s.text_at(125, 80, "Make sure that you make these changes yourself and", 0, 7));
    EXPECT_TRUE(s.text_at(135 + 24, 140, "Make 'QM.BAT' the last line in AUTOEXEC.BAT", 1, 7));
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
    EXPECT_EQ(r.err, "");  // the user's own choice, no failure

    // Drive E does not exist: no file can be made there.
    r = run(INSTALL + "key Y\ntext E\nkey ENTER\nscreenshot failed.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    // A failed edit doesn't fail the run: the code stays 0, and the re-boot notice is missing
    // because nothing was changed.
    EXPECT_EQ(r.out, ADVICE);
    EXPECT_EQ(r.err, "qminst: E:\\AUTOEXEC.BAT was left as it was: it could not be edited; the changes must be made "
                     "by hand\n");
    EXPECT_TRUE(shot("failed.png").text_at(125, 80, "Unable to edit the AUTOEXEC.BAT file. Changes must be", 0, 7));
}

// The replacement never leaves the user without the old text.
TEST_F(FlowRun, AutoexecReplacementIsSafe)
{
    const std::string old_text = OLD_AUTOEXEC;  // 26 bytes; the new text is 38
    // Each case stops the replacement at a different step. With 20 bytes free the 38-byte text
    // doesn't fit, and a directory named AUTOEXEC.QM stands where the backup should go. In both
    // the old file must stay as it was and the temporary file must be gone.
    struct Case {
        const char* name;
        const char* disk_free;   // on D, the boot drive
        bool backup_is_dir;
        const char* backup;      // AUTOEXEC.QM afterwards ("-": none, "dir": the directory)
    } cases[] = {
        {"new text cannot be written whole", "D=20", false, "-"},
        {"backup cannot be made", "", true, "dir"},
    };
    for (const Case& c : cases) {
        tree.empty("c");
        tree.empty("d");
        tree.write("d/AUTOEXEC.BAT", old_text);
        if (c.backup_is_dir) tree.dir("d/AUTOEXEC.QM");
        extra = c.disk_free[0] ? std::vector<std::string>{"--disk-free", c.disk_free} : std::vector<std::string>{};
        RunResult r = run(INSTALL + "key Y\ntext D\nkey ENTER\nscreenshot failed.png\nkey ENTER\n");
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.out, ADVICE) << c.name;
        EXPECT_EQ(r.err, "qminst: D:\\AUTOEXEC.BAT was left as it was: it could not be edited; the changes must be "
                         "made by hand\n")
            << c.name;
        EXPECT_TRUE(shot("failed.png").text_at(125, 80, "Unable to edit the AUTOEXEC.BAT file. Changes must be", 0, 7))
            << c.name;
        EXPECT_EQ(tree.read("d/AUTOEXEC.BAT"), old_text) << c.name;
        EXPECT_FALSE(tree.exists("d/~~~QM~~~.TMP")) << c.name;
        // A directory has no bytes to compare, so it is represented by the word "dir"; "-" stands
        // for no entry.
        std::string backup = !tree.exists("d/AUTOEXEC.QM") ? "-" : c.backup_is_dir ? "dir" : tree.read("d/AUTOEXEC.QM");
        EXPECT_EQ(backup, c.backup) << c.name;
        EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT) << c.name;
    }

    // Room for the new text and the backup is enough: the new text takes the
    // old one's place without being written a second time.
    tree.empty("c");
    tree.empty("d");
    tree.write("d/AUTOEXEC.BAT", old_text);
    // Exactly the 38 bytes of the new text plus the 26 of the backup. Writing the new text twice
    // would need 102. The program files go to C and do not use up this space.
    extra = {"--disk-free", "D=64"};
    RunResult r = run(INSTALL + "key Y\ntext D\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, ADVICE + REBOOT);
    EXPECT_EQ(tree.read("d/AUTOEXEC.BAT"), NEW_AUTOEXEC);
    EXPECT_EQ(tree.read("d/AUTOEXEC.QM"), old_text);
    EXPECT_FALSE(tree.exists("d/~~~QM~~~.TMP"));
}

TEST_F(FlowRun, InstallingTwiceKeepsWhatIsThere)
{
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    ASSERT_EQ(run(INSTALL + YES_ON_C).code, 0);
    std::string config = tree.read("c/QM/CONFIG.QM");
    // Offset 60 is zero in a new record, so a record written afresh by the second installation
    // would lose this byte and fail the comparison.
    config[60] = 'M';  // the menu program's own bytes
    tree.write("c/QM/CONFIG.QM", config);
    tree.write("c/QM/QUILLMAR.DAT", "menu entries\r\n");
    std::string qm_bat = "@ECHO OFF\r\nREM mine\r\nCLS\r\nquillmar.exe /m\r\n";
    tree.write("c/QM/QM.BAT", qm_bat);
    RunResult r = run(INSTALL + YES_ON_C);
    EXPECT_EQ(r.code, 0);
    // AUTOEXEC.BAT is already as it should be: it and the backup of the
    // user's own text stay, and there is nothing to re-boot for.
    EXPECT_EQ(r.out, ADVICE);
    EXPECT_EQ(tree.read("c/QM/CONFIG.QM"), config);
    EXPECT_EQ(tree.read("c/QM/QUILLMAR.DAT"), "menu entries\r\n");
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), qm_bat);
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), NEW_AUTOEXEC);
    // Had the second run made a backup again, the already edited text would have replaced the
    // user's own here.
    EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), OLD_AUTOEXEC);
    EXPECT_FALSE(tree.exists("c/AUTOEXEC.Q01"));
}

// No AUTOEXEC.BAT that was ever on the drive is lost: an AUTOEXEC.QM that
// holds other bytes moves to the first free AUTOEXEC.Qnn before the backup.
TEST_F(FlowRun, EarlierBackupsAreKeptUnderTheNextFreeName)
{
    // In the last case Q01 is taken and so is Q02, under a lower-case name on the host, so the old
    // AUTOEXEC.QM moves to Q03. A backup that already holds the current text is left in place and
    // uses up no number.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> before;  // files in C's root besides AUTOEXEC.BAT
        std::vector<std::pair<std::string, std::string>> after;   // the backups afterwards
    } cases[] = {
        {"no backup yet", {}, {{"AUTOEXEC.QM", OLD_AUTOEXEC}, {"AUTOEXEC.Q01", "-"}}},
        {"a backup of the same bytes", {{"AUTOEXEC.QM", OLD_AUTOEXEC}}, {{"AUTOEXEC.QM", OLD_AUTOEXEC}, {"AUTOEXEC.Q01", "-"}}},
        {"an earlier backup",
         {{"AUTOEXEC.QM", "REM first\r\n"}},
         {{"AUTOEXEC.QM", OLD_AUTOEXEC}, {"AUTOEXEC.Q01", "REM first\r\n"}}},
        {"Q01 and a lower-case q02 taken",
         {{"AUTOEXEC.QM", "REM third\r\n"}, {"AUTOEXEC.Q01", "REM first\r\n"}, {"autoexec.q02", "REM second\r\n"}},
         {{"AUTOEXEC.QM", OLD_AUTOEXEC},
          {"AUTOEXEC.Q01", "REM first\r\n"},
          {"autoexec.q02", "REM second\r\n"},
          {"AUTOEXEC.Q03", "REM third\r\n"}}},
    };
    for (const Case& c : cases) {
        tree.empty("c");
        tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
        for (const auto& [name, bytes] : c.before) tree.write("c/" + name, bytes);
        RunResult r = run(INSTALL + YES_ON_C);
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.out, ADVICE + REBOOT) << c.name;
        EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), NEW_AUTOEXEC) << c.name;
        for (const auto& [name, bytes] : c.after) {
            EXPECT_EQ(tree.exists("c/" + name) ? tree.read("c/" + name) : "-", bytes) << c.name << ": " << name;
        }
    }

    // Every number taken: nothing changes, and the changes are left to the user.
    tree.empty("c");
    tree.write("c/AUTOEXEC.BAT", OLD_AUTOEXEC);
    tree.write("c/AUTOEXEC.QM", "REM the hundredth\r\n");
    for (int n = 1; n <= 99; ++n) {
        char name[32];
        // Two digits with a leading zero give AUTOEXEC.Q01 to AUTOEXEC.Q99, which are the names
        // the search for a free one goes through.
        std::snprintf(name, sizeof name, "c/AUTOEXEC.Q%02d", n);
        tree.write(name, "REM " + std::to_string(n) + "\r\n");
    }
    RunResult r = run(INSTALL + "key Y\nkey ENTER\nscreenshot manual.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, ADVICE);
    EXPECT_TRUE(shot("manual.png").text_at(125, 80, MANUAL, 0, 7));
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), OLD_AUTOEXEC);
    // With no free number the old backup can't be moved aside, so AUTOEXEC.BAT isn't edited at
    // all.
    EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), "REM the hundredth\r\n");
    EXPECT_EQ(tree.read("c/AUTOEXEC.Q99"), "REM 99\r\n");
}

// A PATH line that DOS would cut is not written: the file stays, the notice
// says why, and a headless run says it on standard error.
TEST_F(FlowRun, APathLineDosWouldCutIsLeftToTheUser)
{
    // The PATH line has 12 + 100 + 11 = 123 characters. Putting "C:\QM;" in front of its
    // directories adds 6 and makes 129, two more than DOS reads.
    std::string old_text = "PATH C:\\DOS;" + std::string(100, 'X') + ";C:\\WINDOWS\r\nPROMPT $p$g\r\n";
    tree.write("c/AUTOEXEC.BAT", old_text);
    RunResult r = run(INSTALL + "key Y\nkey ENTER\nscreenshot manual.png\nkey ENTER\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, ADVICE);
    EXPECT_EQ(r.err,
              "qminst: C:\\AUTOEXEC.BAT was left as it was: with C:\\QM its PATH line would pass 127 characters, "
              "the longest line DOS reads; the changes must be made by hand\n");
    Shot s = shot("manual.png");
    EXPECT_TRUE(s.text_at(125, 80, MANUAL, 0, 7));
    EXPECT_TRUE(s.text_at(125, 104, "The PATH line would pass 127 characters.", 4, 7));
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), old_text);
    // The length is found out before anything is written: neither a backup nor a temporary file
    // remains.
    EXPECT_FALSE(tree.exists("c/AUTOEXEC.QM"));
    EXPECT_FALSE(tree.exists("c/~~~QM~~~.TMP"));
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), QM_BAT);
}

TEST_F(FlowRun, StartFileThatCannotBeMadeEndsWithCodeOne)
{
    // The start files are made in the order QM.BAT, QUILLMAR.DAT, CONFIG.QM, and the first failure
    // ends the run. So not_written lists the files that come after the blocked one.
    struct Case {
        const char* blocked;  // a directory where the file should go
        const char* box;
        std::vector<const char*> not_written;
    } cases[] = {
        {"c/QM/QM.BAT", "Unable to create QM.BAT file.", {"c/QM/QUILLMAR.DAT", "c/QM/CONFIG.QM"}},
        {"c/QM/QUILLMAR.DAT", "Unable to create QUILLMAR.DAT", {"c/QM/CONFIG.QM"}},
        {"c/QM/CONFIG.QM", "Unable to create CONFIG.QM", {}},
    };
    for (const Case& c : cases) {
        tree.empty("c");
        tree.dir(c.blocked);
        RunResult r = run(INSTALL + NO + "screenshot box.png\nkey ENTER\n");
        EXPECT_EQ(r.code, 1) << c.box;
        EXPECT_EQ(r.out, ADVICE) << c.box;
        EXPECT_TRUE(shot("box.png").box_says(c.box)) << c.box;
        for (const char* f : c.not_written) EXPECT_FALSE(tree.exists(f)) << f;
        // By now the nine files have been copied, so the run ends in the target even though its
        // code is 1. After a failed copy it would have stayed on A.
        EXPECT_EQ(tree.read("last"), tree.path("c/QM") + "\n");
    }
}

TEST_F(FlowRun, ScriptRunningOutStopsTheRunWhereItWas)
{
    RunResult r = run("key I\n");
    // Code 2 is kept apart from code 1: the script ended before the installation did, and no error
    // box was shown.
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("the installation was not finished"), std::string::npos);
    EXPECT_FALSE(tree.exists("c/QM"));
    EXPECT_EQ(tree.read("last"), tree.path("a") + "\n");
}

TEST_F(FlowRun, CommandLineMistakesAreRefused)
{
    // These lines go to run_qminst directly, without the options that run() would add. The text in
    // says is searched for anywhere in the message, so the wording around it may change.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--frobnicate"}, "unknown option"},
        {{"--drive", "C:" + tree.path("c")}, "--drive"},
        {{"--drive", "C=" + tree.path("none")}, "--drive"},
        {{"--drive", "C=" + tree.path("c"), "--cd", "C:\\NONE"}, "--cd"},
        {{"--drive", "C=" + tree.path("c"), "--cd", "E:\\"}, "--cd"},
        {{"--drive", "C=" + tree.path("c"), "--cd", "C:\\", "--disk-free", "C=lots"}, "--disk-free"},
        {{"--cd"}, "needs a value"},
        {{"--scale", "0"}, "--scale"},
        {{"--headless"}, "--headless needs --script FILE"},
        {{"--headless", "--screenshot", tree.path("first.png")}, "--headless needs --script FILE"},
        {{"--cd", "A:\\\xC3"}, "--cd"},  // not UTF-8
        {{"--dos-path", "C:\\\u20AC"}, "--dos-path"},  // no such character in DOS
    };
    for (const Case& c : cases) {
        RunResult r = run_qminst(c.args);
        EXPECT_EQ(r.code, 1) << c.says;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(tree.exists("first.png"));
    EXPECT_FALSE(tree.exists("xdg")) << "a refused command line made the default drive C";
    RunResult help = run_qminst({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* option : {"--drive X=DIR", "--cd X:\\DIR", "--dos-path", "--last-dir", "--disk-free", "--scale",
                               "--aspect", "--no-mouse", "--headless", "--script", "--screenshot", "--version"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    RunResult version = run_qminst({"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("qminst 3.0.0\n") + QM_LICENCE_NOTE + "\n");
}

// An output file that cannot be written fails the run, though the
// installation itself is done.
TEST_F(FlowRun, AScreenshotOrLastDirThatCannotBeWrittenFailsTheRun)
{
    struct Output {
        std::vector<std::string> option;
        std::string err;
    } outputs[] = {
        {{"--screenshot", "/nonexistent/y.png"}, "qminst: cannot write the screenshot /nonexistent/y.png\n"},
        {{"--last-dir", "/nonexistent/last"}, "qminst: cannot write /nonexistent/last\n"},
    };
    struct Case {
        std::string script;
        std::string out;
    } cases[] = {{INSTALL + NO, ADVICE}, {"key C\n", ""}};
    for (const Output& o : outputs) {
        // The --last-dir given here comes after the one run() passes, and the expected message
        // shows that the later one counts.
        extra = o.option;
        for (const Case& c : cases) {
            RunResult r = run(c.script);
            EXPECT_EQ(r.code, 1) << o.option[0] << " " << c.script;
            EXPECT_EQ(r.err, o.err) << o.option[0] << " " << c.script;
            // Standard output is the same as in a run whose files could be written; just the code
            // and standard error tell of the failure.
            EXPECT_EQ(r.out, c.out) << o.option[0] << " " << c.script;
        }
    }
    expect_distribution_in("c/QM");
}

// Without --drive C, drive C's folder is made by the first write to it, and
// by nothing else: not by a cancelled run, nor by one that installs on D.
TEST_F(FlowRun, DefaultDriveCIsMadeByTheFirstWrite)
{
    // No case removes the folder again, so the one that makes it has to stay last. Code 2 marks
    // scripts that end while a screen is still waiting for input.
    struct Case {
        std::string script;
        int code;
        bool made;
    } cases[] = {
        {"key C\n", 0, false},
        {"key I\n", 2, false},
        {"key I\nkey T\ntext C:\\NEW\\QM\nkey ENTER\nkey ENTER\n", 2, false},  // refused: no C:\NEW
        {"key I\nkey T\ntext D:\\QM\nkey ENTER\nkey ENTER\n" + NO, 0, false},
        {INSTALL + NO, 0, true},
    };
    for (const Case& c : cases) {
        tree.write("run.script", c.script);
        // Calls the program directly because run() maps drive C, and this test needs it left out.
        RunResult r = run_qminst({"--headless", "--script", tree.path("run.script"), "--drive", "A=" + tree.path("a"),
                                  "--drive", "D=" + tree.path("d"), "--cd", "A:\\"});
        EXPECT_EQ(r.code, c.code) << c.script << r.err;
        EXPECT_EQ(tree.exists("xdg"), c.made) << c.script;
    }
    // The default folder is qminst/C below XDG_DATA_HOME.
    expect_distribution_in("xdg/qminst/C/QM");
}

// Start-up directories are DOS names too: given in UTF-8 on the command line
// or found from the host's current directory, and refused when the host
// folder has no DOS name.
TEST_F(FlowRun, StartDirectoriesAreDosNames)
{
    tree.dir("a/Q\u00C4");
    tree.dir("a/long name");
    char saved[PATH_MAX];
    // The current directory belongs to the whole test process, so it is saved here and put back
    // right after each run, before any check could leave the test.
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    tree.write("run.script", "key C\n");
    const std::vector<std::string> common = {"--headless", "--script", tree.path("run.script"), "--drive",
                                             "A=" + tree.path("a"), "--drive", "C=" + tree.path("c"),
                                             "--last-dir", tree.path("last")};
    struct Case {
        const char* host_cwd;
        std::vector<std::string> more;
        int code;
    } cases[] = {
        {"", {"--cd", "A:\\Q\u00C4"}, 0},
        {"a/Q\u00C4", {}, 0},
        {"a/long name", {}, 1},
    };
    for (const Case& c : cases) {
        // Removed so that a run that writes nothing can't pass on the result of the case before
        // it.
        std::remove(tree.path("last").c_str());
        ASSERT_EQ(chdir(tree.path(c.host_cwd).c_str()), 0);
        std::vector<std::string> args = common;
        args.insert(args.end(), c.more.begin(), c.more.end());
        RunResult r = run_qminst(args);
        ASSERT_EQ(chdir(saved), 0);
        EXPECT_EQ(r.code, c.code) << c.host_cwd << r.err;
        if (c.code == 0) {
            EXPECT_EQ(tree.read("last"), tree.path("a/Q\u00C4") + "\n") << c.host_cwd;
        } else {
            EXPECT_NE(r.err.find("the current directory cannot be a DOS directory"), std::string::npos);
        }
    }
}

TEST_F(FlowRun, WithoutOptionsTheCurrentDirectoryIsDriveA)
{
    char saved[PATH_MAX];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(tree.path("a").c_str()), 0);
    tree.write("run.script", INSTALL + YES_ON_C);
    // No --drive and no --cd: the host folder a serves as drive A and its root as the start
    // directory, while C falls back to the default folder below xdg.
    RunResult r = run_qminst({"--headless", "--script", tree.path("run.script"), "--last-dir", tree.path("last")});
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(r.code, 0);
    expect_distribution_in("xdg/qminst/C/QM");
    EXPECT_EQ(tree.read("xdg/qminst/C/AUTOEXEC.BAT"), "PATH C:\\QM\r\nPROMPT $p$g\r\nQM.BAT");
    EXPECT_EQ(tree.read("last"), tree.path("xdg/qminst/C/QM") + "\n");
}

}  // namespace
