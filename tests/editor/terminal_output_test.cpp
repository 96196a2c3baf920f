// What qme sends to a real terminal (libvterm through a pseudo-terminal): a
// typed key costs the character and the changed digits of the position, the
// text window scrolls by the terminal's own scroll, keys that come together
// are shown once, not key by key, and a stop from outside gives the terminal
// back and takes it again. Byte counts, never times.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

// qme on a new file in a fresh folder, its first screen drawn.
void start_qme(PtyRun& run, const TempDir& dir) {
    ASSERT_TRUE(start_qme_in(run, dir, "new.txt")) << pty_screen(run);
    pty_settle(run);
}

// Sends one key and waits for its answer; the bytes the terminal got.
size_t key_cost(PtyRun& run, const std::string& key) {
    size_t before = run.output.size();
    pty_send(run, key);
    pty_settle(run);
    return run.output.size() - before;
}

void expect_colours(const PtyRun& run, int row, int col, int fg, int bg) {
    PtyCell cell = pty_cell(run, row, col);
    EXPECT_EQ(cell.fg, fg) << "row " << row << " col " << col;
    EXPECT_EQ(cell.bg, bg) << "row " << row << " col " << col;
}

TEST(TerminalOutput, TypedKeySendsTheCharacterAndThePositionDigits) {
    TempDir dir;
    PtyRun run;
    start_qme(run, dir);
    key_cost(run, "a");  // the first change also writes "Chng"
    size_t most = 0;
    for (char c : std::string("bcdefgh")) most = std::max(most, key_cost(run, std::string(1, c)));
    // The character, the last digit of the column, a saved cursor and a move
    // to the field and back, the field's colours: about twenty bytes. A
    // redrawn line or status line would cost hundreds.
    EXPECT_LE(most, 24u);
    EXPECT_EQ(pty_row(run, 2), "abcdefgh");
    EXPECT_EQ(pty_row(run, 1).substr(0, 19), " QM Editor   9:1   ");
    PtyCursor cursor = pty_cursor(run);
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.col, 9);
    // The colours that the saved cursor brought back are the text's again.
    expect_colours(run, 2, 8, 3, 0);
    expect_colours(run, 1, 14, 7, 1);
    expect_colours(run, 1, 2, 15, 1);
}

TEST(TerminalOutput, TextWindowScrollsInTheTerminal) {
    TempDir dir;
    PtyRun run;
    start_qme(run, dir);
    // 23 rows of text fill the window; each Enter below that scrolls it.
    auto line = [](int i) { return "line " + std::to_string(i) + " " + std::string(40, 'a' + i); };
    for (int i = 1; i <= 23; ++i) {
        pty_send(run, line(i) + (i < 23 ? "\r" : ""));
        pty_settle(run, 20);
    }
    ASSERT_EQ(pty_row(run, 24), line(23)) << pty_screen(run);
    size_t scroll = key_cost(run, "\r");
    EXPECT_LT(scroll, 120u) << "a scroll by one row cost " << scroll << " bytes";
    key_cost(run, "x");
    // Everything moved up one row: line 2 on the first text row, the key bar
    // untouched, the new line black below.
    EXPECT_EQ(pty_row(run, 2), line(2));
    EXPECT_EQ(pty_row(run, 23), line(23));
    EXPECT_EQ(pty_row(run, 24), "x");
    EXPECT_EQ(pty_row(run, 25).substr(0, 7), " F1-Hlp");
    expect_colours(run, 24, 40, 3, 0);
    expect_colours(run, 23, 3, 3, 0);
    // Going back up scrolls the other way.
    for (int i = 0; i < 22; ++i) pty_send(run, "\x1b[A");
    pty_settle(run);
    size_t back = key_cost(run, "\x1b[A");
    EXPECT_LT(back, 120u) << "a scroll back cost " << back << " bytes";
    EXPECT_EQ(pty_row(run, 2), line(1));
    EXPECT_EQ(pty_row(run, 3), line(2));
    EXPECT_EQ(pty_row(run, 24), line(23));
}

// After an Enter the terminal draws with the text's colours again: the
// next character costs what any typed character does, in the middle of the
// window and at its last row, where the Enter scrolls.
TEST(TerminalOutput, TheKeyAfterAnEnterSendsNoColours) {
    for (int lines : {2, 23}) {
        SCOPED_TRACE(std::to_string(lines) + " lines before the Enter");
        TempDir dir;
        PtyRun run;
        start_qme(run, dir);
        for (int i = 1; i <= lines; ++i) {
            pty_send(run, "line " + std::to_string(i) + (i < lines ? "\r" : ""));
            pty_settle(run, 20);
        }
        key_cost(run, "\r");
        size_t after_enter = key_cost(run, "a");
        size_t next = key_cost(run, "b");
        EXPECT_EQ(after_enter, next);
        EXPECT_EQ(pty_row(run, lines < 23 ? lines + 2 : 24), "ab") << pty_screen(run);
        expect_colours(run, lines < 23 ? lines + 2 : 24, 1, 3, 0);
        expect_colours(run, 1, 14, 7, 1);
    }
}

TEST(TerminalOutput, KeysThatComeTogetherAreShownOnce) {
    TempDir dir;
    PtyRun run;
    start_qme(run, dir);
    std::string keys, last;
    for (int i = 1; i <= 10; ++i) {
        std::string line = "row " + std::to_string(i) + " " + std::string(50, 'a' + i);
        keys += line + (i < 10 ? "\r" : "");
        last = line;
    }
    size_t before = run.output.size();
    pty_send(run, keys);
    ASSERT_TRUE(pty_wait_row(run, 11, last)) << pty_screen(run);
    pty_settle(run);
    size_t sent = run.output.size() - before;
    // The text itself is about 600 glyphs; shown key by key it would be
    // twenty times that.
    EXPECT_LT(sent, 2000u) << keys.size() << " keys cost " << sent << " bytes";
    EXPECT_EQ(pty_row(run, 2), "row 1 " + std::string(50, 'b'));
    EXPECT_EQ(pty_row(run, 1).substr(0, 19), " QM Editor  58:10  ");
}

// The harness's child leads its own session, an orphaned process group, so
// the kernel drops the stop itself: what can be seen is the terminal handed
// back (main screen) and taken again (alternate screen, raw mode, the text
// drawn anew), with the editor going on as before.
TEST(TerminalOutput, StopFromOutsideHandsTheTerminalBackAndTakesItAgain) {
    TempDir dir;
    PtyRun run;
    start_qme(run, dir);
    pty_send(run, "kept");
    ASSERT_TRUE(pty_wait_row(run, 2, "kept"));
    size_t before = run.output.size();
    pty_signal(run, SIGTSTP);
    ASSERT_TRUE(pty_wait_row(run, 2, "kept"));
    pty_settle(run, 100);
    std::string after = run.output.substr(before);
    size_t left = after.find("\x1b[?1049l");
    ASSERT_NE(left, std::string::npos);
    EXPECT_NE(after.find("\x1b[?1049h", left), std::string::npos);
    termios settings;
    ASSERT_TRUE(pty_line_settings(run, settings));
    EXPECT_FALSE(settings.c_lflag & ICANON);
    EXPECT_FALSE(settings.c_lflag & ECHO);
    EXPECT_EQ(pty_row(run, 1).substr(0, 19), " QM Editor   5:1   ");
    pty_send(run, "!");
    EXPECT_TRUE(pty_wait_row(run, 2, "kept!")) << pty_screen(run);
}

}  // namespace
