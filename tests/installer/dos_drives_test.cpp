// DOS paths over host folders: resolution stays inside a drive's folder,
// names match without regard to the case of ASCII letters (the DOS form
// first), each drive keeps its own current directory, and make, change,
// delete and replace behave as on DOS, a file without write bits being
// read-only.
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test runs on a new host tree whose c and d folders are mapped as drives 2 and 3, counting A
// as 0, with C current. The drive table and last_error sit in the global dos, so it is reset
// before and after a test; otherwise a mapping into this tree would outlast the tree.
struct DosDrives : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/DOS");
        // The host spelling differs from the DOS one, QM\SUB, so a test can tell whether a result
        // came from the host's entry or from the text that was asked for.
        tree.dir("c/Qm/Sub");
        tree.dir("d");
        tree.write("c/AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        ASSERT_EQ(dos_map_drive(3, tree.path("d").c_str()), 0);
        dos_set_drive(2);
    }
    void TearDown() override { dos_reset(); }
};

TEST_F(DosDrives, ResolvesPathsInsideTheDrive)
{
    // SUB, C:sub and ..\autoexec.bat have no backslash at their start, so they are resolved from
    // this directory; a drive letter alone does not make a path absolute.
    ASSERT_EQ(dos_chdir("C:\\QM"), 0);
    struct Case {
        const char* path;
        const char* dos_text;
        const char* host_rel;  // below the tree root
        bool exists;
    } cases[] = {
        {"C:\\..\\..", "C:\\", "c", true},
        {"C:\\QM\\..\\..\\..\\DOS", "C:\\DOS", "c/DOS", true},
        {"SUB", "C:\\QM\\SUB", "c/Qm/Sub", true},
        {"C:sub\\.\\..\\SUB", "C:\\QM\\SUB", "c/Qm/Sub", true},
        {"..\\autoexec.bat", "C:\\AUTOEXEC.BAT", "c/AUTOEXEC.BAT", true},
        {"\\dos/", "C:\\DOS", "c/DOS", true},
        {"c:/qm/sub", "C:\\QM\\SUB", "c/Qm/Sub", true},
        {"C:\\QM\\NEW.TXT", "C:\\QM\\NEW.TXT", "c/Qm/NEW.TXT", false},
        {"C:\\Missing\\x.txt", "C:\\MISSING\\X.TXT", "c/MISSING/X.TXT", false},  // made in capitals
        {"d:", "D:\\", "d", true},
    };
    for (const Case& c : cases) {
        DosResolved r;
        // A missing file or folder still resolves with 0; the exists flag tells it apart, and the
        // host path is then the name it would be made under.
        ASSERT_EQ(dos_resolve(c.path, &r), 0) << c.path;
        EXPECT_STREQ(r.dos_path, c.dos_text) << c.path;
        EXPECT_EQ(r.host_path, tree.path(c.host_rel)) << c.path;
        EXPECT_EQ(r.exists, c.exists) << c.path;
    }
}

TEST_F(DosDrives, RefusesUnmappedDrivesAndBadNames)
{
    DosResolved r;
    for (const char* bad : {"E:\\QM", "B:", "C:\\A*B", "C:\\Q?M\\X", "C:\\A\"B"}) {
        EXPECT_EQ(dos_resolve(bad, &r), -1) << bad;
    }
    // Asked again because last_error after the loop belongs to the last bad name, not to the
    // unmapped drive.
    EXPECT_EQ(dos_resolve("E:\\QM", &r), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_INVALID_DRIVE);
}

