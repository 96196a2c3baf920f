// Saves of files reached through links: a symbolic link keeps being a link
// and its target gets the text; a file with several hard links keeps one
// inode, so every name sees the new text. A failed save changes nothing. A
// link that another user may have planted in a sticky folder that everyone
// may write is never written through.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "editor_state.h"
#include "editor_harness.h"
#include "load_save.h"
#include "posix_files.h"

namespace {

void edit_first_char(char c) {
    editor.first_line->text[0] = static_cast<uint8_t>(c);
    editor.changed = 1;
}

TEST(SaveLinks, SymbolicLinkWritesItsTarget) {
    TempDir dir;
    mkdir(dir.file("real").c_str(), 0755);
    write_file(dir.file("real/data.txt"), "old text");
    chmod(dir.file("real/data.txt").c_str(), 0604);
    ASSERT_EQ(symlink("real/data.txt", dir.file("link.txt").c_str()), 0);
    run_editor({dir.file("link.txt")}, {});
    edit_first_char('N');
    more_keys(key::F2);
    struct stat info;
    ASSERT_EQ(lstat(dir.file("link.txt").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(read_file(dir.file("real/data.txt")), "Nld text");
    stat(dir.file("real/data.txt").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
}

TEST(SaveLinks, HardLinksAllSeeTheNewText) {
    TempDir dir;
    write_file(dir.file("a.txt"), "shared");
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    struct stat before, after;
    stat(dir.file("a.txt").c_str(), &before);
    run_editor({dir.file("a.txt")}, {});
    edit_first_char('S');
    more_keys(key::F2);
    EXPECT_EQ(read_file(dir.file("a.txt")), "Shared");
    EXPECT_EQ(read_file(dir.file("b.txt")), "Shared");
    stat(dir.file("b.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(editor.changed, 0);
    // A shorter text leaves nothing of the old one behind.
    for (int i = 1; i < LINE_WIDTH; ++i) editor.first_line->text[i] = ' ';
    editor.changed = 1;
    more_keys(key::F2);
    EXPECT_EQ(read_file(dir.file("b.txt")), "S");
}

TEST(SaveLinks, FailedWriteInPlaceKeepsTheOldText) {
    TempDir dir;
    std::string old;
    for (int i = 0; i < 60; ++i) old += std::string(40, 'o') + "\r\n";
    write_file(dir.file("a.txt"), old);
    ASSERT_EQ(link(dir.file("a.txt").c_str(), dir.file("b.txt").c_str()), 0);
    run_editor({dir.file("a.txt")}, {});
    for (int i = 0; i < 80; ++i) {
        TextLine* line = new_blank_line();
        std::memset(line->text, 'w', 100);
        link_after(editor.first_line, line);
    }
    editor.changed = 1;
    more_keys_with_size_limit(key::F2, 4096);
    EXPECT_EQ(read_file(dir.file("b.txt")), old);
    EXPECT_EQ(editor.changed, 1);
    EXPECT_EQ(row_at_end(1).substr(1, 47), "Unable to write file for save. Press any key...");
    // Only the two names are left: nothing was made beside them.
    EXPECT_EQ(std::system(("test $(ls -A '" + dir.path + "' | wc -l) -eq 2").c_str()), 0);
}

constexpr uid_t OTHER = 65534;

// A sticky folder that everyone may write, shared/, beside a folder that only
// root may enter, vault/, with vault/victim. In shared/: FILE to the victim,
// NEW to vault/made, which does not exist, DIR to vault; and in the tests'
// own folder, chain and chain_new, root's links to FILE and NEW.
struct Planted {
    TempDir dir;
    Planted(mode_t folder_mode, uid_t folder_owner, uid_t link_owner) {
        mkdir(dir.file("vault").c_str(), 0700);
        write_file(dir.file("vault/victim"), "secret");
        mkdir(dir.file("shared").c_str(), 0755);
        EXPECT_EQ(chown(dir.file("shared").c_str(), folder_owner, 0), 0);
        EXPECT_EQ(chmod(dir.file("shared").c_str(), folder_mode), 0);
        plant("shared/FILE", dir.file("vault/victim"), link_owner);
        plant("shared/NEW", dir.file("vault/made"), link_owner);
        plant("shared/DIR", dir.file("vault"), link_owner);
        plant("chain", "shared/FILE", 0);
        plant("chain_new", "shared/NEW", 0);
    }
    void plant(const std::string& at, const std::string& to, uid_t owner) {
        EXPECT_EQ(symlink(to.c_str(), dir.file(at).c_str()), 0) << at;
        EXPECT_EQ(lchown(dir.file(at).c_str(), owner, 0), 0) << at;
    }
};

// Through the file layer: such a link is followed to read, but a file is not
// opened for update, replaced or made through it, in the folder or further on
// the way; a link of the folder's owner or of the user is followed as any.
TEST(SaveLinks, PlantedLinksInAStickyFolderAreNotWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root, to lchown it";
    struct Case {
        const char* name;
        mode_t folder_mode;
        uid_t folder_owner, link_owner;
        const char* file;      // a name that reaches the victim
        const char* new_file;  // a name that reaches vault/made
        bool followed;
    } cases[] = {
        {"another user's link", 01777, 0, OTHER, "shared/FILE", "shared/NEW", false},
        {"another user's link to a folder", 01777, 0, OTHER, "shared/DIR/victim", "shared/DIR/made", false},
        {"root's link to another user's", 01777, 0, OTHER, "chain", "chain_new", false},
        {"the folder owner's link", 01777, OTHER, OTHER, "shared/FILE", "shared/NEW", true},
        {"this user's link", 01777, OTHER, 0, "shared/DIR/victim", "shared/DIR/made", true},
        {"no sticky bit", 0777, 0, OTHER, "shared/FILE", "shared/NEW", true},
        {"sticky, but only its group may write", 01770, 0, OTHER, "shared/FILE", "shared/NEW", true},
    };
    static SafeWriter writer;
    for (const Case& c : cases) {
        Planted planted(c.folder_mode, c.folder_owner, c.link_owner);
        const TempDir& dir = planted.dir;
        std::string file = dir.file(c.file), new_file = dir.file(c.new_file);
        EXPECT_EQ(links_may_be_followed(file.c_str()), c.followed) << c.name;
        ReadStream stream;
        EXPECT_EQ(open_read_stream(&stream, file.c_str(), OpenMode::Update), c.followed) << c.name;
        close_read_stream(&stream);
        EXPECT_TRUE(open_read_stream(&stream, file.c_str(), OpenMode::ReadOnly)) << c.name;
        close_read_stream(&stream);
        bool open = safe_writer_open(&writer, file.c_str());
        EXPECT_EQ(open, c.followed) << c.name;
        if (open) {
            safe_writer_put(&writer, "changed", 7);
            EXPECT_TRUE(safe_writer_commit(&writer)) << c.name;
        }
        EXPECT_EQ(read_file(dir.file("vault/victim")), c.followed ? "changed" : "secret") << c.name;
        FileStamp made;
        EXPECT_EQ(create_empty_file(new_file.c_str(), &made), c.followed) << c.name;
        if (!c.followed) {
            EXPECT_FALSE(safe_writer_open(&writer, new_file.c_str())) << c.name;
        }
        EXPECT_EQ(file_exists(dir.file("vault/made")), c.followed) << c.name;
    }
}

// In the editor: the file opens read-only and row 1 says why; through a link
// to no file, nothing is made and the empty text is read-only too.
TEST(SaveLinks, PlantedLinkOpensReadOnlyAndSaysWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root, to lchown it";
    const std::string why = "Another user's link in a sticky folder: opened read-only. Press any key...";
    for (const char* name : {"shared/FILE", "shared/NEW", "shared/DIR/victim", "chain_new"}) {
        for (bool unix_names : {false, true}) {
            Planted planted(01777, 0, OTHER);
            const TempDir& dir = planted.dir;
            std::vector<std::string> args = {dir.file(name)};
            if (unix_names) args.push_back("--unix");
            run_editor(args, {});
            EXPECT_EQ(row_at_end(1).substr(1, why.size()), why) << name;
            more_keys(key::Enter + text_keys("xyz") + key::F2);
            const std::string refused = "Not saved: the file is read-only (another user's link in a sticky folder)";
            EXPECT_EQ(screen_text(1, 2, static_cast<int>(refused.size())), refused) << name;
            more_keys(key::Esc);
            EXPECT_EQ(editor.read_only, 1) << name;
            EXPECT_EQ(editor.new_file, 0) << name;
            EXPECT_EQ(screen_text(1, 31, 3), "R/O") << name;
            EXPECT_EQ(read_file(dir.file("vault/victim")), "secret") << name;
            EXPECT_EQ(folder_entries(dir.file("vault")), std::vector<std::string>{"victim"}) << name;
        }
    }
}

// The emergency copy of a text goes past a FILE.save that is a planted link:
// to the next free name, not through the link.
TEST(SaveLinks, EmergencyCopyPassesAPlantedSaveLink) {
    if (geteuid() != 0) GTEST_SKIP() << "a link of another owner needs root, to lchown it";
    for (const char* to : {"vault/victim", "vault/made"}) {
        Planted planted(01777, 0, OTHER);
        const TempDir& dir = planted.dir;
        write_file(dir.file("shared/notes.txt"), "abc");
        planted.plant("shared/notes.txt.save", dir.file(to), OTHER);
        run_editor({dir.file("shared/notes.txt")}, text_keys("X"));
        ASSERT_EQ(emergency_save(), 0) << to;
        EXPECT_EQ(read_file(dir.file("shared/notes.txt.save.1")), "Xbc") << to;
        EXPECT_EQ(read_file(dir.file("vault/victim")), "secret") << to;
        EXPECT_EQ(folder_entries(dir.file("vault")), std::vector<std::string>{"victim"}) << to;
    }
}

}  // namespace
