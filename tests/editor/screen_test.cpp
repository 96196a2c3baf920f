// The fixed screen layout: key bar, status line fields and colours, window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor_state.h"
#include "editor_harness.h"
#include "screen.h"

namespace {

TEST(Screen, KeyBarLabelsAndColours) {
    TempDir dir;
    write_file(dir.file("a.txt"), "x");
    run_editor({dir.file("a.txt")}, {});
    EXPECT_EQ(screen_row(25),
              " F1-Hlp F2-Save F3-File F4-Goto F5-BegB F6-EndB F7-HidB F8-DelB F9-CopB F0-MovB ");
    // Each label white on blue, each name light cyan on blue.
    for (int col : {1, 2, 3, 8, 9, 10, 72, 73, 74}) EXPECT_EQ(attr_at(col, 25), attr(15, 1)) << col;
    for (int col : {4, 7, 11, 75, 80}) EXPECT_EQ(attr_at(col, 25), attr(11, 1)) << col;
}

TEST(Screen, StatusLineFieldsOnAFreshFile) {
    TempDir dir;
    write_file(dir.file("notes.txt"), "hello\r\nworld");
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    run_editor({"Notes.TXT"}, {});
    ASSERT_EQ(chdir(here), 0);  // the folder goes with the test
    std::string row = screen_row(1);
    EXPECT_EQ(row.substr(1, 10), "QM Editor ");
    EXPECT_EQ(row.substr(11, 8), "  1:1   ");  // the position readout, 8 columns
    EXPECT_EQ(row.substr(22, 16), "                ");
    EXPECT_EQ(row.substr(39, 41), "notes.txt" + std::string(32, ' '));
    EXPECT_EQ(attr_at(1, 1), attr(11, 1));
    EXPECT_EQ(attr_at(2, 1), attr(15, 1));
    EXPECT_EQ(attr_at(12, 1), attr(7, 1));
    EXPECT_EQ(attr_at(40, 1), attr(11, 1));
    // The window: lines cyan on black, rows after the end blank.
    EXPECT_EQ(screen_text(2, 1, 6), "hello ");
    EXPECT_EQ(screen_text(3, 1, 6), "world ");
    EXPECT_EQ(attr_at(1, 2), attr(3, 0));
    EXPECT_EQ(attr_at(80, 24), attr(3, 0));
    EXPECT_EQ(screen_row(4), std::string(80, ' '));
    EXPECT_EQ(cursor_col_on_screen(), 1);
    EXPECT_EQ(cursor_row_on_screen(), 2);
    EXPECT_EQ(console.attr, attr(3, 0));
}

TEST(Screen, LongNamesShowTheirEnd) {
    TempDir dir;
    std::string name = dir.file("a-rather-long-folder-name-for-notes/todo.txt");
    mkdir(dir.file("a-rather-long-folder-name-for-notes").c_str(), 0755);
    run_editor({name}, {});
    std::string shown = screen_text(1, 40, 38);
    EXPECT_EQ(shown, "..." + name.substr(name.size() - 35));
    EXPECT_EQ(screen_text(1, 78, 3), "   ");
}

TEST(Screen, FlagsInsAndNewAndReadOnly) {
    TempDir dir;
    run_editor({dir.file("new.txt")}, key::Ins);
    EXPECT_EQ(screen_text(1, 23, 7), "New Ins");
    EXPECT_EQ(attr_at(27, 1), attr(7, 1));
    EXPECT_EQ(console.cursor_shape, CURSOR_INSERT);
    more_keys(key::Ins);
    EXPECT_EQ(screen_text(1, 27, 3), "   ");
    EXPECT_EQ(console.cursor_shape, editor.start_cursor_shape);  // Ins twice: as at start-up

    write_file(dir.file("ro.txt"), "text");
    chmod(dir.file("ro.txt").c_str(), 0444);
    run_editor({dir.file("ro.txt")}, {});
    EXPECT_EQ(screen_text(1, 31, 3), "R/O");
}

TEST(Screen, LongLineNumbersWidenThePositionField) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 123456; ++i) text += "x\r\n";
    write_file(dir.file("big.txt"), text);
    run_editor({dir.file("big.txt")}, {});
    editor.top_line_index = 123455;  // as if the cursor stood on the last line
    editor.cursor_row = 2;
    show_position();
    EXPECT_EQ(screen_text(1, 12, 11), "  1:123456 ");
    editor.top_line_index = 8;
    show_position();
    EXPECT_EQ(screen_text(1, 12, 11), "  1:9      ");  // no digits left behind
}

}  // namespace

// After each key the screen shows the window where it stands, and what was
// marked is drawn before anything drawn at once: a window moved by no
// command's mark is drawn again, and a message follows the rows marked
// before it instead of being drawn over by them.
TEST(Redisplay, FollowsTheWindowAndKeepsTheOrderOfDrawing) {
    TempDir dir;
    std::vector<std::string> lines;
    for (int i = 1; i <= 40; ++i) lines.push_back(std::string(120, static_cast<char>('a' + i % 26)) + std::to_string(i));
    open_text(dir, crlf(lines), {});
    const Keys unbound = {KEY_EXTENDED, alt_letter_scan('Q')};
    window_to_column(125);  // moved sideways without a mark
    more_keys(unbound);
    EXPECT_EQ(check_window(), "");
    EXPECT_EQ(screen_text(2, 72, 3), "b1 ");  // text columns 120 to 122 of line 1, the window shifted by 48
    window_place(editor.first_line, 0, 2);
    window_line_down();  // down a row, the window unmoved but the cursor line
    window_to_column(0);
    mark_position();
    more_keys(unbound);
    EXPECT_EQ(check_window(), "");
    EXPECT_EQ(screen_text(1, 12, 8), "  1:2   ");

    clear_text_rows(BLACK, LIGHT_GREY);
    mark_window();
    show_message("drawn last");
    EXPECT_EQ(screen_text(1, 2, 10), "drawn last");
    EXPECT_EQ(screen_text(2, 1, 3), "bbb");
    EXPECT_EQ(attr_at(1, 2), 0x03);
}
