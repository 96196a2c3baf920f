// Saves away from the happy path: a folder that takes no new file (the file
// is written in place, and a failed write is undone byte for byte), a save
// killed half way (no temporary file may outlive it), and owner and mode.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <iterator>
#include <csignal>
#include <cstdlib>

#include "editor_harness.h"
#include "posix_files.h"

namespace {

constexpr int NOBODY = 65534;

// Runs body in a child process, as another user when the tests run as root,
// so that the folder's bits decide and not root's privilege; under a file-size
// limit when one is given. Returns body's result, or -1.
template <typename Body>
int in_child(bool other_user, rlim_t file_limit, Body body) {
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);
        if (file_limit != RLIM_INFINITY) {
            rlimit limit = {file_limit, file_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(100);
        }
        if (other_user && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(NOBODY) != 0 || setuid(NOBODY) != 0))
            _exit(101);
        _exit(body());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Keys that replace a loaded text of `old_lines` lines with `lines`.
Keys retype(int old_lines, const std::vector<std::string>& lines) {
    Keys keys = repeat_keys(key::ctrl('Y'), old_lines) + key::Ins;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) keys = keys + key::Enter;
        keys = keys + text_keys(lines[i]);
    }
    return keys;
}

std::vector<std::string> lines_of(int n, char c, int width) {
    return std::vector<std::string>(n, std::string(width, c));
}

// The save as the editor makes it: 0 saved, 1 refused with the write message.
int edit_and_save(const std::string& path, int old_lines, const std::vector<std::string>& lines) {
    run_editor({path}, retype(old_lines, lines) + key::F2);
    if (editor.changed == 0) return 0;
    return row_at_end(1).substr(1, 47) == "Unable to write file for save. Press any key..." ? 1 : 2;
}

struct InPlaceCase {
    const char* name;
    std::vector<std::string> old_lines, new_lines;
    rlim_t limit;
    bool saved;  // else the old bytes must be there
};

TEST(SafeWriter, FolderThatTakesNoNewFileIsWrittenInPlace) {
    const InPlaceCase cases[] = {
        {"a longer text", {"old text", "second"}, lines_of(50, 'w', 100), RLIM_INFINITY, true},
        {"a shorter text", lines_of(100, 'o', 48), {"short"}, RLIM_INFINITY, true},
        {"a file-size limit below the new text", lines_of(60, 'o', 40), lines_of(80, 'w', 100), 4096,
         false},
        // Writing the old bytes back past the limit would fail: only what
        // the new text overwrote may be written back.
        {"the old file already past the limit", lines_of(200, 'o', 48), lines_of(150, 'w', 100), 4096,
         false},
    };
    for (const InPlaceCase& c : cases) {
        TempDir dir;
        std::string folder = dir.file("locked");
        mkdir(folder.c_str(), 0755);
        std::string path = folder + "/notes.txt";
        std::string old = crlf(c.old_lines);
        write_file(path, old);
        chmod(path.c_str(), 0666);
        chmod(folder.c_str(), 0555);
        struct stat before, after;
        stat(path.c_str(), &before);
        int result = in_child(true, c.limit, [&] {
            return edit_and_save(path, static_cast<int>(c.old_lines.size()), c.new_lines);
        });
        EXPECT_EQ(result, c.saved ? 0 : 1) << c.name;
        EXPECT_EQ(read_file(path), c.saved ? crlf(c.new_lines) : old) << c.name;
        stat(path.c_str(), &after);
        EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
        EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"notes.txt"}) << c.name;
    }
}

TEST(SafeWriter, ImmutableFolderIsWrittenInPlace) {
    TempDir dir;
    std::string folder = dir.file("fixed");
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/notes.txt";
    write_file(path, "old text");
    if (std::system(("chattr +i '" + folder + "' 2>/dev/null").c_str()) != 0)
        GTEST_SKIP() << "this file system or user cannot make a folder immutable";
    int result = edit_and_save(path, 1, {"new text"});
    std::string now = read_file(path);
    std::vector<std::string> names = folder_entries(folder);
    EXPECT_EQ(std::system(("chattr -i '" + folder + "'").c_str()), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(now, "new text");
    EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
}

TEST(SafeWriter, KilledSaveLeavesNoTemporaryFile) {
    TempDir dir;
    std::string path = dir.file("big.txt");
    std::string old(100000, 'o');
    write_file(path, old);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        static SafeWriter writer;
        if (!safe_writer_open(&writer, path.c_str())) _exit(1);
        std::string chunk(1 << 20, 'n');
        for (int i = 0; i < 8; ++i) safe_writer_put(&writer, chunk.data(), chunk.size());
        if (write(ready[1], "r", 1) != 1) _exit(1);
        pause();  // half way: the text is written, not yet put in place
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Eight megabytes are on disk by now, yet the folder shows no new name.
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"big.txt"});
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{"big.txt"});
    EXPECT_EQ(read_file(path), old);
}

