// Go to line and the markers: the reply's decimal conversion, the screen row
// that the line lands on, the end of the text, and markers as plain line
// numbers that do not follow their lines and are not 16-bit limited.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "window.h"

namespace {

Keys goto_keys(const std::string& reply) { return key::F4 + text_keys(reply) + key::Enter; }

TEST(Goto, ReplyConversion) {
    struct Case {
        const char* reply;
        long line;  // where the cursor ends; the start is line 8
    };
    const std::vector<Case> cases = {
        {"0", 8},      {"-5", 8},    {"", 8},       {"abc", 8},   {"12abc", 12}, {" 7", 7},
        {"  3", 3},    {"+4", 4},    {"- 4", 8},    {"1", 1},     {"30", 30},    {"999", 30},
        {"99999999999999999999999", 30},  // saturates: far beyond the end is the last line
        {"-99999999999999999999999", 8},
    };
    TempDir dir;
    write_file(dir.file("n.txt"), numbered(30, "line "));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        run_editor({dir.file("n.txt")}, {});
        place(8, 9);
        editor.cursor_col = 5;
        more_keys(goto_keys(c.reply));
        EXPECT_EQ(cursor_line_number(), c.line);
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");  // the status line is redrawn in every case
        if (c.line == 8) {
            EXPECT_EQ(editor.cursor_col, 5);  // nothing moved
            EXPECT_EQ(editor.cursor_row, 9);
        } else {
            EXPECT_EQ(editor.cursor_col, 1);
            EXPECT_EQ(editor.scroll_col, 0);
        }
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Goto, LineLandsOnTheCursorRowOrHigherNearTheStart) {
    struct Case {
        long start_line;
        int start_row;
        long target;
        int row;       // where the target ends
        long top;      // the line on row 2
    };
    const std::vector<Case> cases = {
        {40, 20, 5, 6, 1},       // near the start: row n + 1
        {40, 20, 100, 20, 82},   // further down: the cursor's row
        {40, 20, 19, 20, 1},     // exactly fits
        {40, 20, 20, 20, 2},
        {100, 10, 1, 2, 1},
        {1, 2, 150, 2, 150},     // from row 2 the line goes to row 2
        {50, 24, 250, 24, 178},  // past the end: the last line, still on the row
    };
    TempDir dir;
    write_file(dir.file("n.txt"), numbered(200, "line "));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start_line) + "@" + std::to_string(c.start_row) + " -> " +
                     std::to_string(c.target));
        run_editor({dir.file("n.txt")}, {});
        place(c.start_line, c.start_row);
        editor.scroll_col = 8;
        editor.cursor_col = 30;
        more_keys(goto_keys(std::to_string(c.target)));
        EXPECT_EQ(editor.cursor_row, c.row);
        EXPECT_EQ(editor.top_line_index + 1, c.top);
        EXPECT_EQ(editor.cursor_col, 1);
        EXPECT_EQ(editor.scroll_col, 0);
        long target = c.target > 200 ? 200 : c.target;
        EXPECT_EQ(screen_text(c.row, 1, 12), ("line " + std::to_string(target) + "        ").substr(0, 12));
        EXPECT_EQ(screen_text(2, 1, 12), ("line " + std::to_string(c.top) + "        ").substr(0, 12));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.undo_text), 12), screen_text(c.row, 1, 12));
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Goto, CtrlQIAndReadOnlyFiles) {
    TempDir dir;
    write_file(dir.file("r.txt"), numbered(40, "line "));
    chmod(dir.file("r.txt").c_str(), 0444);
    run_editor({dir.file("r.txt")}, key::ctrl('Q') + text_keys("i33") + key::Enter);
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(cursor_line_number(), 33);
    EXPECT_EQ(screen_text(1, 12, 8), "  1:33  ");
    EXPECT_EQ(editor.changed, 0);
}

TEST(Goto, LineNumbersBeyondSixteenBits) {
    TempDir dir;
    write_file(dir.file("big.txt"), numbered(100000, "line "));
    run_editor({dir.file("big.txt")}, goto_keys("70000"));
    EXPECT_EQ(cursor_line_number(), 70000);
    EXPECT_EQ(screen_text(2, 1, 11), "line 70000 ");
    EXPECT_EQ(screen_text(1, 12, 9), "  1:70000");
    more_keys(key::ctrl('K') + text_keys("4") + goto_keys("1") + key::ctrl('Q') + text_keys("4"));
    EXPECT_EQ(editor.marker_line[3], 70000);
    EXPECT_EQ(cursor_line_number(), 70000);
}