// Needs a host file system that keeps names differing only in case apart, as three spellings of
// one name lie side by side in the root.
TEST_F(DosDrives, TheDosFormWinsOverOtherCases)
{
    tree.write("c/readme", "lower");
    tree.write("c/README", "upper");
    tree.write("c/ReadMe", "mixed");
    struct Case {
        const char* path;
        const char* host_name;
    } cases[] = {{"C:\\readme", "README"}, {"C:\\README", "README"}, {"C:\\rEADME", "README"},
                 {"C:\\DOS\\notes", "DOS/NoteS"}};
    // The exact spelling asked for loses here: N is 0x4E and n is 0x6E, so NoteS sorts before
    // notes although it is written second.
    tree.write("c/DOS/notes", "lower");
    tree.write("c/DOS/NoteS", "mixed");  // without a capital form, the first in byte order
    for (const Case& c : cases) {
        DosResolved r;
        ASSERT_EQ(dos_resolve(c.path, &r), 0);
        EXPECT_EQ(r.host_path, tree.path("c/") + c.host_name) << c.path;
    }
}

TEST_F(DosDrives, LinksLeavingTheDriveAreNotFollowed)
{
    tree.write("outside/SECRET.TXT", "x");
    // OUT leads to a folder beside c and INSIDE to one below it, so what decides is where a link
    // ends, not that it is a link.
    ASSERT_EQ(symlink(tree.path("outside").c_str(), tree.path("c/OUT").c_str()), 0);
    ASSERT_EQ(symlink(tree.path("c/DOS").c_str(), tree.path("c/INSIDE").c_str()), 0);
    DosResolved r;
    EXPECT_EQ(dos_resolve("C:\\OUT\\SECRET.TXT", &r), -1);
    // A file behind the refused link counts as absent, so the existence check answers 0 and not an
    // error.
    EXPECT_EQ(dos_file_exists("C:\\OUT\\SECRET.TXT"), 0);
    EXPECT_EQ(dos_open("C:\\OUT\\SECRET.TXT", DOS_READ), -1);
    EXPECT_EQ(dos_resolve("C:\\INSIDE", &r), 0);
    EXPECT_EQ(dos_chdir("C:\\INSIDE"), 0);
}

