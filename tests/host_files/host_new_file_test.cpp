// The host-file writer's promises, one test each: a new file is seen under
// its final name only once named, whole; a dropped one leaves nothing; a
// replacement takes the old file's place in one step with its owner and mode
// (set-id bits too); a hidden file left by a killed run goes; a file made
// meanwhile is never overwritten by the link; bare names have a folder.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "host_new_file.h"

namespace {

class HostNewFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/host-new-file-XXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        folder = name;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string path(const std::string& name) const { return folder + "/" + name; }
    std::set<std::string> entries() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Opens a new file for `name` and writes `text` to it.
    void open_and_write(HostNewFile* f, const std::string& name, HiddenName naming, const std::string& text)
    {
        ASSERT_GE(host_new_file_open(f, path(name), naming, naming == HiddenName::Fixed ? ".tag" : ".tag-", 0666),
                  0);
        ASSERT_EQ(write(f->fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    std::string folder;
};

std::string read_all(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write_all(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

struct stat stat_of(const std::string& name)
{
    struct stat st{};
    EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
    return st;
}

TEST(HostFolderOf, EveryPathHasAFolder)
{
    struct Case {
        const char* path;
        const char* folder;
    } cases[] = {
        {"FILE", "."}, {"/FILE", "/"}, {"a/b", "a"}, {"/a/b/c.txt", "/a/b"}, {"./x", "."},
    };
    for (const Case& c : cases) EXPECT_EQ(host_folder_of(c.path), c.folder) << c.path;
}

TEST_F(HostNewFileTest, NewFileIsSeenOnlyOnceNamedAndWhole)
{
    for (HiddenName naming : {HiddenName::Fixed, HiddenName::Fresh}) {
        SCOPED_TRACE(naming == HiddenName::Fixed ? "fixed" : "fresh");
        std::filesystem::remove_all(path("new.txt"));
        HostNewFile f;
        open_and_write(&f, "new.txt", naming, "all of it\n");
        EXPECT_TRUE(entries().empty()) << "the bytes wait without a name";
        ASSERT_EQ(host_new_file_settle(&f, nullptr), 0);
        ASSERT_EQ(host_new_file_name_final(&f), 0);
        EXPECT_EQ(entries(), std::set<std::string>{"new.txt"});
        EXPECT_EQ(read_all(path("new.txt")), "all of it\n");
        host_new_file_drop(&f);  // named: only the descriptor goes
        EXPECT_EQ(read_all(path("new.txt")), "all of it\n");
    }
}

TEST_F(HostNewFileTest, DroppedFileLeavesTheOldOneAndNothingElse)
{
    write_all(path("keep.txt"), "old\n");
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "after its hidden name" : "unnamed");
        HostNewFile f;
        open_and_write(&f, "keep.txt", HiddenName::Fixed, "new\n");
        if (hidden) {
            ASSERT_EQ(host_new_file_name_hidden(&f), 0);
        }
        host_new_file_drop(&f);
        EXPECT_EQ(f.fd, -1);
        EXPECT_EQ(entries(), std::set<std::string>{"keep.txt"});
        EXPECT_EQ(read_all(path("keep.txt")), "old\n");
    }
}

TEST_F(HostNewFileTest, ReplacementTakesTheOldPlaceInOneRename)
{
    for (HiddenName naming : {HiddenName::Fixed, HiddenName::Fresh}) {
        SCOPED_TRACE(naming == HiddenName::Fixed ? "fixed" : "fresh");
        write_all(path("doc.txt"), "old text\n");
        ino_t old_inode = stat_of(path("doc.txt")).st_ino;
        HostNewFile f;
        open_and_write(&f, "doc.txt", naming, "new text\n");
        ASSERT_EQ(host_new_file_name_hidden(&f), 0);
        ASSERT_FALSE(f.hidden.empty());
        EXPECT_EQ(host_folder_of(f.hidden), folder) << "beside the final file, on its file system";
        EXPECT_EQ(f.hidden.substr(folder.size() + 1, 1), ".") << "hidden";
        EXPECT_EQ(read_all(path("doc.txt")), "old text\n") << "the old file stays until the rename";
        ASSERT_EQ(host_new_file_take_place(&f), 0);
        EXPECT_TRUE(f.hidden.empty());
        EXPECT_EQ(entries(), std::set<std::string>{"doc.txt"});
        EXPECT_EQ(read_all(path("doc.txt")), "new text\n");
        EXPECT_NE(stat_of(path("doc.txt")).st_ino, old_inode);
        host_new_file_drop(&f);
    }
}

TEST_F(HostNewFileTest, FreshHiddenNamesDifferAndFixedOnesFollowTheFile)
{
    HostNewFile a, b, c;
    open_and_write(&a, "x", HiddenName::Fresh, "a");
    open_and_write(&b, "x", HiddenName::Fresh, "b");
    open_and_write(&c, "x", HiddenName::Fixed, "c");
    ASSERT_EQ(host_new_file_name_hidden(&a), 0);
    ASSERT_EQ(host_new_file_name_hidden(&b), 0);
    ASSERT_EQ(host_new_file_name_hidden(&c), 0);
    EXPECT_NE(a.hidden, b.hidden);
    EXPECT_EQ(a.hidden.size(), path(".tag-XXXXXX").size());
    EXPECT_EQ(c.hidden, path(".x.tag"));
    for (HostNewFile* f : {&a, &b, &c}) host_new_file_drop(f);
    EXPECT_TRUE(entries().empty());
}

TEST_F(HostNewFileTest, HiddenFileOfAKilledRunIsRemovedAndAFolderOfThatNameStays)
{
    write_all(path("a.txt"), "old\n");
    write_all(path(".a.txt.tag"), "left by a killed run");
    HostNewFile f;
    open_and_write(&f, "a.txt", HiddenName::Fixed, "new\n");
    ASSERT_EQ(host_new_file_name_hidden(&f), 0);
    EXPECT_EQ(read_all(path(".a.txt.tag")), "new\n");
    ASSERT_EQ(host_new_file_take_place(&f), 0);
    host_new_file_drop(&f);
    EXPECT_EQ(entries(), std::set<std::string>{"a.txt"});
    EXPECT_EQ(read_all(path("a.txt")), "new\n");

    // Not a file of ours: it stays, and the new file cannot be named.
    ASSERT_EQ(mkdir(path(".a.txt.tag").c_str(), 0755), 0);
    open_and_write(&f, "a.txt", HiddenName::Fixed, "newer\n");
    EXPECT_EQ(host_new_file_name_hidden(&f), -1);
    host_new_file_drop(&f);
    EXPECT_TRUE(std::filesystem::is_directory(path(".a.txt.tag")));
    EXPECT_EQ(read_all(path("a.txt")), "new\n");
}

TEST_F(HostNewFileTest, FileMadeMeanwhileIsNotOverwrittenByTheLink)
{
    HostNewFile f;
    open_and_write(&f, "late.txt", HiddenName::Fixed, "ours\n");
    write_all(path("late.txt"), "theirs\n");
    errno = 0;
    EXPECT_EQ(host_new_file_name_final(&f), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_all(path("late.txt")), "theirs\n");
    host_new_file_drop(&f);
    EXPECT_EQ(entries(), std::set<std::string>{"late.txt"});
}

TEST_F(HostNewFileTest, FailedRenameLeavesNoHiddenFile)
{
    // The final name is a folder that is not empty: the rename is refused.
    ASSERT_EQ(mkdir(path("busy").c_str(), 0755), 0);
    write_all(path("busy/inside"), "");
    HostNewFile f;
    open_and_write(&f, "busy", HiddenName::Fixed, "bytes");
    ASSERT_EQ(host_new_file_name_hidden(&f), 0);
    errno = 0;
    EXPECT_EQ(host_new_file_take_place(&f), -1);
    EXPECT_NE(errno, 0);
    host_new_file_drop(&f);
    EXPECT_EQ(entries(), std::set<std::string>{"busy"});
}

// The mode goes on after the owner and after the bytes: a change of owner
// clears set-id bits, and so does a write by a user without the privilege.
TEST_F(HostNewFileTest, ReplacementKeepsOwnerAndModeWithSetIdBits)
{
    bool root = geteuid() == 0;
    // Root gives the old file another owner, so that the new one must change
    // owner; any user's own file needs none.
    uid_t owner = root ? 4321 : geteuid();
    gid_t group = root ? 4321 : getegid();
    for (OwnerChange change : {OwnerChange::Always, OwnerChange::WhenUnequal}) {
        SCOPED_TRACE(change == OwnerChange::Always ? "always" : "when unequal");
        write_all(path("tool"), "old");
        ASSERT_EQ(chown(path("tool").c_str(), owner, group), 0);
        ASSERT_EQ(chmod(path("tool").c_str(), 06751), 0);
        struct stat old = stat_of(path("tool"));
        HostNewFile f;
        ASSERT_GE(host_new_file_open(&f, path("tool"), HiddenName::Fixed, ".tag", 0600), 0);
        ASSERT_EQ(host_new_file_keep_owner(&f, old.st_uid, old.st_gid, change), 0);
        ASSERT_EQ(write(f.fd, "new", 3), 3);
        ASSERT_EQ(host_new_file_settle(&f, &old), 0);
        ASSERT_EQ(host_new_file_name_hidden(&f), 0);
        ASSERT_EQ(host_new_file_take_place(&f), 0);
        host_new_file_drop(&f);
        struct stat now = stat_of(path("tool"));
        EXPECT_EQ(now.st_mode & 07777, 06751u);
        EXPECT_EQ(now.st_uid, owner);
        EXPECT_EQ(now.st_gid, group);
        EXPECT_EQ(read_all(path("tool")), "new");
    }
}

TEST_F(HostNewFileTest, AnOwnerThisUserCannotGiveIsRefused)
{
    if (geteuid() == 0) GTEST_SKIP() << "root may give any owner";
    HostNewFile f;
    open_and_write(&f, "x", HiddenName::Fixed, "");
    for (OwnerChange change : {OwnerChange::Always, OwnerChange::WhenUnequal}) {
        errno = 0;
        EXPECT_EQ(host_new_file_keep_owner(&f, geteuid() + 1, getegid(), change), -1);
        EXPECT_EQ(errno, EPERM);
    }
    host_new_file_drop(&f);
}

TEST_F(HostNewFileTest, SyncedFolderOfABareNameIsTheCurrentOne)
{
    // A bare name's folder is "."; the new file is made there, not in a
    // folder named like the file.
    std::string was = std::filesystem::current_path();
    ASSERT_EQ(chdir(folder.c_str()), 0);
    HostNewFile f;
    int fd = host_new_file_open(&f, "bare.txt", HiddenName::Fixed, ".tag", 0666);
    bool named = fd >= 0 && host_new_file_name_final(&f) == 0;
    host_sync_folder(host_folder_of("bare.txt"));
    host_new_file_drop(&f);
    ASSERT_EQ(chdir(was.c_str()), 0);
    EXPECT_TRUE(named);
    EXPECT_EQ(entries(), std::set<std::string>{"bare.txt"});
}

}  // namespace
