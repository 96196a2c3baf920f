// A file the installer creates over DOS takes its name only when closed, and
// keeps what the host-file writer promises under the DOS layer: a hidden file
// of a killed run goes, a file made meanwhile is replaced by the finished
// one, and a replaced file's mode survives with its set-id bits.
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DosNewFiles : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/QM");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        dos_set_drive(2);
    }
    void TearDown() override { dos_reset(); }

    int create(const char* dos_path, const std::string& bytes)
    {
        int h = dos_open(dos_path, DOS_CREATE);
        EXPECT_GE(h, 0);
        EXPECT_EQ(dos_write(h, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
        return h;
    }
};

TEST_F(DosNewFiles, HiddenFileOfAKilledRunGoesWhenTheFileIsWrittenAgain)
{
    tree.write("c/QM/QM.BAT", "old\r\n");
    tree.write("c/QM/.QM.BAT.qminst", "half of an earlier run");
    int h = create("C:\\QM\\QM.BAT", "new\r\n");
    ASSERT_EQ(dos_close(h), 0);
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), "new\r\n");
    EXPECT_FALSE(tree.exists("c/QM/.QM.BAT.qminst"));
}

TEST_F(DosNewFiles, FileMadeMeanwhileIsReplacedByTheFinishedOne)
{
    int h = create("C:\\QM\\NEW.TXT", "ours\r\n");
    EXPECT_FALSE(tree.exists("c/QM/NEW.TXT"));
    tree.write("c/QM/NEW.TXT", "made meanwhile\r\n");
    ASSERT_EQ(dos_close(h), 0);
    EXPECT_EQ(tree.read("c/QM/NEW.TXT"), "ours\r\n");
    EXPECT_FALSE(tree.exists("c/QM/.NEW.TXT.qminst"));
}

TEST_F(DosNewFiles, ReplacedFileKeepsItsModeWithSetIdBitsAndItsOwner)
{
    // As root the old file has another owner, so the new one changes owner,
    // which clears set-id bits; as a user the writes would clear them.
    bool root = geteuid() == 0;
    uid_t owner = root ? 4321 : geteuid();
    gid_t group = root ? 4321 : getegid();
    tree.write("c/QM/TOOL.EXE", "old");
    ASSERT_EQ(chown(tree.path("c/QM/TOOL.EXE").c_str(), owner, group), 0);
    ASSERT_EQ(chmod(tree.path("c/QM/TOOL.EXE").c_str(), 06755), 0);
    int h = create("C:\\QM\\TOOL.EXE", "new bytes");
    ASSERT_EQ(dos_close(h), 0);
    struct stat st{};
    ASSERT_EQ(stat(tree.path("c/QM/TOOL.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(tree.read("c/QM/TOOL.EXE"), "new bytes");
}

}  // namespace
