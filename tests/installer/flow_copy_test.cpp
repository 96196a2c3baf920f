// copy_file and the copy's progress bars, the dialog's path rules and the
// making of the target directory: block counts, stamps, failure codes with no
// partial file left (a full disk or a file-size limit), a copy onto itself,
// bars held inside their frames.
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"
#include "file_copy.h"
#include "installer_state.h"
#include "locations.h"
#include "start_location.h"
#include "ui/graphics.h"
#include "ui/host.h"

#include <gtest/gtest.h>
#include <csignal>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Copy : ::testing::Test {
    TempTree tree;
    uint32_t calls_per_drawing = 0;  // the drawing calls of one drawing of the bars
    void SetUp() override
    {
        dos_reset();
        tree.dir("c/QM");
        tree.dir("c/START");
        tree.dir("d");
        ASSERT_EQ(dos_map_drive(2, tree.path("c").c_str()), 0);
        ASSERT_EQ(dos_map_drive(3, tree.path("d").c_str()), 0);
        ASSERT_EQ(dos_start_in("C:\\START"), 0);
        uint32_t before = screen.changes;
        show_copy_progress();
        calls_per_drawing = screen.changes - before;
        ASSERT_GT(calls_per_drawing, 0u);
        installer = InstallerState{};
        read_start_location();
    }
    void TearDown() override
    {
        dos_reset();
        host.input_ended = false;
        host.end_reason.clear();
    }
    // The copy's result; `drawings` counts how often it drew the bars.
    int copy(const char* from, const char* to, CopyWatch watch = CopyWatch::bars, int* drawings = nullptr)
    {
        uint32_t before = screen.changes;
        int code = copy_file(from, to, installer.copy_buffer, COPY_BUFFER_SIZE, watch);
        uint32_t calls = screen.changes - before;
        EXPECT_EQ(calls % calls_per_drawing, 0u) << "drawing calls beside the bars";
        if (drawings) *drawings = static_cast<int>(calls / calls_per_drawing);
        return code;
    }
};

// A watched copy draws the bars after every block and once at the end; an
// unwatched one draws nothing. Both count the bytes and keep the stamp.
TEST_F(Copy, BlocksBarsAndStamp)
{
    struct Case {
        size_t size;
        int drawings;
    } cases[] = {{25000, 4}, {0, 1}, {10000, 2}, {10001, 3}};
    for (const Case& c : cases) {
        for (CopyWatch watch : {CopyWatch::bars, CopyWatch::unwatched}) {
            bool watched = watch == CopyWatch::bars;
            std::string bytes(c.size, 'q');
            for (size_t i = 0; i < c.size; ++i) bytes[i] = static_cast<char>(i % 251);
            tree.write("c/SRC.BIN", bytes);
            set_host_mtime(tree.path("c/SRC.BIN"), 600000000, 500000000);
            tree.write("c/QM/DST.BIN", std::string(40000, 'o'));  // an old copy, longer
            set_host_mtime(tree.path("c/QM/DST.BIN"), 900000000, 0);
            installer.total_done = 7;
            int drawings = -1;
            EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\QM\\DST.BIN", watch, &drawings), COPY_OK);
            EXPECT_EQ(drawings, watched ? c.drawings : 0) << c.size << (watched ? " watched" : " unwatched");
            EXPECT_EQ(tree.read("c/QM/DST.BIN"), bytes);
            // The bars' drawing makes an empty file's size 1, so that no bar divides by 0.
            EXPECT_EQ(installer.file_size, static_cast<int32_t>(c.size == 0 && watched ? 1 : c.size));
            EXPECT_EQ(installer.file_done, static_cast<int32_t>(c.size));
            EXPECT_EQ(installer.total_done, 7 + static_cast<int32_t>(c.size));
            long long seconds = 0;
            long nanos = 0;
            ASSERT_TRUE(host_mtime(tree.path("c/QM/DST.BIN"), &seconds, &nanos));
            EXPECT_EQ(seconds, 600000000);
            EXPECT_EQ(nanos, 500000000);
        }
    }
}

TEST_F(Copy, FailuresLeaveNoPartialFile)
{
    tree.write("c/SRC.BIN", std::string(25000, 's'));
    EXPECT_EQ(copy("C:\\NONE.BIN", "C:\\QM\\DST.BIN"), COPY_NO_SOURCE);
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\NODIR\\DST.BIN"), COPY_NO_DESTINATION);
    tree.dir("c/QM/ADIR");
    EXPECT_EQ(copy("C:\\SRC.BIN", "C:\\QM\\ADIR"), COPY_NO_DESTINATION);

    dos_set_free_space(3, 15000);
    int drawings = -1;
    EXPECT_EQ(copy("C:\\SRC.BIN", "D:\\DST.BIN", CopyWatch::bars, &drawings), COPY_SHORT_WRITE);
    EXPECT_EQ(drawings, 1);  // after the first block, never after the failure
    EXPECT_FALSE(tree.exists("d/DST.BIN"));
}

