// The AUTOEXEC.BAT rewrite, old text in and new text out, byte for byte:
// which lines count as PATH lines and the form each keeps, when the target
// is already on the PATH, empty lines, the appended PATH line, the start
// command as the last line, and a PATH line that DOS would cut.
#include "autoexec_rewrite.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"
#include "installer_state.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// A PATH value of exactly n characters: C:\D1;C:\D2;... cut to length.
std::string long_path(size_t n)
{
    std::string value;
    for (int i = 1; value.size() < n; ++i) value += (value.empty() ? "" : ";") + std::string("C:\\D") + std::to_string(i);
    value.resize(n);
    return value;
}

struct Rewrite : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        installer = InstallerState{};
        std::snprintf(installer.target_path, sizeof installer.target_path, "C:\\QM");
    }
    void TearDown() override { dos_reset(); }

    // The rewritten bytes, "FAILED" or "TOO LONG".
    std::string rewrite(const std::string& old_bytes)
    {
        tree.write("c/AUTOEXEC.BAT", old_bytes);
        int in = dos_open("C:\\AUTOEXEC.BAT", DOS_READ | DOS_TEXT);
        int out = dos_open("C:\\~~~QM~~~.TMP", DOS_CREATE | DOS_TEXT);
        EXPECT_GE(in, 0);
        EXPECT_GE(out, 0);
        int result = rewrite_autoexec(in, out, 'C');
        dos_close(in);
        dos_close(out);
        if (result == REWRITE_TOO_LONG) return "TOO LONG";
        return result == REWRITE_OK ? tree.read("c/~~~QM~~~.TMP") : "FAILED";
    }
};

