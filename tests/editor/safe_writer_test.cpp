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

#include "editor_state.h"
#include "editor_harness.h"
#include "posix_files.h"

namespace {

constexpr int NOBODY = 65534;

// Runs body in a child process, as another user when the tests run as root,
// so that the folder's bits decide and not root's privilege; under a file-size
// limit when one is given. Returns body's result, 128 + the signal that ended
// the child, or -1.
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
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

// An ordinary user's write clears a file's set-user-id and set-group-id bits
// (a root writer keeps them), so the saver's own file must take them again,
// and so must the file itself when its owner writes it in place (here in a
// folder the owner may not write).
TEST(SafeWriter, SaveByAnOrdinaryUserKeepsSetIdBits) {
    for (bool in_place : {false, true}) {
        for (mode_t mode : {04755, 02755, 06750}) {
            TempDir dir;
            chmod(dir.path.c_str(), in_place ? 0755 : 0777);
            std::string path = dir.file("tool.sh");
            write_file(path, "old");
            if (geteuid() == 0) {
                ASSERT_EQ(chown(path.c_str(), NOBODY, NOBODY), 0);
            } else if (in_place) {
                chmod(dir.path.c_str(), 0555);
            }
            chmod(path.c_str(), mode);  // after the chown, which clears the bits
            struct stat before, after;
            stat(path.c_str(), &before);
            EXPECT_EQ(in_child(true, RLIM_INFINITY, [&] { return edit_and_save(path, 1, {"new"}); }), 0);
            chmod(dir.path.c_str(), 0755);
            EXPECT_EQ(read_file(path), "new");
            stat(path.c_str(), &after);
            EXPECT_EQ(after.st_ino == before.st_ino, in_place) << "in place " << in_place;
            EXPECT_EQ(after.st_mode & 07777, mode) << std::oct << mode << " in place " << in_place;
        }
    }
}

// A writable file of another owner cannot be replaced by one of the saver's:
// it is written in place and keeps its owner, also in a sticky folder, where
// no one may rename over another's file.
TEST(SafeWriter, AnotherOwnersFileIsWrittenInPlaceKeepingItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "another owner's file needs a second user";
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

// A save killed between its steps leaves the new text where the user is
// told of it: an in-place save keeps a copy of it (where an emergency copy
// goes) until the file is synced, and a replacing save's temporary file has
// a name from its link to its rename. The next load names what was left.
SaveStep kill_at;
void kill_at_step(SaveStep step) {
    if (step == kill_at) raise(SIGKILL);
}

// The path that row 1 names after `head`, without its ". Press any key..."
// and the "..." of a path cut at its start.
std::string named_on_row_1(const std::string& head) {
    std::string row = row_at_end(1);
    const std::string tail = ". Press any key...";
    size_t end = row.find(tail);
    if (row.compare(1, head.size(), head) != 0 || end == std::string::npos) return "(row 1: " + row + ")";
    std::string path = row.substr(1 + head.size(), end - 1 - head.size());
    return path.compare(0, 3, "...") == 0 ? path.substr(3) : path;
}

bool ends_with(const std::string& text, const std::string& end) {
    return end.size() > 4 && text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(SafeWriter, InterruptedSaveLeavesTheNewTextAndTheNextLoadNamesIt) {
    enum Setup { HardLink, LockedFolder, OtherOwner, Plain };
    struct Case {
        const char* name;
        Setup setup;
        SaveStep step;
        bool torn;            // killed with the file partly written
        const char* left_in;  // where the new text stays: "beside", "state", "temporary", "state temporary"
    } cases[] = {
        {"hard links, copy kept", HardLink, SaveStep::CopyKept, false, "beside"},
        {"hard links, half written", HardLink, SaveStep::PartWritten, true, "beside"},
        {"locked folder, half written", LockedFolder, SaveStep::PartWritten, true, "state"},
        {"locked folder, copy not yet named", LockedFolder, SaveStep::Named, false, "state temporary"},
        {"another owner's file, half written", OtherOwner, SaveStep::PartWritten, true, "beside"},
        {"named, not yet renamed", Plain, SaveStep::Named, false, "temporary"},
    };
    const std::vector<std::string> old_lines = lines_of(20, 'o', 40);
    const std::vector<std::string> new_lines = lines_of(2000, 'n', 100);  // several pieces
    for (const Case& c : cases) {
        if (c.setup == OtherOwner && geteuid() != 0) continue;  // needs a second user
        TempDir dir;
        std::string folder = dir.file("f");
        mkdir(folder.c_str(), 0777);
        chmod(folder.c_str(), 0777);
        std::string state = dir.file("state");
        mkdir(state.c_str(), 0777);
        chmod(state.c_str(), 0777);
        std::string path = folder + "/notes.txt";
        write_file(path, crlf(old_lines));
        chmod(path.c_str(), 0666);
        if (c.setup == HardLink) link(path.c_str(), dir.file("other-name").c_str());
        if (c.setup == LockedFolder) chmod(folder.c_str(), 0555);
        const char* saved_state = getenv("XDG_STATE_HOME");
        std::string saved_state_home = saved_state ? saved_state : "";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        kill_at = c.step;
        int result = in_child(c.setup != HardLink, RLIM_INFINITY, [&] {
            save_step_hook = kill_at_step;
            return edit_and_save(path, static_cast<int>(old_lines.size()), new_lines);
        });
        EXPECT_EQ(result, 128 + SIGKILL) << c.name;

        std::string now = read_file(path);
        if (c.torn) {
            EXPECT_NE(now, crlf(old_lines)) << c.name;
            EXPECT_NE(now, crlf(new_lines)) << c.name;
        } else {
            EXPECT_EQ(now, crlf(old_lines)) << c.name;
        }
        std::string left = std::string(c.left_in) == "beside" ? path + ".save"
                           : std::string(c.left_in) == "state" ? state + "/qme/notes.txt.save"
                                                               : "";
        bool temporary = left.empty();
        std::string where = std::string(c.left_in) == "state temporary" ? state + "/qme" : folder;
        for (const std::string& name : temporary ? folder_entries(where) : std::vector<std::string>{})
            if (name.compare(0, 10, ".qme-save-") == 0) left = where + "/" + name;
        ASSERT_FALSE(left.empty()) << c.name << ": no temporary file in " << where;
        EXPECT_EQ(read_file(left), crlf(new_lines)) << c.name;

        // The next load says what was left and where; the file opens as usual.
        chmod(folder.c_str(), 0777);
        run_editor({path}, {});
        std::string head = temporary ? "Left by an interrupted save: " : "Copy from an interrupted save: ";
        std::string named = named_on_row_1(head);
        EXPECT_TRUE(ends_with(left, named)) << c.name << ": " << named << " for " << left;
        EXPECT_EQ(editor.read_only, 0) << c.name;
        setenv("XDG_STATE_HOME", saved_state_home.c_str(), 1);
    }
}

// A save that is not stopped leaves nothing: the copy of an in-place save
// goes once the file is synced, and nothing is named at the next load.
TEST(SafeWriter, CompletedInPlaceSaveLeavesNoCopy) {
    TempDir dir;
    std::string path = dir.file("notes.txt");
    write_file(path, "old");
    link(path.c_str(), dir.file("other-name").c_str());
    // The folder as it stands while the copy is kept.
    static std::vector<std::string> seen;
    static std::string watched;
    seen.clear();
    watched = dir.path;
    save_step_hook = [](SaveStep step) {
        if (step == SaveStep::CopyKept) seen = folder_entries(watched);
    };
    int result = edit_and_save(path, 1, {"new"});
    save_step_hook = nullptr;
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_file(path), "new");
    EXPECT_EQ(seen, (std::vector<std::string>{"notes.txt", "notes.txt.save", "other-name"}));
    EXPECT_EQ(folder_entries(dir.path), (std::vector<std::string>{"notes.txt", "other-name"}));
    run_editor({path}, {});
    EXPECT_EQ(screen_row(1).substr(0, 12), " QM Editor  ") << screen_row(1);
}

}  // namespace
