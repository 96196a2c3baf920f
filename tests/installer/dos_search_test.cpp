// The DOS PATH search and the start-up directory: the current directory
// comes before the PATH, entries are tried in order, and the start-up drive
// follows the host's current directory into the deepest mapped folder.
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_search.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// C:\START is the current directory in each test, while DOS, BIN and D:\UTIL can be reached only
// through a PATH that the test sets itself.
struct DosSearch : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/DOS");
        tree.dir("c/BIN");
        tree.dir("c/START");
        tree.dir("d/UTIL");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        ASSERT_EQ(dos_map_drive(3, tree.path("d").c_str()), 0);
        ASSERT_EQ(dos_start_in("C:\\START"), 0);
    }
    void TearDown() override { dos_reset(); }
    // Folds the return code and the found path into one string, so a test can compare either
    // outcome in one line. The buffer is read only after a success, and the dash cannot be
    // mistaken for a full path.
    std::string search(const char* name)
    {
        char found[DOS_PATH_MAX];
        return dos_search(name, found, sizeof found) == 0 ? std::string(found) : std::string("-");
    }
};

TEST_F(DosSearch, CurrentDirectoryThenPathInOrder)
{
    // An unmapped drive, an empty entry and spaces around D:\UTIL must neither end the search nor
    // spoil a later entry. The files are then added from the last place searched towards the
    // first, so each new one takes over from the one before.
    dos_set_path("Q:\\GONE;;C:\\DOS; D:\\UTIL ;C:\\BIN");
    EXPECT_EQ(search("JUMP.BAT"), "-");
    tree.write("c/BIN/JUMP.BAT", "");
    EXPECT_EQ(search("JUMP.BAT"), "C:\\BIN\\JUMP.BAT");
    tree.write("d/UTIL/jump.bat", "");
    EXPECT_EQ(search("jump.bat"), "D:\\UTIL\\JUMP.BAT");
    tree.write("c/START/JUMP.BAT", "");
    EXPECT_EQ(search("JUMP.BAT"), "C:\\START\\JUMP.BAT");
    // The search must go past this directory and on to the PATH, where the real file lies in
    // C:\DOS.
    tree.dir("c/START/QUILLMAR.DAT");  // a directory of that name is no file
    tree.write("c/DOS/QUILLMAR.DAT", "");
    EXPECT_EQ(search("QUILLMAR.DAT"), "C:\\DOS\\QUILLMAR.DAT");
}

TEST_F(DosSearch, EmptyPathSearchesOnlyTheCurrentDirectory)
{
    tree.write("c/DOS/JUMP.BAT", "");
    dos_set_path("");
    EXPECT_EQ(search("JUMP.BAT"), "-");
    // Finding the file now shows that the miss before came from the empty PATH and not from the
    // file.
    dos_set_path("C:\\DOS");
    EXPECT_EQ(search("JUMP.BAT"), "C:\\DOS\\JUMP.BAT");
}

TEST_F(DosSearch, StartInNamesDriveAndDirectory)
{
    char cwd[DOS_DIR_MAX];
    ASSERT_EQ(dos_start_in("d:\\util"), 0);
    EXPECT_EQ(dos_get_drive(), 3);
    dos_get_cwd(3, cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "UTIL");
    EXPECT_EQ(dos_start_in("E:\\"), -1);
    // C is mapped but the directory is missing; the drive must stay D, so a failed start changes
    // nothing halfway.
    EXPECT_EQ(dos_start_in("C:\\NONE"), -1);
    EXPECT_EQ(dos_get_drive(), 3);
}

// These tests change the working directory of the whole process, so it is saved first and restored
// in TearDown, which runs before the tree member is destroyed.
struct HostCwd : ::testing::Test {
    TempTree tree;
    char saved[PATH_MAX];
    void SetUp() override
    {
        dos_reset();
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    }
    void TearDown() override
    {
        ASSERT_EQ(chdir(saved), 0);
        dos_reset();
    }
};

// Dist lies below both mapped folders. Through drive 2 it would be QM\DIST; drive 4 has the deeper
// root, so the directory is just DIST.
TEST_F(HostCwd, DeepestMappedFolderHoldingTheHostDirectoryWins)
{
    tree.dir("c/QM/Dist");
    dos_map_drive(2, tree.path("c").c_str());
    dos_map_drive(4, tree.path("c/QM").c_str());
    ASSERT_EQ(chdir(tree.path("c/QM/Dist").c_str()), 0);
    ASSERT_EQ(dos_start_from_host_cwd(), 0);
    EXPECT_EQ(dos_get_drive(), 4);
    char cwd[DOS_DIR_MAX];
    dos_get_cwd(4, cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "DIST");
    EXPECT_EQ(dos_host_cwd(), tree.path("c/QM/Dist"));
}

