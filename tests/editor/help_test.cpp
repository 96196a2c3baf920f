// The help screen: the first steps on row 2 of either page, the 21 lines at
// their rows and columns, light grey rows 2 to 24, the key bar untouched, and
// the window given back exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"

namespace {

const std::string first_steps = "Esc leaves (asks to save). F2 saves. Starts in overwrite; Ins switches.";

const std::vector<std::string> expected_help = {
    "Block begin ...... F5                Find next ........ Alt-N",
    "                   ^KB                                  ^L",
    "Block copy ....... F9                Goto beg file .... ^PgUp",
    "                   ^KC               Goto beg line .... Home",
    "Block delete ..... F8                Goto end file .... ^PgDn",
    "                   ^KY               Goto end line .... End",
    "Block end ........ F6                Goto line ........ F4",
    "                   ^KK                                  ^QI",
    "Block hide ....... F7                Goto marker ...... ^Q(1-4)",
    "                   ^KH               Help ............. F1",
    "Block move ....... F10               Insert line ...... ^N",
    "                   ^KV               Literal .......... ^P",
    "Delete line ...... ^Y                Load file ........ F3",
    "Delete to eol .... ^E                Read in file ..... Alt-R",
    "                   ^QY                                  ^KR",
    "Exit ............. ESC               Save file ........ F2",
    "                   ^KQ                                  ^KS",
    "Exit w/save ...... ^KD               Set marker ....... ^K(1-4)",
    "                   ^KX               Undo line ........ ^U",
    "Find ............. Alt-F             Write to file .... Alt-W",
    "                   ^QF                                  ^KW",
};

TEST(Help, TableOnLightGreyAndTheMessage) {
    TempDir dir;
    write_file(dir.file("h.txt"), numbered(40, "line "));
    run_editor({dir.file("h.txt")}, key::F1);
    // What stood on the screen while the help waited for its key.
    auto cell = [](int col, int row) { return console.cells_at_end[row - 1][col - 1]; };
    for (int row = 2; row <= 24; ++row) {
        std::string text = row_at_end(row);
        std::string want(80, ' ');
        if (row == 2) want.replace(9, first_steps.size(), first_steps);
        if (row >= 3 && row <= 23) want.replace(9, expected_help[row - 3].size(), expected_help[row - 3]);
        EXPECT_EQ(text, want) << "row " << row;
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(cell(col, row).attr, attr(BLACK, LIGHT_GREY)) << col << ":" << row;
    }
    std::string message = "Press any key...";
    EXPECT_EQ(row_at_end(1), " " + message + std::string(80 - 1 - message.size(), ' '));
    EXPECT_EQ(cell(2, 1).attr, attr(WHITE, BLUE));
    EXPECT_EQ(cell(40, 1).attr, attr(LIGHT_CYAN, BLUE));
    EXPECT_EQ(row_at_end(25).substr(0, 7), " F1-Hlp");
    EXPECT_EQ(cell(2, 25).attr, attr(WHITE, BLUE));
}

TEST(Help, GivesTheWindowBackAsItWas) {
    TempDir dir;
    write_file(dir.file("h.txt"), numbered(60, "line "));
    chmod(dir.file("h.txt").c_str(), 0444);  // help works read-only too
    run_editor({dir.file("h.txt")}, {});
    // A scrolled window with lines 11 to 33, lines 15 to 17 marked, the cursor
    // in the middle of the window.
    auto place = [](long line, int row) {
        editor.cursor_row = row;
        editor.top_line_index = line - (row - 1);
        editor.top_line = line_at(editor.top_line_index);
        editor.current_line = line_at(line - 1);
        editor.cursor_col = 4;
    };
    place(15, 6);
    more_keys(key::F5);
    place(17, 8);
    more_keys(key::F6);
    draw_status(1);
    ASSERT_EQ(editor.block_marked, 1);
    decltype(console.cells) before;
    std::memcpy(before, console.cells, sizeof before);
    int col = cursor_col_on_screen(), row = cursor_row_on_screen();
    uint16_t shape = console.cursor_shape;

    more_keys(key::F1 + key::Down);  // an extended key closes the help, read whole
    for (int r = 1; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) {
            ASSERT_EQ(console.cells[r - 1][c - 1].ch, before[r - 1][c - 1].ch) << c << ":" << r;
            ASSERT_EQ(console.cells[r - 1][c - 1].attr, before[r - 1][c - 1].attr) << c << ":" << r;
        }
    EXPECT_EQ(cursor_col_on_screen(), col);
    EXPECT_EQ(cursor_row_on_screen(), row);
    EXPECT_EQ(console.cursor_shape, shape);
    EXPECT_EQ(console.attr, attr(CYAN, BLACK));
    EXPECT_EQ(screen_text(1, 31, 3), "R/O");
    EXPECT_EQ(check_invariants(), "");
    EXPECT_EQ(check_window(), "");
}

TEST(Help, TheClosingKeyDoesNothingElse) {
    TempDir dir;
    write_file(dir.file("h.txt"), numbered(20, "line "));
    // Marker 2 on line 7. Alt-W closes the help; were only its leading 0
    // taken, its scan code 17 would run as Ctrl-Q and the 2 would go to line 7.
    run_editor({dir.file("h.txt")}, key::F4 + text_keys("7") + key::Enter + key::ctrl('K') + text_keys("2") +
                                        key::F4 + text_keys("1") + key::Enter + key::F1 + key::AltW +
                                        text_keys("2"));
    EXPECT_EQ(editor.marker_line[1], 7);
    EXPECT_EQ(cursor_line_number(), 1);
    // Esc closes the help and does not leave the editor.
    run_editor({dir.file("h.txt")}, key::F1 + key::Esc);
    EXPECT_FALSE(editor.exit_requested);
}

TEST(Help, PgDnTurnsToTheSecondPageAndTheNextKeyCloses) {
    TempDir dir;
    write_file(dir.file("h.txt"), numbered(40, "line "));
    run_editor({dir.file("h.txt")}, key::F1 + key::PgDn);
    const std::string second[] = {"Find and replace . ^QA", "Goto beg file .... ^Home", "Goto end file .... ^End",
                                  "Redo ............. Alt-Y", "Undo ............. Alt-U"};
    EXPECT_EQ(row_at_end(2), "         " + first_steps);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(row_at_end(3 + i), "         " + second[i] + std::string(71 - second[i].size(), ' '));
    }
    EXPECT_EQ(row_at_end(8), std::string(80, ' '));
    EXPECT_EQ(console.cells_at_end[3][0].attr, attr(BLACK, LIGHT_GREY));
    EXPECT_EQ(row_at_end(1).substr(0, 17), " Press any key...");
    // PgDn on the second page closes it and does nothing else.
    run_editor({dir.file("h.txt")}, key::F1 + key::PgDn + key::PgDn);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(check_window(), "");
}

// As a user sees it in a real terminal.
TEST(Help, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("h.txt"), numbered(3, "line "));
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "h.txt")) << pty_screen(run);
    pty_send(run, "\x1bOP");  // F1
    ASSERT_TRUE(pty_wait_row(run, 1, " Press any key...")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), "         " + first_steps);
    EXPECT_EQ(pty_row(run, 3), "         " + expected_help[0]);
    EXPECT_EQ(pty_row(run, 23), "         " + expected_help[20]);
    for (int row : {2, 12, 24}) {
        EXPECT_EQ(pty_cell(run, row, 1).bg, 7) << row;
        EXPECT_EQ(pty_cell(run, row, 80).bg, 7) << row;
    }
    EXPECT_EQ(pty_cell(run, 3, 10).fg, 0);
    pty_send(run, "\x1b[B");  // Down closes the help
    ASSERT_TRUE(pty_wait_row(run, 2, "line 1")) << pty_screen(run);
    EXPECT_EQ(pty_cell(run, 2, 1).bg, 0);
    EXPECT_EQ(pty_row(run, 1).substr(0, 10), " QM Editor");
    pty_send(run, "\x1bx");
    EXPECT_EQ(pty_wait_exit(run), 0);
}

}  // namespace
