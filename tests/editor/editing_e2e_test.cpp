// End to end: the real qme in a pseudo-terminal read by a terminal emulator.
// A user types into a new file, splits, joins and deletes lines and
// characters, saves with F2 and leaves; the screen shows each step and the
// file on disk holds the text with its tab.
#include <gtest/gtest.h>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

namespace term {
const char* const Right = "\x1b[C";
const char* const Home = "\x1b[H";
const char* const End = "\x1b[F";
const char* const Ins = "\x1b[2~";
const char* const Del = "\x1b[3~";
const char* const F2 = "\x1bOQ";
const char* const Backspace = "\x7f";
const char* const CtrlY = "\x19";
}  // namespace term

// Row 1 as the status line shows it (trailing blanks dropped, as pty_row does).
std::string status_row(const std::string& position, bool fresh, bool insert, bool changed) {
    std::string row(80, ' ');
    row.replace(1, 10, "QM Editor ");
    row.replace(11, position.size(), position);
    if (fresh) row.replace(22, 3, "New");
    if (insert) row.replace(26, 3, "Ins");
    if (changed) row.replace(34, 4, "Chng");
    row.replace(39, 9, "notes.txt");
    return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(EditingEndToEnd, TypeEditSaveAndLeave) {
    TempDir dir;
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "notes.txt")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1), status_row("  1:1", true, false, false));

    // Insert mode: two lines typed, the second behind a tab, and a third.
    pty_send(run, std::string(term::Ins) + "abc def\r\tghi\rjunk line");
    ASSERT_TRUE(pty_wait_row(run, 4, "junk line")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), "abc def");
    EXPECT_EQ(pty_row(run, 3), "        ghi");
    EXPECT_EQ(pty_row(run, 1), status_row(" 10:3", true, true, true));

    // Ctrl-Y takes the last line away; Backspace at column 1 joins the tab
    // line to the first, and the tab shrinks so that ghi stays in column 9.
    pty_send(run, std::string(term::CtrlY) + term::Home + term::Backspace);
    ASSERT_TRUE(pty_wait_row(run, 2, "abc def ghi")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 3), "");
    EXPECT_EQ(pty_cursor(run).row, 2);
    EXPECT_EQ(pty_cursor(run).col, 8);

    // Delete "def": the tab grows back, ghi keeps its column; then type at the end.
    pty_send(run, std::string(term::Home) + term::Right + term::Right + term::Right + term::Right + term::Del +
                      term::Del + term::Del + term::End + " end");
    ASSERT_TRUE(pty_wait_row(run, 2, "abc     ghi end")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1), status_row(" 16:1", true, true, true));
    EXPECT_EQ(pty_cursor(run).col, 16);

    pty_send(run, term::F2);
    ASSERT_TRUE(pty_wait_row(run, 1, status_row(" 16:1", false, true, false))) << pty_screen(run);
    EXPECT_EQ(read_file(dir.file("notes.txt")), "abc \tghi end");

    pty_send(run, "\x1b");  // Esc on a saved file leaves at once
    EXPECT_EQ(pty_wait_exit(run), 0) << pty_screen(run);
    EXPECT_EQ(read_file(dir.file("notes.txt")), "abc \tghi end");
}

}  // namespace