// Drive A is not mapped beforehand. Its root becomes the host directory itself, disk/sub, so the
// DOS current directory is the root and its text is empty.
TEST_F(HostCwd, OutsideEveryDriveTheHostDirectoryIsDriveA)
{
    tree.dir("c");
    tree.dir("disk/sub");
    dos_map_drive(2, tree.path("c").c_str());
    ASSERT_EQ(chdir(tree.path("disk/sub").c_str()), 0);
    ASSERT_EQ(dos_start_from_host_cwd(), 0);
    EXPECT_EQ(dos_get_drive(), 0);
    EXPECT_EQ(dos_host_cwd(), tree.path("disk/sub"));
    // Filled beforehand so that the empty text below must have been written by the call.
    char cwd[DOS_DIR_MAX] = "x";
    dos_get_cwd(0, cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "");
}

TEST_F(HostCwd, LastDirFileHoldsTheHostFolder)
{
    tree.dir("c/QM");
    dos_map_drive(2, tree.path("c").c_str());
    ASSERT_EQ(dos_start_in("C:\\QM"), 0);
    ASSERT_EQ(dos_write_last_dir(tree.path("last").c_str()), 0);
    EXPECT_EQ(tree.read("last"), tree.path("c/QM") + "\n");
    // A missing folder is not made for the file; the call fails instead.
    EXPECT_EQ(dos_write_last_dir(tree.path("none/last").c_str()), -1);
}

TEST_F(HostCwd, DefaultCLivesUnderTheUsersData)
{
    // The environment belongs to the whole process, so the old value is kept and put back at the
    // end.
    std::string old_data = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", tree.path("data").c_str(), 1);
    EXPECT_EQ(dos_default_c_folder(), tree.path("data") + "/qminst/C");
    ASSERT_EQ(dos_map_default_c(), 0);
    EXPECT_TRUE(dos_drive_mapped(2));
    // Until the first write, C is an empty disk and nothing is made for it.
    char found[DOS_PATH_MAX];
    dos_set_path("C:\\DOS");
    EXPECT_EQ(dos_search("JUMP.BAT", found, sizeof found), -1);
    EXPECT_EQ(dos_file_exists("C:\\AUTOEXEC.BAT"), 0);
    EXPECT_EQ(dos_open("C:\\AUTOEXEC.BAT", DOS_READ), -1);
    EXPECT_EQ(dos_chdir("C:\\"), 0);
    EXPECT_EQ(dos_chdir("C:\\QM"), -1);
    EXPECT_EQ(dos_mkdir("C:\\NEW\\QM"), -1);  // its parent cannot exist
    EXPECT_EQ(dos_open("C:\\QM\\QM.BAT", DOS_CREATE), -1);
    // Neither the reads nor the two refused writes above may have made the folder.
    EXPECT_FALSE(tree.exists("data"));
    // The first write into its root makes the folder and its parents.
    EXPECT_EQ(dos_mkdir("C:\\QM"), 0);
    EXPECT_TRUE(tree.exists("data/qminst/C/QM"));
    EXPECT_EQ(dos.drives[2].host_root, tree.path("data/qminst/C"));
    // Starts over with another data folder, so that creating a file is tested as the first write,
    // as making a directory was above.
    dos_reset();
    setenv("XDG_DATA_HOME", tree.path("other").c_str(), 1);
    ASSERT_EQ(dos_map_default_c(), 0);
    int f = dos_open("C:\\AUTOEXEC.BAT", DOS_CREATE);
    EXPECT_GE(f, 0);
    // The close has to come before the check, because a created file takes its name only then.
    dos_close(f);
    EXPECT_TRUE(tree.exists("other/qminst/C/AUTOEXEC.BAT"));

    dos_reset();  // an explicit C wins
    tree.dir("mine");
    dos_map_drive(2, tree.path("mine").c_str());
    ASSERT_EQ(dos_map_default_c(), 0);
    EXPECT_EQ(dos.drives[2].host_root, tree.path("mine"));
    if (old_data.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", old_data.c_str(), 1);
}

}  // namespace