TEST(Markers, SetAndGoBack) {
    TempDir dir;
    write_file(dir.file("m.txt"), numbered(500, "line "));
    run_editor({dir.file("m.txt")}, goto_keys("300") + key::ctrl('K') + text_keys("1"));
    EXPECT_EQ(editor.marker_line[0], 300);
    more_keys(goto_keys("2") + key::ctrl('K') + text_keys("2") + goto_keys("450"));
    more_keys(key::ctrl('Q') + text_keys("1"));
    EXPECT_EQ(cursor_line_number(), 300);
    more_keys(key::ctrl('Q') + text_keys("2"));
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(editor.marker_line[0], 300);  // going to a marker leaves it as it was
    EXPECT_EQ(check_invariants(), "");
}

TEST(Markers, UnsetMarkerMovesNothing) {
    TempDir dir;
    write_file(dir.file("m.txt"), numbered(50, "line "));
    run_editor({dir.file("m.txt")}, goto_keys("20"));
    editor.cursor_col = 4;
    more_keys(key::ctrl('Q') + text_keys("3"));
    EXPECT_EQ(cursor_line_number(), 20);
    EXPECT_EQ(editor.cursor_col, 4);
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
}

TEST(Markers, AreLineNumbersThatDoNotFollowTheirLines) {
    TempDir dir;
    write_file(dir.file("m.txt"), numbered(100, "line "));
    // Marker 1 on line 50, then lines 11 to 20 go (a block delete).
    run_editor({dir.file("m.txt")}, goto_keys("50") + key::ctrl('K') + text_keys("1") + goto_keys("11") +
                                        key::F5 + goto_keys("20") + key::F6 + key::F8 + text_keys("y"));
    ASSERT_EQ(all_lines().size(), 90u);
    more_keys(key::ctrl('Q') + text_keys("1"));
    EXPECT_EQ(cursor_line_number(), 50);
    EXPECT_EQ(line_text(editor.current_line), "line 60");
}

TEST(Markers, SurviveLoadingAnotherFile) {
    TempDir dir;
    write_file(dir.file("a.txt"), numbered(40, "line "));
    write_file(dir.file("b.txt"), numbered(60, "line "));
    run_editor({dir.file("a.txt")}, goto_keys("35") + key::ctrl('K') + text_keys("3"));
    more_keys(key::F3 + text_keys(dir.file("b.txt")) + key::Enter + key::ctrl('Q') + text_keys("3"));
    EXPECT_STREQ(editor.file_name, dir.file("b.txt").c_str());
    EXPECT_EQ(cursor_line_number(), 35);
    // A marker past the end of the new file brings the cursor to its last line.
    more_keys(key::F3 + text_keys(dir.file("a.txt")) + key::Enter + goto_keys("1"));
    editor.marker_line[1] = 55;
    more_keys(key::ctrl('Q') + text_keys("2"));
    EXPECT_EQ(cursor_line_number(), 40);
}

// As a user sees it in a real terminal: the prompt and the line it reaches.
TEST(Goto, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("n.txt"), numbered(60, "line "));
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "n.txt")) << pty_screen(run);
    pty_send(run, "\x1bOS");  // F4
    ASSERT_TRUE(pty_wait_row(run, 1, " Enter line number:")) << pty_screen(run);
    pty_send(run, "45\r");
    ASSERT_TRUE(pty_wait_row(run, 2, "line 45")) << pty_screen(run);
    pty_send(run, "\x0b" "2" "\x1bOS" "1\r");  // marker 2 on line 45, then line 1
    ASSERT_TRUE(pty_wait_row(run, 2, "line 1")) << pty_screen(run);
    pty_send(run, "\x11" "2");  // Ctrl-Q 2
    ASSERT_TRUE(pty_wait_row(run, 2, "line 45")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1).substr(0, 20), " QM Editor   1:45   ");
    pty_send(run, "\x1bx");
    EXPECT_EQ(pty_wait_exit(run), 0);
}

}  // namespace
