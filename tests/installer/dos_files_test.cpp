// DOS file handles: text mode turns CR LF into one line break and stops at
// Ctrl-Z, writes CR LF; a nearly full disk takes only part of a write and
// says so; a stamp set on a handle is the file's after it closes.
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace {

struct DosFiles : ::testing::Test {
    TempTree tree;
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/QM");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        dos_set_drive(2);
    }
    void TearDown() override { dos_reset(); }

    std::vector<std::string> read_lines(const std::string& bytes, int size)
    {
        tree.write("c/IN.TXT", bytes);
        std::vector<std::string> lines;
        int h = dos_open("C:\\IN.TXT", DOS_READ | DOS_TEXT);
        EXPECT_GE(h, 0);
        char line[300];
        while (dos_read_line(h, line, size) > 0) lines.push_back(line);
        dos_close(h);
        return lines;
    }
};

TEST_F(DosFiles, TextReadsTakeLinesAsTheCLibraryDoes)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(read_lines("PATH C:\\DOS\r\nPROMPT $p$g\r\n", 255), (Lines{"PATH C:\\DOS\n", "PROMPT $p$g\n"}));
    EXPECT_EQ(read_lines("A\r\n\r\nWIN", 255), (Lines{"A\n", "\n", "WIN"}));
    EXPECT_EQ(read_lines("A\rB\r\nC\n", 255), (Lines{"A\rB\n", "C\n"}));
    EXPECT_EQ(read_lines("A\r\nB\x1a" "C\r\nD\r\n", 255), (Lines{"A\n", "B"}));
    EXPECT_EQ(read_lines("\x1a" "A\r\n", 255), Lines{});
    EXPECT_EQ(read_lines("ABCDEFG\r\n", 4), (Lines{"ABC", "DEF", "G\n"}));
    EXPECT_EQ(read_lines("X\r", 255), (Lines{"X\r"}));
    std::string long_line(600, 'P');
    EXPECT_EQ(read_lines(long_line + "\r\n", 300), (Lines{long_line.substr(0, 299), long_line.substr(299, 299),
                                                          std::string("PP\n")}));
}

TEST_F(DosFiles, BinaryReadsKeepEveryByte)
{
    std::string bytes = std::string("A\r\nB\x1a\0C", 7);
    tree.write("c/BIN", bytes);
    int h = dos_open("C:\\BIN", DOS_READ);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_file_length(h), 7);
    char buf[16];
    EXPECT_EQ(dos_read(h, buf, 3), 3);
    EXPECT_EQ(dos_read(h, buf + 3, 16), 4);
    EXPECT_EQ(dos_read(h, buf, 16), 0);
    EXPECT_EQ(std::string(buf, 7).substr(3), bytes.substr(3));
    dos_close(h);
}

TEST_F(DosFiles, TextWritesStoreCrLf)
{
    int h = dos_open("C:\\QM\\QM.BAT", DOS_CREATE | DOS_TEXT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write_text(h, "ECHO OFF\nCLS\n"), 0);
    EXPECT_EQ(dos_write_text(h, "\n\nQM.BAT"), 0);
    EXPECT_EQ(dos_write_failed(h), 0);
    EXPECT_EQ(dos_close(h), 0);
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), "ECHO OFF\r\nCLS\r\n\r\n\r\nQM.BAT");
}

TEST_F(DosFiles, CreateEmptiesAnExistingFileAndNeedsItsParent)
{
    tree.write("c/QM/OLD.TXT", "old contents");
    int h = dos_open("c:\\qm\\old.txt", DOS_CREATE);
    ASSERT_GE(h, 0);
    dos_close(h);
    EXPECT_EQ(tree.read("c/QM/OLD.TXT"), "");
    EXPECT_EQ(dos_open("C:\\NONE\\NEW.TXT", DOS_CREATE), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_PATH_NOT_FOUND);
    EXPECT_EQ(dos_open("C:\\MISSING.TXT", DOS_READ), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open("C:\\QM", DOS_READ), -1);    // a directory is no file
    EXPECT_EQ(dos_open("C:\\QM", DOS_CREATE), -1);
}

TEST_F(DosFiles, AFullDiskTakesPartOfAWriteAndFreesDeletedBytes)
{
    tree.write("c/OLD.DAT", std::string(10, 'o'));
    dos_set_free_space(2, 6);
    int h = dos_open("C:\\NEW.DAT", DOS_CREATE);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "12345678", 8), 6);
    EXPECT_EQ(dos.last_error, DOS_ERR_DISK_FULL);
    EXPECT_EQ(dos_write(h, "9", 1), 0);
    EXPECT_EQ(dos_write_failed(h), 1);
    dos_close(h);
    EXPECT_EQ(tree.read("c/NEW.DAT"), "123456");

    ASSERT_EQ(dos_delete("C:\\OLD.DAT"), 0);  // ten bytes come back
    h = dos_open("C:\\NEW.DAT", DOS_CREATE | DOS_TEXT);  // the old six only once the new file replaces it
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "ABCDEFGH\nXY", 11), 9);  // the CR LF fits, "XY" does not
    dos_close(h);
    EXPECT_EQ(tree.read("c/NEW.DAT"), "ABCDEFGH\r\n");
    EXPECT_EQ(dos.drives[2].free_space, 6);
}

