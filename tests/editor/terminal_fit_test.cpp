// qme in pseudo-terminals of other sizes, as a user sees it: --fit filling
// the terminal at each size, both modes through resizes, and a paste that the
// terminal marks, in overwrite mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

const std::string qme = QME_BINARY;

// Line 5 has 159 columns, as many as can be typed; 300 lines in all.
const std::string LONG_LINE = [] {
    std::string line = "L5";
    while (line.size() < 159) line += static_cast<char>('a' + line.size() % 26);
    return line;
}();

void write_text(const TempDir& dir) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i) lines.push_back(i == 5 ? LONG_LINE : "line " + std::to_string(i));
    write_file(dir.file("t.txt"), crlf(lines));
}

bool start(PtyRun& run, const TempDir& dir, std::vector<std::string> args, int cols, int rows,
           const char* first_text = "line 1") {
    PtyOptions options;
    options.cwd = dir.path;
    options.cols = cols;
    options.rows = rows;
    args.insert(args.begin(), qme);
    args.push_back("t.txt");
    return pty_start(run, args, options) && pty_wait_text(run, first_text);
}

std::string downs(int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += "\x1b[B";
    return keys;
}

// Every cell's text and colours, and the cursor.
std::string cells(const PtyRun& run) {
    std::string out;
    for (int row = 1; row <= run.rows; ++row)
        for (int col = 1; col <= run.cols; ++col) {
            PtyCell cell = pty_cell(run, row, col);
            out += cell.text + char('A' + cell.fg + 1) + char('A' + cell.bg + 1);
        }
    PtyCursor cursor = pty_cursor(run);
    return out + std::to_string(cursor.row) + "," + std::to_string(cursor.col) + (cursor.visible ? "v" : "h");
}

const char* const KEY_BAR = " F1-Hlp F2-Save F3-File F4-Goto F5-BegB F6-EndB F7-HidB F8-DelB F9-CopB F0-MovB";

TEST(QmeFitTerminal, TheWindowFillsTheTerminal) {
    struct Case {
        int cols, rows;
    } cases[] = {{80, 24}, {80, 25}, {120, 40}, {200, 60}};
    for (const Case& c : cases) {
        std::string name = std::to_string(c.cols) + " x " + std::to_string(c.rows);
        int text_cols = c.cols < 160 ? c.cols : 160;
        int text_rows = c.rows - 2;
        TempDir dir;
        write_text(dir);
        PtyRun run;
        ASSERT_TRUE(start(run, dir, {"--fit"}, c.cols, c.rows)) << name << pty_screen(run);
        ASSERT_TRUE(pty_wait_row(run, c.rows, KEY_BAR)) << name << pty_screen(run);
        EXPECT_EQ(pty_row(run, 1), " QM Editor   1:1                       t.txt") << name;
        EXPECT_EQ(pty_cell(run, 1, text_cols).bg, 1) << name;  // blue as wide as the window
        EXPECT_EQ(pty_row(run, c.rows - 1), "line " + std::to_string(text_rows)) << name;
        // The line of 159 columns: whole from 160 columns on.
        EXPECT_EQ(pty_row(run, 6), LONG_LINE.substr(0, text_cols)) << name;
        EXPECT_EQ(pty_cursor(run).row, 2) << name;

        pty_send(run, "\x1b[6~");  // PgDn: a window's height on
        std::string after_page = "line " + std::to_string(1 + text_rows);
        ASSERT_TRUE(pty_wait_row(run, 2, after_page)) << name << pty_screen(run);
        std::string position = " QM Editor   1:" + std::to_string(1 + text_rows) + " ";
        EXPECT_EQ(pty_row(run, 1).substr(0, position.size()), position) << name;
        EXPECT_EQ(pty_row(run, c.rows), KEY_BAR) << name;

        pty_send(run, "\x1b[6;5~");  // Ctrl-PgDn: the last line alone on row 2
        ASSERT_TRUE(pty_wait_row(run, 2, "line 300")) << name << pty_screen(run);
        EXPECT_EQ(pty_row(run, 3), "") << name;
        EXPECT_EQ(pty_row(run, c.rows), KEY_BAR) << name;

        // End on the long line: a window narrower than the line shifts by 8s.
        pty_send(run, "\x1b[5;5~" + downs(4) + "\x1b[F");
        ASSERT_TRUE(pty_wait_text(run, "160:5")) << name << pty_screen(run);
        int scroll = 0;
        while (159 >= scroll + text_cols) scroll += 8;
        EXPECT_EQ(pty_row(run, 6), LONG_LINE.substr(scroll)) << name;
        EXPECT_EQ(pty_cursor(run).col, 160 - scroll) << name;
        pty_send(run, "\x1b");
        EXPECT_EQ(pty_wait_exit(run), 0) << name;
    }

    // At 80 x 25 the screen is the one without the option, cell for cell.
    std::vector<std::string> screens;
    for (std::vector<std::string> args : {std::vector<std::string>{}, std::vector<std::string>{"--fit"}}) {
        TempDir dir;
        write_text(dir);
        PtyRun run;
        ASSERT_TRUE(start(run, dir, args, 80, 25));
        pty_send(run, "\x1b[6~\x1b[B\x1b[F");
        ASSERT_TRUE(pty_wait_text(run, "8:25")) << pty_screen(run);
        screens.push_back(cells(run));
        pty_send(run, "\x1b");
        EXPECT_EQ(pty_wait_exit(run), 0);
    }
    EXPECT_TRUE(screens[0] == screens[1]) << "the screen with --fit differs";
}

