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

// In a terminal smaller than the screen (80 x 24 is how most terminals
// open) the notice stands, with row 1 above it. Keys would change a text the
// user cannot see: they are dropped, but for those that leave, whose save
// question shows on row 1. A signal still keeps what was typed in sight.
TEST(QmeTerminal, AtTheSizeNoticeOnlyTheLeavingKeysAct) {
    const std::string text = "one\r\ntwo\r\nthree";
    struct Case {
        const char* name;
        const char* leave;   // the keys that leave
        const char* answer;  // to the save question
        std::string saved;
    } cases[] = {
        {"Esc, then n", "\x1b", "n", text},
        {"Alt-X, then y", "\x1bx", "y", "Xne\r\ntwo\r\nthree"},
        {"Ctrl-K Q, then Enter", "\x0bq", "\r", "Xne\r\ntwo\r\nthree"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("a.txt"), text);
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {qme, "a.txt"}, in_dir(dir))) << c.name;
        ASSERT_TRUE(pty_wait_text(run, "three")) << c.name;
        pty_send(run, "X");
        ASSERT_TRUE(pty_wait_text(run, "Chng")) << c.name;
        pty_resize(run, 80, 24);
        ASSERT_TRUE(pty_wait_text(run, "still leave")) << pty_screen(run);
        EXPECT_EQ(pty_row(run, 1), " QM Editor   2:1                  Chng a.txt") << c.name;
        // Typing, Ctrl-Y, F2, Ctrl-K B, Ctrl-Q Y: nothing of it acts.
        pty_send(run, "BLIND\x19\x1bOQ\x0b" "b\x11y");
        pty_settle(run, 100);
        EXPECT_EQ(pty_row(run, 1), " QM Editor   2:1                  Chng a.txt") << c.name;
        pty_send(run, c.leave);
        ASSERT_TRUE(pty_wait_row(run, 1, " File changed. Save? (Y,n,ESC):")) << c.name << pty_screen(run);
        EXPECT_EQ(pty_row(run, 3), "qme needs at least 80 x 25 characters; this terminal has 80 x 24.") << c.name;
        EXPECT_TRUE(pty_cursor(run).visible) << c.name;
        EXPECT_EQ(pty_cursor(run).row, 1) << c.name;
        pty_send(run, c.answer);
        EXPECT_EQ(pty_wait_exit(run), 0) << c.name;
        EXPECT_EQ(read_file(dir.file("a.txt")), c.saved) << c.name;
    }

    // Esc of the question stays; an unchanged text is left at once.
    TempDir dir;
    write_file(dir.file("a.txt"), text);
    PtyOptions options = in_dir(dir);
    options.rows = 24;
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {qme, "a.txt"}, options));
    ASSERT_TRUE(pty_wait_text(run, "still leave")) << pty_screen(run);
    pty_send(run, "BLIND\x19");
    pty_settle(run, 100);
    pty_resize(run, 80, 25);
    ASSERT_TRUE(pty_wait_text(run, "three")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1), " QM Editor   1:1                       a.txt");
    EXPECT_EQ(pty_row(run, 2), "one");
    pty_send(run, "X");
    ASSERT_TRUE(pty_wait_text(run, "Chng"));
    pty_resize(run, 70, 20);
    ASSERT_TRUE(pty_wait_text(run, "still leave")) << pty_screen(run);
    pty_send(run, "\x1b");
    ASSERT_TRUE(pty_wait_row(run, 1, " File changed. Save? (Y,n,ESC):")) << pty_screen(run);
    pty_send(run, "\x1b");
    ASSERT_TRUE(pty_wait_row(run, 1, " QM Editor   2:1                  Chng a.txt")) << pty_screen(run);
    pty_send(run, "BLIND\x19");
    pty_settle(run);
    pty_signal(run, SIGHUP);
    EXPECT_EQ(pty_wait_exit(run), 128 + SIGHUP);
    EXPECT_EQ(read_file(dir.file("a.txt.save")), "Xne\r\ntwo\r\nthree");
    EXPECT_EQ(read_file(dir.file("a.txt")), text);

    // At the prompt for a name, only Esc, which gives the name up.
    PtyRun prompt;
    ASSERT_TRUE(pty_start(prompt, {qme}, options));
    ASSERT_TRUE(pty_wait_row(prompt, 1, " Enter filename:")) << pty_screen(prompt);
    pty_send(prompt, "b.txt\r");
    pty_settle(prompt, 100);
    EXPECT_FALSE(prompt.exited);
    EXPECT_FALSE(file_exists(dir.file("b.txt")));
    pty_send(prompt, "\x1b");
    EXPECT_EQ(pty_wait_exit(prompt), 1);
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