TEST(SafeWriter, SaveKeepsOwnerAndMode) {
    TempDir dir;
    std::string path = dir.file("owned.txt");
    write_file(path, "old");
    chmod(path.c_str(), 02640);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0);
    }
    struct stat before, after;
    stat(path.c_str(), &before);
    EXPECT_EQ(edit_and_save(path, 1, {"new"}), 0);
    EXPECT_EQ(read_file(path), "new");
    stat(path.c_str(), &after);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced whole, not written in place
}

// A writable file of another owner cannot be replaced by one of the saver's:
// it is written in place and keeps its owner, also in a sticky folder, where
// no one may rename over another's file.
TEST(SafeWriter, AnotherOwnersFileIsWrittenInPlaceKeepingItsOwner) {
    for (mode_t folder_mode : {0777, 01777}) {
        TempDir dir;
        std::string folder = dir.file("shared");
        mkdir(folder.c_str(), 0755);
        chmod(folder.c_str(), folder_mode);
        std::string path = folder + "/theirs.txt";
        write_file(path, "old text");
        chmod(path.c_str(), 0666);
        struct stat before, after;
        stat(path.c_str(), &before);
        int result = in_child(true, RLIM_INFINITY, [&] { return edit_and_save(path, 1, {"new text"}); });
        EXPECT_EQ(result, 0) << std::oct << folder_mode;
        EXPECT_EQ(read_file(path), "new text") << std::oct << folder_mode;
        stat(path.c_str(), &after);
        EXPECT_EQ(after.st_uid, before.st_uid) << std::oct << folder_mode;
        EXPECT_EQ(after.st_ino, before.st_ino) << std::oct << folder_mode;
        EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"theirs.txt"}) << std::oct << folder_mode;
    }
}

std::string kind_of(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return "none";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISCHR(info.st_mode)) return "device";
    return S_ISREG(info.st_mode) ? "file" : "other";
}

// A write reaches the file a name stands for: never a FIFO or a device in
// its place, never a link replaced. A link whose file does not exist yet
// makes that file; a chain of links without an end is refused.
TEST(SafeWriter, ANameThatIsNoFileIsNeverReplaced) {
    TempDir dir;
    std::string fifo = dir.file("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    symlink("pipe", dir.file("to-pipe").c_str());
    symlink("made.txt", dir.file("dangling").c_str());
    symlink("loop-b", dir.file("loop-a").c_str());
    symlink("loop-a", dir.file("loop-b").c_str());
    struct Case {
        std::string name;
        bool written;
        std::string kind_after;
    } cases[] = {
        {fifo, false, "fifo"},
        {dir.file("to-pipe"), false, "link"},
        {dir.file("loop-a"), false, "link"},
        {dir.file("dangling"), true, "link"},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // A device of its own, never a real one: the null device's numbers, where
    // the tests may make device nodes.
    if (mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        all.push_back({dir.file("null"), false, "device"});
    static SafeWriter writer;
    for (const Case& c : all) {
        bool opened = safe_writer_open(&writer, c.name.c_str());
        if (opened) {
            safe_writer_put(&writer, "text", 4);
            opened = safe_writer_commit(&writer);
        }
        EXPECT_EQ(opened, c.written) << c.name;
        EXPECT_EQ(kind_of(c.name), c.kind_after) << c.name;
    }
    EXPECT_EQ(kind_of(dir.file("loop-b")), "link");
    EXPECT_EQ(read_file(dir.file("made.txt")), "text");
    EXPECT_EQ(kind_of(fifo), "fifo");

    // Nor is a FIFO read as a text: the load would wait for ever.
    int code = run_editor({fifo}, {});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(kind_of(fifo), "fifo");
}

}  // namespace