TEST_F(Rewrite, OldTextToNewText)
{
    const std::string long_rem = "REM " + std::string(400, 'x');
    struct Case {
        std::string old_text;
        std::string new_text;
    } cases[] = {
        {"PATH C:\\DOS\r\nPROMPT $p$g\r\n", "PATH C:\\QM;C:\\DOS\r\nPROMPT $p$g\r\nQM.BAT"},
        {"PATH C:\\QM;C:\\DOS\r\nPROMPT $p$g\r\nQM.BAT", "PATH C:\\QM;C:\\DOS\r\nPROMPT $p$g\r\nQM.BAT"},
        {"path=c:\\dos\r\n", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"PATH = =C:\\DOS\r\n", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"PATH C:\\DOS;C:\\QM\r\n", "PATH C:\\DOS;C:\\QM\r\nQM.BAT"},
        {"path c:\\qm\r\n", "path c:\\qm\r\nQM.BAT"},  // on the PATH: not even upper-cased
        {"PATH C:\\QM\\\r\n", "PATH C:\\QM;C:\\QM\\\r\nQM.BAT"},
        {"PATH C:\\QMX;C:\\DOS\r\n", "PATH C:\\QM;C:\\QMX;C:\\DOS\r\nQM.BAT"},
        {"PATH D:\\C:\\QM;\r\n", "PATH D:\\C:\\QM;\r\nQM.BAT"},  // the text before a match is not looked at
        {"PATH C:\\DOS", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"PATH\r\n", "PATH C:\\QM;\r\nQM.BAT"},
        {"PATH C:\\DOS\r\nPATH D:\\BIN\r\n", "PATH C:\\QM;C:\\DOS\r\nPATH C:\\QM;D:\\BIN\r\nQM.BAT"},
        // Every other way DOS sets the PATH: the target goes in front of the
        // value, the line keeps its own form.
        {"SET PATH=C:\\DOS;C:\\WINDOWS\r\n", "SET PATH=C:\\QM;C:\\DOS;C:\\WINDOWS\r\nQM.BAT"},
        {"set path=c:\\dos\r\n", "set path=C:\\QM;c:\\dos\r\nQM.BAT"},
        {"@SET  PATH=%PATH%;C:\\BIN\r\n", "@SET  PATH=C:\\QM;%PATH%;C:\\BIN\r\nQM.BAT"},
        {"SET PATH=%PATH%;C:\\QM\r\n", "SET PATH=%PATH%;C:\\QM\r\nQM.BAT"},
        {"Path C:\\DOS\r\n", "Path C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"  PATH C:\\DOS\r\n", "  PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"\tpath=c:\\dos", "\tpath=C:\\QM;c:\\dos\r\nQM.BAT"},
        {"@PATH C:\\DOS\r\n", "@PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"@ PATH;C:\\DOS\r\n", "@ PATH C:\\QM;;C:\\DOS\r\nQM.BAT"},
        {"PATH;\r\n", "PATH C:\\QM;;\r\nQM.BAT"},
        {"PATH\tC:\\DOS\r\n", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"Path\r\n", "Path C:\\QM;\r\nQM.BAT"},
        // Not PATH lines: other commands that begin with the four letters,
        // and a SET of another variable. The target's PATH line is added.
        {"PATHFINDER\r\n", "PATHFINDER\r\nPATH C:\\QM\r\nQM.BAT"},
        {"PATHFIND /Q\r\n", "PATHFIND /Q\r\nPATH C:\\QM\r\nQM.BAT"},
        {"SET PATH =C:\\DOS\r\n", "SET PATH =C:\\DOS\r\nPATH C:\\QM\r\nQM.BAT"},
        {"SET PATHS=C:\\DOS\r\n", "SET PATHS=C:\\DOS\r\nPATH C:\\QM\r\nQM.BAT"},
        {"REM PATH C:\\DOS\r\n", "REM PATH C:\\DOS\r\nPATH C:\\QM\r\nQM.BAT"},
        // Empty lines go; the last non-empty line decides on QM.BAT.
        {"\r\nECHO A\r\n\r\n\r\nECHO B\r\n\r\n", "ECHO A\r\nECHO B\r\nPATH C:\\QM\r\nQM.BAT"},
        {"ECHO A\r\nQM.BAT\r\n", "ECHO A\r\nQM.BAT\r\nPATH C:\\QM\r\n"},
        {"PATH C:\\QM\r\nqm\r\n", "PATH C:\\QM\r\nqm\r\n"},
        {"PATH C:\\QM\r\nQM", "PATH C:\\QM\r\nQM"},
        {"PATH C:\\QM\r\nQM /X", "PATH C:\\QM\r\nQM /X"},
        {"PATH C:\\QM\r\nqm.bat\r\n\r\n", "PATH C:\\QM\r\nqm.bat\r\n"},
        {"PATH C:\\QM\r\nQMX\r\n", "PATH C:\\QM\r\nQMX\r\nQM.BAT"},
        // The target's menu started in another way: the line stays, after
        // the PATH line it needs; another folder's QM.BAT gives way to QM.BAT.
        {"PATH C:\\QM\r\nCALL QM.BAT\r\n", "PATH C:\\QM\r\nCALL QM.BAT\r\n"},
        {"PATH C:\\QM\r\nC:\\QM\\QM.BAT\r\n", "PATH C:\\QM\r\nC:\\QM\\QM.BAT\r\n"},
        {"PATH C:\\QM\r\n@call c:\\qm\\qm", "PATH C:\\QM\r\n@call c:\\qm\\qm"},
        {"PATH C:\\QM\r\n\\QM\\QM.BAT /X\r\n", "PATH C:\\QM\r\n\\QM\\QM.BAT /X\r\n"},
        {"ECHO A\r\nCALL C:\\QM\\QM.BAT\r\n", "ECHO A\r\nPATH C:\\QM\r\nCALL C:\\QM\\QM.BAT\r\n"},
        {"PATH C:\\DOS\r\nC:\\QM2\\QM.BAT\r\n", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"PATH C:\\DOS\r\nCALL C:\\QM2\\QM.BAT\r\n\r\n", "PATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        {"ECHO A\r\nD:\\QM\\QM.BAT", "ECHO A\r\nPATH C:\\QM\r\nQM.BAT"},
        {"PATH C:\\QM\r\nC:\\QM\\QM.EXE\r\n", "PATH C:\\QM\r\nC:\\QM\\QM.EXE\r\nQM.BAT"},
        {"PATH C:\\QM\r\nC:\\QM2\\QM>NUL\r\n", "PATH C:\\QM\r\nQM.BAT"},
        {"Path=D:\\QM2\\QM.BAT\r\n", "Path=C:\\QM;D:\\QM2\\QM.BAT\r\nQM.BAT"},  // a PATH line starts nothing
        {"PATH C:\\QM\r\nWIN", "PATH C:\\QM\r\nWIN\r\nQM.BAT"},
        {"WIN", "WIN\r\nPATH C:\\QM\r\nQM.BAT"},
        {"", "PATH C:\\QM\r\nQM.BAT"},
        {"\r\n\r\n", "PATH C:\\QM\r\nQM.BAT"},
        {"ECHO A\r\n\x1a" "PATH C:\\DOS\r\n", "ECHO A\r\nPATH C:\\QM\r\nQM.BAT"},  // Ctrl-Z ends the file
        {long_rem + "\r\nPATH C:\\DOS\r\n", long_rem + "\r\nPATH C:\\QM;C:\\DOS\r\nQM.BAT"},
        // DOS takes lines of at most 127 characters: a PATH line that the
        // target would take past them is refused, one already longer that
        // holds the target is no change.
        {"PATH " + long_path(116) + "\r\n", "PATH C:\\QM;" + long_path(116) + "\r\nQM.BAT"},
        {"PATH " + long_path(117) + "\r\n", "TOO LONG"},
        {"SET PATH=" + long_path(112) + "\r\nECHO A\r\n", "SET PATH=C:\\QM;" + long_path(112) + "\r\nECHO A\r\nQM.BAT"},
        {"SET PATH=" + long_path(113) + "\r\nECHO A\r\n", "TOO LONG"},
        {"PATH " + long_path(200) + ";C:\\QM\r\n", "PATH " + long_path(200) + ";C:\\QM\r\nQM.BAT"},
    };
    for (const Case& c : cases) EXPECT_EQ(rewrite(c.old_text), c.new_text) << c.old_text;
}

TEST_F(Rewrite, RunningItAgainChangesNothing)
{
    std::string once = rewrite("REM start\r\npath=c:\\dos;c:\\win\r\n\r\nWIN");
    EXPECT_EQ(once, "REM start\r\nPATH C:\\QM;C:\\DOS;C:\\WIN\r\nWIN\r\nQM.BAT");
    EXPECT_EQ(rewrite(once), once);
    for (const char* old_text : {"SET PATH=C:\\DOS\r\nC:\\QM2\\QM.BAT\r\n", "ECHO A\r\nCALL QM.BAT"}) {
        once = rewrite(old_text);
        EXPECT_EQ(rewrite(once), once) << old_text;
    }
}

TEST_F(Rewrite, ARootTargetIsFoundAsItself)
{
    std::snprintf(installer.target_path, sizeof installer.target_path, "D:\\");
    EXPECT_EQ(rewrite("PATH C:\\DOS;D:\\\r\n"), "PATH C:\\DOS;D:\\\r\nQM.BAT");
    EXPECT_EQ(rewrite("PATH D:\\DOS\r\n"), "PATH D:\\;D:\\DOS\r\nQM.BAT");
}

TEST_F(Rewrite, AShortWriteIsReported)
{
    dos_set_free_space(2, 10);
    EXPECT_EQ(rewrite("PATH C:\\DOS\r\nPROMPT $p$g\r\n"), "FAILED");
}

TEST(AddTargetToPath, RewritesOneLineInPlace)
{
    installer = InstallerState{};
    std::snprintf(installer.target_path, sizeof installer.target_path, "C:\\QM");
    struct Case {
        const char* line;
        const char* result;
        bool changed;
    } cases[] = {
        {"PATH C:\\DOS\n", "PATH C:\\QM;C:\\DOS\n", true},
        {"PATH=C:\\DOS", "PATH C:\\QM;C:\\DOS\n", true},
        {"PATH C:\\QM;C:\\DOS\n", "PATH C:\\QM;C:\\DOS\n", false},
        {"PATH C:\\QMQM;C:\\QM", "PATH C:\\QMQM;C:\\QM", false},
        {"path c:\\qm\\bin;d:\\\n", "PATH C:\\QM;C:\\QM\\BIN;D:\\\n", true},
        {"Set Path=c:\\qm", "Set Path=c:\\qm", false},
        {"ECHO PATH C:\\DOS\n", "ECHO PATH C:\\DOS\n", false},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(add_target_to_path(line), c.changed) << c.line;
        EXPECT_EQ(line, c.result) << c.line;
    }
}

}  // namespace