TEST_F(DosDrives, EachDriveKeepsItsCurrentDirectory)
{
    char cwd[DOS_DIR_MAX];
    tree.dir("d/WORK");
    ASSERT_EQ(dos_chdir("D:\\work"), 0);
    EXPECT_EQ(dos_get_drive(), 2);  // changing D's directory leaves C current
    // With no drive letter the path is taken on C, whose current directory is still the root.
    ASSERT_EQ(dos_chdir("qm\\sub"), 0);
    ASSERT_EQ(dos_get_cwd(2, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "QM\\SUB");
    ASSERT_EQ(dos_get_cwd(3, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "WORK");
    // Both changes fail, one on a missing name and one on a file, and the directory set before
    // them must stand.
    EXPECT_EQ(dos_chdir("C:\\NOWHERE"), -1);
    EXPECT_EQ(dos_chdir("C:\\AUTOEXEC.BAT"), -1);
    ASSERT_EQ(dos_get_cwd(2, cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "QM\\SUB");

    dos_set_drive(7);  // H is not mapped: DOS keeps the drive
    EXPECT_EQ(dos_get_drive(), 2);
    dos_set_drive(3);
    EXPECT_EQ(dos_get_drive(), 3);
    // The host directory follows the current drive: it is D's WORK now, although C still has
    // QM\SUB as its own.
    EXPECT_EQ(dos_host_cwd(), tree.path("d/WORK"));
}

TEST_F(DosDrives, MakeDirectoryMakesOnlyTheLastLevel)
{
    EXPECT_EQ(dos_mkdir("C:\\NEW\\QM"), -1);
    // The refused call must not leave the upper level behind, or the next make of C:\NEW would
    // fail as already there.
    EXPECT_FALSE(tree.exists("c/NEW"));
    EXPECT_EQ(dos_mkdir("C:\\NEW"), 0);
    EXPECT_EQ(dos_mkdir("C:\\NEW\\QM"), 0);
    EXPECT_EQ(dos_chdir("C:\\new\\qm"), 0);
    EXPECT_TRUE(tree.exists("c/NEW/QM"));
    EXPECT_EQ(dos_mkdir("C:\\qm"), -1);            // already there, other case
    EXPECT_EQ(dos_mkdir("C:\\AUTOEXEC.BAT"), -1);  // a file of that name
    EXPECT_EQ(dos_mkdir("C:\\"), -1);
}

TEST_F(DosDrives, DeleteRemovesFilesOnly)
{
    EXPECT_EQ(dos_delete("C:\\autoexec.bat"), 0);
    EXPECT_FALSE(tree.exists("c/AUTOEXEC.BAT"));
    EXPECT_EQ(dos_delete("C:\\AUTOEXEC.BAT"), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_delete("C:\\DOS"), -1);
    EXPECT_TRUE(tree.exists("c/DOS"));
}

// A replace is the host's rename: the new file itself takes the name, so
// there is no moment at which the name holds a part of either file. It is
// refused where a delete of the old file would be, and on another drive.
TEST_F(DosDrives, ReplacePutsTheNewFileInPlaceInOneStep)
{
    tree.write("c/~~~QM~~~.TMP", "PATH C:\\QM;C:\\DOS\r\n");
    struct stat made;
    // The inode is noted before the replace; finding the same one under the new name afterwards
    // shows that the file was moved and not copied.
    ASSERT_EQ(stat(tree.path("c/~~~QM~~~.TMP").c_str(), &made), 0);
    dos_set_free_space(2, 100);
    EXPECT_EQ(dos_replace("C:\\~~~QM~~~.TMP", "C:\\autoexec.bat"), 0);
    struct stat now;
    ASSERT_EQ(stat(tree.path("c/AUTOEXEC.BAT").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, made.st_ino);
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), "PATH C:\\QM;C:\\DOS\r\n");
    EXPECT_FALSE(tree.exists("c/~~~QM~~~.TMP"));
    // The old file held 13 bytes, PATH C:\DOS with its CR LF, so 100 becomes 113. The new file was
    // on the disk before the free space was set, so its bytes are not charged.
    EXPECT_EQ(dos.drives[2].free_space, 113);  // the old file's bytes came back

    tree.write("c/NEW.TMP", "new\r\n");
    tree.write("d/NEW.TMP", "new\r\n");
    // A host rename asks for write permission on the folder, not on the file it replaces, so the
    // refusal below has to come from the DOS layer's own read-only check.
    chmod(tree.path("c/AUTOEXEC.BAT").c_str(), 0444);
    EXPECT_EQ(dos_get_attributes("C:\\AUTOEXEC.BAT"), DOS_ATTR_READ_ONLY);
    EXPECT_EQ(dos_get_attributes("C:\\NEW.TMP"), 0);
    EXPECT_EQ(dos_get_attributes("C:\\NONE"), -1);
    EXPECT_EQ(dos_replace("C:\\NEW.TMP", "C:\\AUTOEXEC.BAT"), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_ACCESS_DENIED);
    EXPECT_EQ(dos_replace("C:\\NEW.TMP", "C:\\DOS"), -1);
    EXPECT_EQ(dos_replace("D:\\NEW.TMP", "C:\\NEW.BAT"), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_NOT_SAME_DEVICE);
    EXPECT_EQ(dos_replace("C:\\NONE.TMP", "C:\\NEW.BAT"), -1);
    // After all the refusals each file must still be where it was, with nothing made under the new
    // name.
    EXPECT_EQ(tree.read("c/AUTOEXEC.BAT"), "PATH C:\\QM;C:\\DOS\r\n");
    EXPECT_TRUE(tree.exists("c/NEW.TMP") && tree.exists("c/DOS") && tree.exists("d/NEW.TMP"));
    EXPECT_FALSE(tree.exists("c/NEW.BAT"));
}

// A rename never takes a name that is in use, in any case of its letters,
// and keeps the file itself: its bytes, mode and stamp.
TEST_F(DosDrives, RenameTakesOnlyAFreeName)
{
    tree.write("c/AUTOEXEC.QM", "REM older\r\n");
    // An unusual mode and an old stamp, which a copy made under the new name would not get by
    // itself.
    chmod(tree.path("c/AUTOEXEC.QM").c_str(), 0604);
    set_host_mtime(tree.path("c/AUTOEXEC.QM"), 700000000, 0);
    tree.write("c/autoexec.q01", "REM oldest\r\n");
    tree.write("d/OTHER.QM", "other\r\n");
    // The first three targets are in use: by a file in small letters, by a file in capitals and by
    // a directory. The last row shows that a directory as the source is reported as a file not
    // found.
    struct Case {
        const char* from;
        const char* to;
        int error;
    } refused[] = {
        {"C:\\AUTOEXEC.QM", "C:\\AUTOEXEC.Q01", DOS_ERR_ACCESS_DENIED},
        {"C:\\AUTOEXEC.QM", "C:\\AUTOEXEC.BAT", DOS_ERR_ACCESS_DENIED},
        {"C:\\AUTOEXEC.QM", "C:\\QM", DOS_ERR_ACCESS_DENIED},
        {"C:\\AUTOEXEC.QM", "C:\\NONE\\AUTOEXEC.Q02", DOS_ERR_PATH_NOT_FOUND},
        {"D:\\OTHER.QM", "C:\\AUTOEXEC.Q02", DOS_ERR_NOT_SAME_DEVICE},
        {"C:\\NONE.QM", "C:\\AUTOEXEC.Q02", DOS_ERR_FILE_NOT_FOUND},
        {"C:\\DOS", "C:\\AUTOEXEC.Q02", DOS_ERR_FILE_NOT_FOUND},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(dos_rename(c.from, c.to), -1) << c.to;
        EXPECT_EQ(dos.last_error, c.error) << c.from << " " << c.to;
    }
    EXPECT_EQ(tree.read("c/AUTOEXEC.QM"), "REM older\r\n");
    EXPECT_EQ(tree.read("c/autoexec.q01"), "REM oldest\r\n");

    // The same source that was refused above now moves, so those refusals were due to the target
    // names.
    ASSERT_EQ(dos_rename("C:\\AUTOEXEC.QM", "C:\\AUTOEXEC.Q02"), 0);
    EXPECT_FALSE(tree.exists("c/AUTOEXEC.QM"));
    EXPECT_EQ(tree.read("c/AUTOEXEC.Q02"), "REM older\r\n");
    struct stat st;
    ASSERT_EQ(stat(tree.path("c/AUTOEXEC.Q02").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtime, 700000000);
}

// The second path goes down into Sub and back up in small letters, yet both name one host folder.
// A path that does not exist gives 0, not an error.
TEST_F(DosDrives, SameEntryFollowsTheHostNotTheText)
{
    EXPECT_EQ(dos_same_entry("C:\\QM", "c:\\qm\\sub\\.."), 1);
    EXPECT_EQ(dos_same_entry("C:\\QM", "C:\\DOS"), 0);
    EXPECT_EQ(dos_same_entry("C:\\QM", "C:\\NONE"), 0);
}

// Runs without the fixture, so no drive is mapped at the start and it resets dos itself. The
// checks are EXPECT because a failing ASSERT would return before the closing reset.
TEST(DosMapping, OptionTextsAndFolders)
{
    TempTree tree;
    dos_reset();
    tree.dir("x");
    tree.write("file", "");
    EXPECT_EQ(dos_map_option(("c=" + tree.path("x")).c_str()), 0);
    EXPECT_TRUE(dos_drive_mapped(2));
    EXPECT_EQ(dos_map_option(("Q=" + tree.path("none")).c_str()), -1);
    EXPECT_EQ(dos_map_option(("Q=" + tree.path("file")).c_str()), -1);
    // An option needs exactly one letter, an equals sign and a folder; these four lack the sign,
    // lack the folder, use a digit and use two letters.
    EXPECT_EQ(dos_map_option("C"), -1);
    EXPECT_EQ(dos_map_option("C="), -1);
    EXPECT_EQ(dos_map_option(("1=" + tree.path("x")).c_str()), -1);
    EXPECT_EQ(dos_map_option(("CD=" + tree.path("x")).c_str()), -1);
    // Drive 16 is Q, counting A as 0: the two failed options must not have left it mapped.
    EXPECT_FALSE(dos_drive_mapped(16));
    dos_reset();
}

}  // namespace