// Larger, smaller than 80 x 25, smaller than 80 x 24, and back: the default
// mode draws its 80 x 25 screen again or the notice, --fit lays its window out
// anew each time, the cursor's line in view.
TEST(QmeFitTerminal, EachResizeLaysTheScreenOutAtOnce) {
    for (bool fit : {false, true}) {
        const char* name = fit ? "--fit" : "default";
        TempDir dir;
        write_text(dir);
        PtyRun run;
        ASSERT_TRUE(start(run, dir, fit ? std::vector<std::string>{"--fit"} : std::vector<std::string>{}, 80, 25))
            << name;
        pty_send(run, downs(6));
        ASSERT_TRUE(pty_wait_text(run, "1:7")) << name;
        std::string first = cells(run);

        pty_resize(run, 120, 40);
        if (fit) {
            ASSERT_TRUE(pty_wait_row(run, 40, KEY_BAR)) << name << pty_screen(run);
            EXPECT_EQ(pty_row(run, 39), "line 38") << name;
        } else {
            pty_settle(run, 100);
            EXPECT_EQ(pty_row(run, 25), KEY_BAR) << name;
            EXPECT_EQ(pty_row(run, 26), "") << name;
        }
        EXPECT_EQ(pty_row(run, 8), "line 7") << name;
        EXPECT_EQ(pty_cursor(run).row, 8) << name;
        if (fit) {
            pty_send(run, downs(27));
            ASSERT_TRUE(pty_wait_text(run, "1:34")) << name;
            EXPECT_EQ(pty_cursor(run).row, 35) << name;
        }

        pty_resize(run, 80, 24);
        if (fit) {  // 22 rows: the cursor's line comes onto the last of them
            ASSERT_TRUE(pty_wait_row(run, 24, KEY_BAR)) << name << pty_screen(run);
            EXPECT_EQ(pty_row(run, 23), "line 34") << name;
            EXPECT_EQ(pty_cursor(run).row, 23) << name;
        } else {
            ASSERT_TRUE(pty_wait_text(run, "this terminal has 80 x 24")) << name << pty_screen(run);
            EXPECT_EQ(pty_row(run, 3), "qme needs at least 80 x 25 characters; this terminal has 80 x 24.") << name;
            EXPECT_EQ(pty_row(run, 4), "With --fit, qme fills any terminal of 80 x 24 or more.") << name;
        }

        pty_resize(run, 79, 30);
        ASSERT_TRUE(pty_wait_text(run, "this terminal has 79 x 30")) << name << pty_screen(run);
        EXPECT_EQ(pty_row(run, 3), std::string("qme needs at least ") + (fit ? "80 x 24" : "80 x 25") +
                                       " characters; this terminal has 79 x 30.")
            << name;
        EXPECT_EQ(pty_row(run, 4).substr(0, 7), fit ? "Esc, Al" : "With --") << name;
        pty_send(run, "typed");  // ignored at the notice
        pty_settle(run, 100);

        pty_resize(run, 80, 25);
        ASSERT_TRUE(pty_wait_row(run, 25, KEY_BAR)) << name << pty_screen(run);
        if (fit) {
            EXPECT_EQ(pty_cursor(run).row, 23) << name;  // on its row, which the window has again
            EXPECT_EQ(pty_row(run, 23), "line 34") << name;
            pty_send(run, "\x1b[5;5~" + downs(6));  // back where the cursor was at first
            ASSERT_TRUE(pty_wait_text(run, "1:7")) << name;
        }
        pty_settle(run, 100);
        EXPECT_TRUE(cells(run) == first) << name << pty_screen(run);
        pty_send(run, "\x1b");  // leaves at once: nothing was typed at the notice
        EXPECT_EQ(pty_wait_exit(run), 0) << name << pty_screen(run);
    }
}

// The terminal marks pastes once the editor runs, and no longer after it:
// pasted code in overwrite mode goes in before what stands there.
TEST(QmeFitTerminal, APasteGoesInAsInInsertMode) {
    TempDir dir;
    write_file(dir.file("t.txt"), "XYZ\r\nnext");
    PtyRun run;
    ASSERT_TRUE(start(run, dir, {}, 80, 25, "XYZ")) << pty_screen(run);
    EXPECT_NE(run.output.find("\x1b[?2004h"), std::string::npos);
    pty_send(run, "\x1b[200~if (a)\r\tb();\r\x1b[201~");
    ASSERT_TRUE(pty_wait_row(run, 4, "XYZ")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), "if (a)");
    EXPECT_EQ(pty_row(run, 3), "        b();");
    EXPECT_EQ(pty_row(run, 1), " QM Editor   1:3                  Chng t.txt");  // overwrite mode still
    pty_send(run, "Q\x1bOQ");  // typed over, then F2
    ASSERT_TRUE(pty_wait_row(run, 4, "QYZ")) << pty_screen(run);
    pty_send(run, "\x1b");
    EXPECT_EQ(pty_wait_exit(run), 0);
    EXPECT_EQ(read_file(dir.file("t.txt")), "if (a)\r\n\tb();\r\nQYZ\r\nnext");
    EXPECT_NE(run.output.rfind("\x1b[?2004l"), std::string::npos);
    EXPECT_GT(run.output.rfind("\x1b[?2004l"), run.output.rfind("\x1b[?2004h"));
}

}  // namespace