TEST_F(DosFiles, TextWriteCutInsideALineBreakCountsItUnwritten)
{
    dos_set_free_space(2, 3);
    int h = dos_open("C:\\T.TXT", DOS_CREATE | DOS_TEXT);
    ASSERT_GE(h, 0);
    EXPECT_EQ(dos_write(h, "AB\nC", 4), 2);
    EXPECT_EQ(dos_write_text(h, "X"), -1);
    dos_close(h);
    EXPECT_EQ(tree.read("c/T.TXT"), "AB\r");
}

TEST_F(DosFiles, StampSetOnAHandleIsTheFilesAfterClose)
{
    tree.write("c/SRC", "data");
    set_host_mtime(tree.path("c/SRC"), 700000000, 123456789);
    int src = dos_open("C:\\SRC", DOS_READ);
    int dst = dos_open("C:\\DST", DOS_CREATE);
    ASSERT_GE(src, 0);
    ASSERT_GE(dst, 0);
    DosFileTime stamp;
    ASSERT_EQ(dos_get_time(src, &stamp), 0);
    EXPECT_EQ(stamp.seconds, 700000000);
    ASSERT_EQ(dos_set_time(dst, &stamp), 0);
    EXPECT_EQ(dos_write(dst, "data", 4), 4);  // a write after the set does not win
    dos_close(dst);
    dos_close(src);
    long long seconds = 0;
    long nanos = 0;
    ASSERT_TRUE(host_mtime(tree.path("c/DST"), &seconds, &nanos));
    EXPECT_EQ(seconds, 700000000);
    EXPECT_EQ(nanos, 123456789);
}

TEST_F(DosFiles, HandlesRunOutAndBadHandlesFail)
{
    tree.write("c/F", "x");
    std::vector<int> open;
    for (int i = 0; i < DOS_HANDLE_COUNT; ++i) open.push_back(dos_open("C:\\F", DOS_READ));
    for (int h : open) ASSERT_GE(h, 0);
    EXPECT_EQ(dos_open("C:\\F", DOS_READ), -1);
    EXPECT_EQ(dos.last_error, DOS_ERR_TOO_MANY_FILES);
    dos_close(open[5]);
    EXPECT_EQ(dos_open("C:\\F", DOS_READ), open[5]);
    EXPECT_EQ(dos_close(DOS_HANDLE_COUNT), -1);
    EXPECT_EQ(dos_read(-1, nullptr, 0), -1);
    dos_close_all();
    EXPECT_EQ(dos_close(open[0]), -1);
}

// A created file takes its name only when closed: a hidden file of a killed
// run goes, a file made meanwhile is replaced by the finished one, and a
// replaced file keeps its mode with its set-id bits, and its owner.
// A created file with its bytes written, not yet closed.
int create_with(const char* dos_path, const std::string& bytes)
{
    int h = dos_open(dos_path, DOS_CREATE);
    EXPECT_GE(h, 0);
    EXPECT_EQ(dos_write(h, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    return h;
}

TEST_F(DosFiles, HiddenFileOfAKilledRunGoesWhenTheFileIsWrittenAgain)
{
    tree.write("c/QM/QM.BAT", "old\r\n");
    tree.write("c/QM/.QM.BAT.qminst", "half of an earlier run");
    int h = create_with("C:\\QM\\QM.BAT", "new\r\n");
    ASSERT_EQ(dos_close(h), 0);
    EXPECT_EQ(tree.read("c/QM/QM.BAT"), "new\r\n");
    EXPECT_FALSE(tree.exists("c/QM/.QM.BAT.qminst"));
}

TEST_F(DosFiles, FileMadeMeanwhileIsReplacedByTheFinishedOne)
{
    int h = create_with("C:\\QM\\NEW.TXT", "ours\r\n");
    EXPECT_FALSE(tree.exists("c/QM/NEW.TXT"));
    tree.write("c/QM/NEW.TXT", "made meanwhile\r\n");
    ASSERT_EQ(dos_close(h), 0);
    EXPECT_EQ(tree.read("c/QM/NEW.TXT"), "ours\r\n");
    EXPECT_FALSE(tree.exists("c/QM/.NEW.TXT.qminst"));
}

TEST_F(DosFiles, ReplacedFileKeepsItsModeWithSetIdBitsAndItsOwner)
{
    // As root the old file has another owner, so the new one changes owner,
    // which clears set-id bits; as a user the writes would clear them.
    bool root = geteuid() == 0;
    uid_t owner = root ? 4321 : geteuid();
    gid_t group = root ? 4321 : getegid();
    tree.write("c/QM/TOOL.EXE", "old");
    ASSERT_EQ(chown(tree.path("c/QM/TOOL.EXE").c_str(), owner, group), 0);
    ASSERT_EQ(chmod(tree.path("c/QM/TOOL.EXE").c_str(), 06755), 0);
    int h = create_with("C:\\QM\\TOOL.EXE", "new bytes");
    ASSERT_EQ(dos_close(h), 0);
    struct stat st{};
    ASSERT_EQ(stat(tree.path("c/QM/TOOL.EXE").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 06755u);
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(tree.read("c/QM/TOOL.EXE"), "new bytes");
}

}  // namespace
