// qme itself in a pseudo-terminal, as a user runs it: the screen's text and
// colours, the cursor styles of the two modes, keys that a cooked terminal
// would swallow, a save to disk, and the terminal given back with each exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

const std::string qme = QME_BINARY;

PtyOptions in_dir(const TempDir& dir) {
    PtyOptions options;
    options.cwd = dir.path;
    return options;
}

void expect_colours(const PtyRun& run, int row, int col, int fg, int bg) {
    PtyCell cell = pty_cell(run, row, col);
    EXPECT_EQ(cell.fg, fg) << "row " << row << " col " << col;
    EXPECT_EQ(cell.bg, bg) << "row " << row << " col " << col;
}

void expect_line_mode_back(const PtyRun& run) {
    termios settings;
    ASSERT_TRUE(pty_line_settings(run, settings));
    EXPECT_TRUE(settings.c_lflag & ICANON);
    EXPECT_TRUE(settings.c_lflag & ECHO);
    EXPECT_TRUE(settings.c_iflag & IXON);
    EXPECT_TRUE(pty_cursor(run).visible);
}

TEST(QmeTerminal, ScreenModesAndSave) {
    TempDir dir;
    write_file(dir.file("a.txt"), "one   \r\n\ttwo\r\n");
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {qme, "a.txt"}, in_dir(dir)));
    ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);

    EXPECT_EQ(pty_row(run, 1), " QM Editor   1:1                       a.txt");
    EXPECT_EQ(pty_row(run, 2), "one");
    EXPECT_EQ(pty_row(run, 3), "        two");
    EXPECT_EQ(pty_row(run, 25),
              " F1-Hlp F2-Save F3-File F4-Goto F5-BegB F6-EndB F7-HidB F8-DelB F9-CopB F0-MovB");
    expect_colours(run, 1, 1, 11, 1);   // status background
    expect_colours(run, 1, 2, 15, 1);   // title
    expect_colours(run, 1, 14, 7, 1);   // position
    expect_colours(run, 1, 40, 11, 1);  // file name
    expect_colours(run, 2, 1, 3, 0);    // text
    expect_colours(run, 24, 80, 3, 0);  // rows past the end
    expect_colours(run, 25, 2, 15, 1);  // key label
    expect_colours(run, 25, 4, 11, 1);  // key name
    EXPECT_FALSE(pty_cell(run, 1, 2).bold);
    PtyCursor cursor = pty_cursor(run);
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.col, 1);
    EXPECT_EQ(cursor.shape, PtyCursorShape::Underline);

    pty_send(run, "\x1b[2~");  // Ins
    ASSERT_TRUE(pty_wait_text(run, "Ins"));
    EXPECT_EQ(pty_cursor(run).shape, PtyCursorShape::Block);
    pty_send(run, "\x1b[2~");
    ASSERT_TRUE(pty_wait_row(run, 1, " QM Editor   1:1                       a.txt"));
    EXPECT_EQ(pty_cursor(run).shape, PtyCursorShape::Underline);

    // Ctrl-Q is the editor's prefix here, not the terminal's XON.
    pty_send(run, "\x11");
    ASSERT_TRUE(pty_wait_text(run, "^Q"));
    expect_colours(run, 1, 78, 7, 1);
    pty_send(run, "x");
    ASSERT_TRUE(pty_wait_row(run, 1, " QM Editor   1:1                       a.txt"));

    pty_send(run, "\x1bs");  // Alt-S
    pty_send(run, "\x0bq");  // Ctrl-K Q
    EXPECT_EQ(pty_wait_exit(run), 0);
    expect_line_mode_back(run);
    EXPECT_EQ(pty_screen(run).find("QM Editor"), std::string::npos);
    // Saved with the trailing blanks gone and the tab kept.
    EXPECT_EQ(read_file(dir.file("a.txt")), "one\r\n\ttwo\r\n");
}

// Keys at the size notice would change a text the user cannot see, and
// answer questions never shown: they are dropped. A signal still keeps what
// was typed in sight.
TEST(QmeTerminal, KeysAreIgnoredWhileTheSizeNoticeStands) {
    TempDir dir;
    const std::string text = "one\r\ntwo\r\nthree";
    write_file(dir.file("a.txt"), text);
    PtyOptions options = in_dir(dir);
    options.cols = 70;
    options.rows = 20;
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {qme, "a.txt"}, options));
    ASSERT_TRUE(pty_wait_text(run, "Keys are ignored until then.")) << pty_screen(run);
    pty_send(run, "BLIND\x19\x19");  // typing, Ctrl-Y Ctrl-Y
    pty_settle(run);
    pty_send(run, "\x1b");  // Esc alone, then a Y for the save question
    pty_settle(run, 100);
    pty_send(run, "y");
    pty_settle(run);

    pty_resize(run, 80, 25);
    ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1), " QM Editor   1:1                       a.txt");
    EXPECT_EQ(pty_row(run, 2), "one");
    EXPECT_EQ(pty_row(run, 3), "two");
    EXPECT_EQ(pty_row(run, 4), "three");
    EXPECT_EQ(read_file(dir.file("a.txt")), text);

    pty_send(run, "X");
    ASSERT_TRUE(pty_wait_text(run, "Chng"));
    pty_resize(run, 70, 20);
    ASSERT_TRUE(pty_wait_text(run, "Keys are ignored until then.")) << pty_screen(run);
    pty_send(run, "BLIND\x19");
    pty_settle(run);
    pty_signal(run, SIGHUP);
    EXPECT_EQ(pty_wait_exit(run), 128 + SIGHUP);
    EXPECT_EQ(read_file(dir.file("a.txt.save")), "Xne\r\ntwo\r\nthree");
    EXPECT_EQ(read_file(dir.file("a.txt")), text);
}

TEST(QmeTerminal, EmptyNameAtThePromptExitsWithOne) {
    TempDir dir;
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {qme}, in_dir(dir)));
    ASSERT_TRUE(pty_wait_text(run, "Enter filename: ")) << pty_screen(run);
    EXPECT_EQ(pty_cursor(run).row, 1);
    pty_send(run, "\r");
    EXPECT_EQ(pty_wait_exit(run), 1);
    expect_line_mode_back(run);
}

}  // namespace
