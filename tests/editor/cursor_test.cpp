// Cursor movement: the moving keys over small files, with tabs, long lines and
// a shifted window. Each case checks the cursor fields, the screen (window,
// position field, cursor) and the invariants of the list and window.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "editor_state.h"
#include "editor_harness.h"
#include "window.h"

namespace {

std::vector<std::string> numbered_lines(int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
}

// The place expected once the keys have run. A column counts tabs at their full width: in "ab\tc"
// the tab fills columns 3 to 8 and the c stands in column 9.
struct Place {
    const char* name;
    std::string bytes;
    Keys keys;
    int text_col;
    // Columns shifted off to the left: text column = screen column + scroll_col, so column 81 with
    // a shift of 8 stands in screen column 73.
    int scroll_col;
    long line;  // 1-based
};

// Each case gets a directory and a load of its own, so no cursor or shift carries over. The checks
// are EXPECTs: a case that fails is named and the rest still run.
void expect_places(const std::vector<Place>& cases) {
    for (const Place& c : cases) {
        TempDir dir;
        open_text(dir, c.bytes, c.keys);
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(editor.scroll_col, c.scroll_col) << c.name;
        EXPECT_EQ(cursor_line_number(), c.line) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

const std::string x100(100, 'x');
const std::string x80(80, 'x');
// 160 columns make a file read-only; the moving keys still work. The first
// key answers "Long lines. Press any key...".
const std::string x160(160, 'x');
// Home leaves the cursor in column 1, where a load puts it, so the key that answers the message
// does not disturb the places expected after it.
const Keys dismiss = key::Home;

// The shift goes in steps of 8, as little as brings the cursor into view: column 81 needs 8. Left
// from screen column 1 is no single step: with a shift of 8 it goes from text column 9 to column
// 1, not 8. A tab in column 153 fills up to 160, so there is no column after it for Right to go
// to.
TEST(CursorMoves, LeftRightHomeAndTheShiftedWindow) {
    expect_places({
        {"right steps over a whole tab", "ab\tc", repeat_keys(key::Right, 3), 9, 0, 1},
        {"right from column 80 shifts the window", x100, repeat_keys(key::Right, 80), 81, 8, 1},
        {"right stops at column 160", x160, dismiss + key::End + key::Right, 160, 80, 1},
        {"right stays on the last tab of the line", std::string(152, 'x') + "\t",
         dismiss + key::End + key::Right, 153, 80, 1},
        {"right into a tab from the column before", "a\tb", key::Right, 2, 0, 1},
        {"left onto a tab goes to its first byte", "ab\tc", repeat_keys(key::Right, 3) + key::Left, 3, 0,
         1},
        {"left at column 1 does nothing", "abc", key::Left, 1, 0, 1},
        {"left from screen column 1 shows the band before", x100,
         repeat_keys(key::Right, 80) + repeat_keys(key::Left, 72), 9, 8, 1},
        {"and lands on its first column", x100,
         repeat_keys(key::Right, 80) + repeat_keys(key::Left, 73), 1, 0, 1},
        {"home from a shifted window", x100, repeat_keys(key::Right, 90) + key::Home, 1, 0, 1},
    });
}

// The letters differ from column to column, so a shift that is off by one shows, as it would not
// in a row of x's. Index 8 of the string is text column 9.
TEST(CursorMoves, RightFromColumn80ShowsTextFrom9) {
    TempDir dir;
    std::string line;
    for (int i = 0; i < 100; ++i) line += static_cast<char>('a' + i % 26);
    open_text(dir, line, repeat_keys(key::Right, 80));
    EXPECT_EQ(editor.cursor_col, 73);
    EXPECT_EQ(screen_text(2, 1, 80), line.substr(8, 80));
    // The position field is the column, right-aligned in three places, a colon and the line,
    // left-aligned in four.
    EXPECT_EQ(screen_text(1, 12, 8), " 81:1   ");
    EXPECT_EQ(cursor_col_on_screen(), 73);
}

// End goes to 101 with a shift of 24, since 16 would leave it in screen column 85. The last case
// tells a kept shift from a new one: column 91 by itself would need just 16, but it is already in
// view at 24. Column 8 is left of that window, so there the shift goes back to 0.
TEST(CursorMoves, EndFindsTheColumnAfterTheLastCharacter) {
    expect_places({
        {"short line", "hello", key::End, 6, 0, 1},
        {"a trailing tab is not text", "ab\t", key::End, 3, 0, 1},
        {"80 characters", x80, key::End, 81, 8, 1},
        {"100 characters", x100, key::End, 101, 24, 1},
        {"160 characters: on the last one", x160, dismiss + key::End, 160, 80, 1},
        {"blank line in a shifted window", crlf({x100, ""}), key::End + key::Down + key::End, 1, 0, 2},
        {"short line in a shifted window", crlf({x100, "abcdefg"}), key::End + key::Down + key::End, 8, 0,
         2},
        {"end inside the window keeps the shift", crlf({x100, std::string(90, 'y')}),
         key::End + key::Down + key::End, 91, 24, 2},
    });
}

// A line's end does not pull the cursor back, so column 10 holds on "ab"; tab fill does. Column 6
// of "ab\tX" is inside the tab that fills 3 to 8, so the cursor goes to 3.
TEST(CursorMoves, UpAndDownKeepTheColumnAndSnapOntoTabs) {
    expect_places({
        {"down keeps the column over a short line", crlf({"abcdefghijkl", "ab", "abcdefghijkl"}),
         repeat_keys(key::Right, 9) + key::Down, 10, 0, 2},
        {"and gives it back on a long one", crlf({"abcdefghijkl", "ab", "abcdefghijkl"}),
         repeat_keys(key::Right, 9) + key::Down + key::Down, 10, 0, 3},
        {"down onto tab fill goes to the tab's first byte", crlf({"abcdefgh", "ab\tX"}),
         repeat_keys(key::Right, 5) + key::Down, 3, 0, 2},
        {"up onto tab fill", crlf({"\tX", "abcdefgh"}), key::Down + repeat_keys(key::Right, 4) + key::Up, 1,
         0, 1},
        {"up from the first line", crlf({"ab", "cd"}), key::Right + key::Up, 2, 0, 1},
        {"down from the last line", crlf({"ab", "cd"}), key::Down + key::Down, 1, 0, 2},
        {"vertical moves keep the shifted window", crlf({x100, x100}), key::End + key::Down, 101, 24, 2},
    });
}

TEST(CursorMoves, UpAndDownFromTheEndsDoNotRenewTheUndoCopy) {
    TempDir dir;
    // X goes over the a. Up has nowhere to go from the first line; if it took a fresh copy there,
    // Ctrl-U would give back "Xbc".
    open_text(dir, crlf({"abc", "def"}), text_keys("X") + key::Up + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"abc", "def"}));
    // Ctrl-U leaves the column alone: X was typed in column 1, so Y goes into column 2 and the Z
    // below into column 3, which makes "deZ".
    more_keys(key::Down + text_keys("Y") + key::Down + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"abc", "def"}));
    // A real arrival takes the copy: the changed line is what Ctrl-U gives back.
    more_keys(text_keys("Z") + key::Up + key::Down + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"abc", "deZ"}));
}

