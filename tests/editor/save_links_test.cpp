// Saves of files reached through links: a symbolic link keeps being a link
// and its target gets the text; a file with several hard links keeps one
// inode, so every name sees the new text. A failed save changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "editor_state.h"
#include "editor_harness.h"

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

}  // namespace