// Under a file-size limit a write past it fails like one on a full disk,
// also when the limit falls between two blocks. The limit is set in a child
// process, whose exit code carries the result.
TEST_F(Copy, AFileSizeLimitIsAFullDisk)
{
    tree.write("c/SRC.BIN", std::string(25000, 's'));
    for (rlim_t limit : {rlim_t{15000}, rlim_t{COPY_BUFFER_SIZE}}) {
        pid_t pid = fork();
        if (pid == 0) {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit r = {limit, limit};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(100);
            int code = copy("C:\\SRC.BIN", "D:\\DST.BIN");
            _exit(code + (tree.exists("d/DST.BIN") ? 10 : 0));
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), COPY_SHORT_WRITE) << "limit " << limit << " (10 and more: a partial file left)";
    }
}

// Every copy stops after the block in which a close came, the unwatched ones
// too: the file it would replace keeps its bytes.
TEST_F(Copy, CopiesStopAfterACloseAndKeepTheOldFile)
{
    tree.write("c/SRC.BIN", std::string(25000, 's'));
    for (CopyWatch watch : {CopyWatch::bars, CopyWatch::unwatched}) {
        tree.write("d/DST.BIN", "the old file");
        host_end_input("the window was closed");
        int drawings = -1;
        EXPECT_EQ(copy("C:\\SRC.BIN", "D:\\DST.BIN", watch, &drawings), COPY_STOPPED);
        EXPECT_EQ(drawings, watch == CopyWatch::bars ? 1 : 0);
        EXPECT_EQ(tree.read("d/DST.BIN"), "the old file");
        host.input_ended = false;
    }
}

TEST_F(Copy, OntoItselfKeepsTheFile)
{
    tree.write("c/QM/FILE.EXE", "precious");
    int drawings = -1;
    EXPECT_EQ(copy("C:\\QM\\FILE.EXE", "c:\\qm\\.\\file.exe", CopyWatch::bars, &drawings), COPY_OK);
    EXPECT_EQ(tree.read("c/QM/FILE.EXE"), "precious");
    EXPECT_EQ(drawings, 1);
}

TEST_F(Copy, ProgressBarsStayInsideTheirFrames)
{
    struct Case {
        int32_t file_done, file_size, total_done, total_expected;
        int file_right, total_right;  // the last blue column of each bar
    } cases[] = {
        {0, 0, 0, 0, 141, 141},
        {10000, 25000, 10000, 387225, 141 + 161, 141 + 10},
        {25000, 25000, 387225, 387225, 544, 544},
        {30, 10, 600000, 387225, 544, 544},
        {2000000000, 2000000000, 2000000000, 387225, 544, 544},
    };
    for (const Case& c : cases) {
        graphics_reset();
        installer.file_done = c.file_done;
        installer.file_size = c.file_size;
        installer.total_done = c.total_done;
        installer.total_expected = c.total_expected;
        show_copy_progress();
        auto right_end = [](int y) {
            int last = -1;
            for (int x = 0; x < SCREEN_WIDTH; ++x) {
                if (screen.pixels[y][x] == 1) last = x;
            }
            return last;
        };
        EXPECT_EQ(right_end(255), c.file_right) << c.file_done;
        EXPECT_EQ(right_end(270), c.total_right) << c.total_done;
        EXPECT_EQ(screen.pixels[251][140], 0);
        EXPECT_EQ(screen.pixels[250][141], 0);
    }
}

TEST(PathRules, AcceptedPathsAreNormalised)
{
    struct Case {
        const char* typed;
        const char* result;
    } cases[] = {{"D:", "D:\\"}, {"D:\\QM\\", "D:\\QM"}, {"D:\\", "D:\\"}, {"\\QM\\", "\\QM"},
                 {"", ""},       {"\\", "\\"},         {"QM", "QM"},     {"C:\\A\\\\", "C:\\A\\"}};
    for (const Case& c : cases) {
        char work[256];
        std::snprintf(work, sizeof work, "%s", c.typed);
        normalise_path(work, sizeof work);
        EXPECT_STREQ(work, c.result) << c.typed;
    }
    char joined[64];
    join_path(joined, sizeof joined, "C:\\", "QM.BAT");
    EXPECT_STREQ(joined, "C:\\QM.BAT");
    join_path(joined, sizeof joined, "C:\\QM", "QM.BAT");
    EXPECT_STREQ(joined, "C:\\QM\\QM.BAT");
}

TEST_F(Copy, MakeTargetDirReturnsToTheStart)
{
    tree.write("c/AFILE", "");
    tree.dir("d/OLD");
    struct Case {
        const char* path;
        int result;
        const char* made;  // a host folder that must exist afterwards ("" none)
    } cases[] = {
        {"C:\\QM", 0, "c/QM"},    {"C:\\NEW", 0, "c/NEW"},   {"C:\\NEW2\\QM", 1, ""},
        {"D:\\OLD", 0, "d/OLD"},  {"D:\\", 0, "d"},          {"E:\\QM", 1, ""},
        {"\\QM", 1, ""},          {"C:\\AFILE", 1, ""},      {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make_target_dir(c.path), c.result) << c.path;
        if (c.made[0] != '\0') {
            EXPECT_TRUE(tree.exists(c.made)) << c.path;
        }
        EXPECT_EQ(dos_get_drive(), 2) << c.path;
        EXPECT_EQ(dos_host_cwd(), tree.path("c/START")) << c.path;
    }
    EXPECT_FALSE(tree.exists("c/NEW2"));
    char cwd[DOS_DIR_MAX];
    dos_get_cwd(3, cwd, sizeof cwd);
    EXPECT_STREQ(cwd, "");  // D's own directory is where the last change left it: D:\ .
}

}  // namespace