TEST(CursorMoves, TheWindowScrollsOneRowAtItsEdges) {
    TempDir dir;
    // The text has rows 2 to 24, 23 lines in all: 22 moves down reach the last row with the list
    // still unshifted, and the next one must scroll.
    open_text(dir, crlf(numbered_lines(30)), repeat_keys(key::Down, 22));
    EXPECT_EQ(editor.cursor_row, 24);
    EXPECT_EQ(editor.top_line_index, 0);
    more_keys(key::Down);
    EXPECT_EQ(editor.cursor_row, 24);
    EXPECT_EQ(editor.top_line_index, 1);
    EXPECT_EQ(screen_text(2, 1, 7), "line 2 ");
    EXPECT_EQ(screen_text(24, 1, 7), "line 24");
    EXPECT_EQ(check_window(), "");
    more_keys(repeat_keys(key::Up, 22));
    EXPECT_EQ(editor.cursor_row, 2);
    EXPECT_EQ(editor.top_line_index, 1);
    more_keys(key::Up);
    EXPECT_EQ(editor.top_line_index, 0);
    EXPECT_EQ(screen_text(2, 1, 7), "line 1 ");
    EXPECT_EQ(check_invariants(), "");
    EXPECT_EQ(check_window(), "");
}

TEST(CursorMoves, PagesAndTheEndsOfTheFile) {
    struct Case {
        const char* name;
        Keys keys;
        long top_index;
        int row;
    };
    const Case cases[] = {
        {"page down", key::PgDn, 23, 2},
        {"page down keeps the row", key::Down + key::Down + key::PgDn, 23, 4},
        {"page down near the end stops at the last line", repeat_keys(key::PgDn, 4), 92, 2},
        {"page down on the last line", key::CtrlPgDn + key::PgDn, 99, 2},
        {"end of file: the last line alone on row 2", key::CtrlPgDn, 99, 2},
        {"page up from the end", key::CtrlPgDn + key::PgUp, 76, 2},
        {"page up near the start moves the cursor up", repeat_keys(key::Down, 5) + key::PgUp, 0, 2},
        {"page up from row 5 of a shifted list", key::PgDn + repeat_keys(key::Down, 3) + key::PgUp, 0, 5},
        {"start of file", key::PgDn + key::PgDn + key::End + key::CtrlPgUp, 0, 2},
        // The terminal's keys for the same.
        {"Ctrl-End: end of file", key::Down + key::CtrlEnd, 99, 2},
        {"Ctrl-Home: start of file", key::PgDn + key::PgDn + key::End + key::CtrlHome, 0, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        open_text(dir, crlf(numbered_lines(100)), c.keys);
        EXPECT_EQ(editor.top_line_index, c.top_index) << c.name;
        EXPECT_EQ(editor.cursor_row, c.row) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

TEST(CursorMoves, EndOfFileShowsTheLastLineAlone) {
    TempDir dir;
    open_text(dir, crlf(numbered_lines(100)), key::End + key::CtrlPgDn);
    EXPECT_EQ(screen_text(2, 1, 9), "line 100 ");
    EXPECT_EQ(screen_row(3), std::string(80, ' '));
    EXPECT_EQ(screen_text(1, 12, 8), "  7:100 ");  // the column is kept
    more_keys(key::CtrlPgUp);
    EXPECT_EQ(screen_text(1, 12, 8), "  1:1   ");
    EXPECT_EQ(screen_text(2, 1, 7), "line 1 ");
    more_keys(key::End + key::CtrlEnd);
    EXPECT_EQ(screen_text(1, 12, 8), "  7:100 ");
    more_keys(key::CtrlHome);
    EXPECT_EQ(screen_text(1, 12, 8), "  1:1   ");
}

TEST(CursorMoves, PagesSnapOntoTabs) {
    std::vector<std::string> lines = numbered_lines(30);
    lines[23] = "ab\tX";  // line 24, where a page down from line 1 lands
    TempDir dir;
    // Column 6 falls in the fill of the tab at 3 to 8, so the page has to snap as Down does.
    open_text(dir, crlf(lines), repeat_keys(key::Right, 5) + key::PgDn);
    EXPECT_EQ(cursor_line_number(), 24);
    EXPECT_EQ(text_col(), 3);
    EXPECT_EQ(check_window(), "");
}

// Down onto a tab takes the cursor to the tab's first byte, which may stand
// left of a window shifted sideways: the screen follows every move.
TEST(CursorMoves, TheScreenShowsEachMoveOverTabsInAShiftedWindow) {
    TempDir dir;
    std::string digits, tabs;
    for (int i = 0; i < 100; ++i) digits += static_cast<char>('0' + i % 10);
    for (char c = 'a'; c < 'm'; ++c) tabs += std::string(1, c) + "\t";
    open_text(dir, crlf({digits, tabs, digits}), key::End);
    // Without a shift at the start the sweep to the left would not cross from one window position
    // to another.
    ASSERT_GT(editor.scroll_col, 0);
    // Leftwards a column at a time to the line's start, then rightwards a tab at a time.
    const std::vector<Keys> left = {key::Left, key::Down, key::Up}, right = {key::Right, key::Down, key::Tab, key::Up};
    // The order matters: the second sweep starts from column 1, where the first ends. A hundred
    // rounds of at least one column each are enough from column 101, and 20 rounds of a tab stop
    // each reach the limit of 160.
    for (const auto& [sweep, times] : {std::pair{left, 100}, std::pair{right, 20}})
        for (int i = 0; i < times; ++i)
            for (const Keys& keys : sweep) {
                more_keys(keys);
                // Checked after every key, because a later redraw could cover up a wrong screen.
                // The ASSERT stops at the first bad place and tells where it is.
                ASSERT_EQ(check_window(), "") << "at text column " << text_col() << ", line " << cursor_line_number();
            }
}

// Stops are at columns 9, 17 and so on, whatever the text. From column 158 the next would be 161,
// past the limit, so the cursor goes to 160; from a tab at 153 it stays, as 160 is inside that
// tab's fill.
TEST(CursorMoves, TabInOverwriteModeGoesToTheNextStop) {
    const std::string x158(158, 'x');
    expect_places({
        {"from column 1", "abc", key::Tab, 9, 0, 1},
        {"from column 6", "abc", repeat_keys(key::Right, 5) + key::Tab, 9, 0, 1},
        {"past column 80 the window shifts", x100, repeat_keys(key::Right, 77) + key::Tab, 81, 8, 1},
        {"at the last band: column 160", x158, key::End + key::Left + key::Tab, 160, 80, 1},
        {"on the last tab of the line it stays", std::string(152, 'x') + "\t",
         dismiss + key::End + key::Tab, 153, 80, 1},
    });
    // The text is not touched, not even on a read-only file.
    TempDir dir;
    write_file(dir.file("ro.txt"), "a b");
    // The mode is set after the file is written, as it would stop an ordinary user from writing
    // it.
    chmod(dir.file("ro.txt").c_str(), 0444);
    run_editor({dir.file("ro.txt")}, key::Tab + key::Tab);
    // Column 17 is far past the three characters of the line, and no blanks are added to reach it.
    EXPECT_EQ(text_col(), 17);
    EXPECT_EQ(all_lines(), std::vector<std::string>{"a b"});
    EXPECT_EQ(editor.changed, 0);
}

}  // namespace
