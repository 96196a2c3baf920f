// Find and find next: where the search starts and what it matches, where the
// cursor and the window land, the black-on-cyan highlight, the messages, and
// a failed search leaving every position as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"
#include "test_hooks.h"
#include "window.h"

namespace {

// A cell's colours as they stood while the editor waited for the key that
// ends the find highlight (the keys had run out).
uint8_t attr_at_end(int col, int row) { return console.cells_at_end[row - 1][col - 1].attr; }

std::string join(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += lines[i] + (i + 1 < lines.size() ? "\r\n" : "");
    return out;
}

Keys find_keys(const std::string& text) { return key::AltF + text_keys(text) + key::Enter; }

struct MatchCase {
    const char* what;
    std::vector<std::string> lines;
    int start_col;      // on line 1
    std::string find;   // as typed
    long line;          // where the cursor ends (1-based), 0 = not found
    int text_col;       // the cursor's text column after the match
};

TEST(Find, WhatMatchesAndWhereTheCursorEnds) {
    const std::vector<MatchCase> cases = {
        {"case folds both ways", {"say Hello there"}, 1, "hELLO", 1, 10},
        {"upper-case find in lower-case text", {"abc", "xx needle"}, 1, "NEEDLE", 2, 10},
        {"accented letters match only themselves", {"\x90t\x82t"}, 1, "\x82t", 1, 5},
        {"a match left of the cursor is skipped", {"word word", "zz"}, 3, "word", 1, 10},
        {"a match under the cursor is found", {"word word"}, 6, "word", 1, 10},
        {"trailing blanks match the fill behind a line", {"abc", "end"}, 1, "end  ", 2, 6},
        {"blanks in the string count", {"a b", "ab"}, 1, "a b", 1, 4},
        {"no match below the cursor", {"found", "other"}, 2, "found", 0, 0},
        {"digits and punctuation are plain bytes", {"x", "v1.2-rc"}, 1, "1.2-", 2, 6},
        // The columns left of the cursor never match, even a string of tab fill.
        {"a tab-fill byte matches no column left of the cursor", {"abc", "d\tx"}, 3, "\xff", 2, 3},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("f.txt"), join(c.lines));
        run_editor({dir.file("f.txt")}, {});
        editor.cursor_col = c.start_col;
        more_keys(find_keys(c.find));
        if (c.line == 0) {
            EXPECT_EQ(row_at_end(1).substr(1, 34), "String not found. Press any key...");
            EXPECT_EQ(cursor_line_number(), 1);
            EXPECT_EQ(editor.cursor_col, c.start_col);
        } else {
            EXPECT_EQ(cursor_line_number(), c.line);
            EXPECT_EQ(editor.cursor_col + editor.scroll_col, c.text_col);
        }
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(editor.changed, 0);
    }
}

TEST(Find, StringIsStoredUpperCasedAndKeptAcrossLoads) {
    TempDir dir;
    write_file(dir.file("a.txt"), "one\r\ntwo");
    write_file(dir.file("b.txt"), "x\r\ny\r\nmore two");
    run_editor({dir.file("a.txt")}, find_keys("tWo-\x82z"));
    EXPECT_STREQ(editor.find_text, "TWO-\x82Z");  // only a to z change
    more_keys(find_keys("two"));
    more_keys(key::F3 + text_keys(dir.file("b.txt")) + key::Enter + key::AltN);
    EXPECT_EQ(cursor_line_number(), 3);
    EXPECT_EQ(editor.cursor_col, 9);
}

TEST(Find, MatchKeepsTheCursorRowAndShowsTheLineNumber) {
    TempDir dir;
    std::vector<std::string> lines(600, "filler");
    lines[499] = "the target here";
    write_file(dir.file("long.txt"), join(lines));
    run_editor({dir.file("long.txt")}, {});
    place(20, 10);
    more_keys(find_keys("target"));
    EXPECT_EQ(cursor_line_number(), 500);
    EXPECT_EQ(editor.cursor_row, 10);
    EXPECT_EQ(editor.top_line_index, 491);
    EXPECT_EQ(screen_text(10, 1, 15), "the target here");
    EXPECT_EQ(screen_text(2, 1, 6), "filler");
    EXPECT_EQ(screen_text(1, 12, 8), " 11:500 ");
    EXPECT_EQ(check_invariants(), "");

}

TEST(Find, MatchOnTheCursorLineDoesNotScroll) {
    TempDir dir;
    std::vector<std::string> lines(50, "row");
    lines[29] = "row match";
    write_file(dir.file("l.txt"), join(lines));
    run_editor({dir.file("l.txt")}, {});
    place(30, 24);
    long top = editor.top_line_index;
    more_keys(find_keys("match"));
    EXPECT_EQ(editor.top_line_index, top);
    EXPECT_EQ(editor.cursor_row, 24);
    EXPECT_EQ(editor.cursor_col, 10);
}

TEST(Find, MatchIsPaintedBlackOnCyanUntilTheNextKey) {
    TempDir dir;
    std::string line = std::string(74, '.') + "0123456789" + "...";
    write_file(dir.file("w.txt"), "first\r\n" + line);
    run_editor({dir.file("w.txt")}, find_keys("0123456789"));
    // The matched line takes the cursor's row 2. Columns 75 to 84: the window
    // moves one step of 8, the match is at screen columns 67 to 76 and the
    // cursor just behind it.
    EXPECT_EQ(editor.scroll_col, 8);
    EXPECT_EQ(editor.cursor_col, 77);
    EXPECT_EQ(cursor_col_on_screen(), 77);
    EXPECT_EQ(cursor_row_on_screen(), 2);
    EXPECT_EQ(screen_text(2, 67, 10), "0123456789");
    for (int col = 67; col <= 76; ++col) EXPECT_EQ(attr_at_end(col, 2), attr(BLACK, CYAN)) << col;
    EXPECT_EQ(attr_at_end(66, 2), attr(CYAN, BLACK));
    EXPECT_EQ(attr_at_end(77, 2), attr(CYAN, BLACK));
    EXPECT_EQ(attr_at(70, 2), attr(CYAN, BLACK));  // and the line is drawn again after the wait
    EXPECT_EQ(check_window(), "");
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
    EXPECT_EQ(screen_text(1, 12, 8), " 85:2   ");

    // The next key ends the highlight and is then carried out: here a goto
    // given up, which leaves the window alone.
    run_editor({dir.file("w.txt")}, find_keys("0123456789") + key::F4 + key::Enter);
    for (int col = 67; col <= 76; ++col) EXPECT_EQ(attr_at(col, 2), attr(CYAN, BLACK)) << col;
    EXPECT_EQ(screen_text(2, 67, 10), "0123456789");
    EXPECT_EQ(editor.cursor_col, 77);
    EXPECT_EQ(check_window(), "");
}

TEST(Find, HighlightShowsTheLineAsItHoldsIt) {
    TempDir dir;
    write_file(dir.file("c.txt"), "MiXeD\tcase");
    run_editor({dir.file("c.txt")}, find_keys("mixed"));
    EXPECT_EQ(screen_text(2, 1, 5), "MiXeD");
    EXPECT_EQ(attr_at_end(5, 2), attr(BLACK, CYAN));
    EXPECT_EQ(attr_at_end(6, 2), attr(CYAN, BLACK));
}

TEST(Find, MatchInsideTheBlockIsRepaintedGreenAfterTheKey) {
    TempDir dir;
    write_file(dir.file("b.txt"), "alpha\r\nbeta");
    run_editor({dir.file("b.txt")}, key::F5 + key::F6 + find_keys("pha"));
    EXPECT_EQ(attr_at_end(3, 2), attr(BLACK, CYAN));
    EXPECT_EQ(attr_at_end(6, 2), attr(BLACK, GREEN));
    run_editor({dir.file("b.txt")}, key::F5 + key::F6 + find_keys("pha") + key::F4 + key::Enter);
    EXPECT_EQ(attr_at(3, 2), attr(BLACK, GREEN));
    EXPECT_EQ(attr_at(5, 2), attr(BLACK, GREEN));
}

// A line filling column 160 makes a loaded file read-only, so these lines
// get their text after the load.
void set_line(long index, const std::string& text) {
    TextLine* line = line_at(index);
    std::memcpy(line->text, text.data(), text.size());
    line->end = static_cast<uint8_t>(text.size());
}

TEST(Find, MatchEndingAtColumn160StaysWithinTheLimits) {
    TempDir dir;
    write_file(dir.file("e.txt"), "x\r\n\r\nafter");
    run_editor({dir.file("e.txt")}, {});
    set_line(1, std::string(155, ' ') + "ENDXY");
    more_keys(find_keys("endxy"));
    // The window stops at 80 columns from the left and the cursor on column
    // 160, on the match's last character.
    EXPECT_EQ(editor.scroll_col, 80);
    EXPECT_EQ(editor.cursor_col, 80);
    EXPECT_EQ(screen_text(2, 76, 5), "ENDXY");
    for (int col = 76; col <= 80; ++col) EXPECT_EQ(attr_at_end(col, 2), attr(BLACK, CYAN)) << col;
    EXPECT_EQ(attr_at_end(75, 2), attr(CYAN, BLACK));
    EXPECT_EQ(screen_text(1, 12, 8), "160:2   ");
    EXPECT_EQ(check_invariants(), "");
    // Find next from there goes on with the lines below.
    more_keys(key::AltN);
    EXPECT_EQ(row_at_end(1).substr(1, 34), "String not found. Press any key...");
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(editor.scroll_col, 80);
}

TEST(Find, OneCharacterMatchAtColumn160IsNotFoundTwice) {
    TempDir dir;
    write_file(dir.file("y.txt"), "\r\nnone\r\nlast y");
    run_editor({dir.file("y.txt")}, {});
    set_line(0, std::string(159, '.') + "Y");
    more_keys(find_keys("y"));
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(editor.cursor_col + editor.scroll_col, 160);
    more_keys(key::AltN);
    EXPECT_EQ(cursor_line_number(), 3);
    EXPECT_EQ(editor.cursor_col, 7);
    // Placed on column 160 by hand, the character under the cursor is found.
    editor.current_line = editor.top_line = editor.first_line;
    editor.top_line_index = 0;
    editor.cursor_row = 2;
    editor.scroll_col = 80;
    editor.cursor_col = 80;
    more_keys(key::AltN);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(editor.cursor_col + editor.scroll_col, 160);
}

// The stop at column 160 belongs to the line, not to its record's memory:
// once the line is gone and a new line takes its record and its number, the
// new line is searched from the cursor like any other.
TEST(Find, ANewLineInTheStoppedLinesRecordIsSearchedFromTheCursor) {
    TempDir dir;
    write_file(dir.file("y.txt"), "\r\nnone\r\nlast y");
    run_editor({dir.file("y.txt")}, {});
    set_undo_limits(1, 0);  // a step that drops out releases the lines it held
    set_line(0, std::string(159, '.') + "Y");
    const TextLine* stopped = line_at(0);
    more_keys(find_keys("y"));
    ASSERT_EQ(cursor_line_number(), 1);
    // Delete it, insert a line, delete that, insert another: by then the
    // stopped line's record has been released and is the one given out.
    more_keys(key::ctrl('Y') + key::ctrl('N') + key::ctrl('Y') + key::ctrl('N'));
    ASSERT_EQ(line_at(0), stopped);
    set_line(0, std::string(159, '.') + "Y");
    editor.scroll_col = 80;
    editor.cursor_col = 80;
    more_keys(key::AltN);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(editor.cursor_col + editor.scroll_col, 160);
    set_undo_limits(0, 0);
}

TEST(Find, MatchEndingAtColumn159ScrollsOnlyToTheLimit) {
    TempDir dir;
    write_file(dir.file("e.txt"), std::string(150, ' ') + "abcdefghi");
    run_editor({dir.file("e.txt")}, find_keys("abcdefghi"));
    EXPECT_EQ(editor.scroll_col, 80);
    EXPECT_EQ(editor.cursor_col, 80);  // behind the match, on text column 160
    EXPECT_EQ(check_invariants(), "");
}

TEST(Find, FindNextStepsThroughEveryMatchOnce) {
    TempDir dir;
    write_file(dir.file("n.txt"), "aaaa\r\nno\r\nxa a");
    run_editor({dir.file("n.txt")}, find_keys("aa"));
    std::vector<std::pair<long, int>> seen = {{cursor_line_number(), editor.cursor_col}};
    // Ctrl-L and Alt-N both repeat; Alt-N pressed at once is carried out.
    for (const Keys& k : {key::ctrl('L'), key::AltN}) {
        more_keys(k);
        seen.push_back({cursor_line_number(), editor.cursor_col});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<long, int>>{{1, 3}, {1, 5}, {1, 5}}));
    EXPECT_EQ(row_at_end(1).substr(1, 34), "String not found. Press any key...");

    more_keys(find_keys("a"));
    for (int i = 0; i < 3; ++i) more_keys(key::AltN);
    EXPECT_EQ(cursor_line_number(), 3);
    EXPECT_EQ(editor.cursor_col, 5);
}

TEST(Find, NotFoundRestoresEveryPositionAndTheScreen) {
    TempDir dir;
    std::vector<std::string> lines(100, std::string(120, 'q'));
    write_file(dir.file("q.txt"), join(lines));
    run_editor({dir.file("q.txt")}, {});
    place(40, 12, 30);
    editor.scroll_col = 16;
    editor.cursor_col = 14;
    redraw_window();
    decltype(console.cells) before;
    std::memcpy(before, console.cells, sizeof before);
    TextLine* line = editor.current_line;
    TextLine* top = editor.top_line;
    more_keys(find_keys("zzz"));
    EXPECT_EQ(row_at_end(1).substr(1, 34), "String not found. Press any key...");
    EXPECT_EQ(editor.current_line, line);
    EXPECT_EQ(editor.top_line, top);
    EXPECT_EQ(editor.top_line_index, 29);
    EXPECT_EQ(editor.cursor_row, 12);
    EXPECT_EQ(editor.cursor_col, 14);
    EXPECT_EQ(editor.scroll_col, 16);
    for (int row = 2; row <= 25; ++row)
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(console.cells[row - 1][col - 1].ch, before[row - 1][col - 1].ch) << row << ":" << col;
            ASSERT_EQ(console.cells[row - 1][col - 1].attr, before[row - 1][col - 1].attr) << row << ":" << col;
        }
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");  // the status line is back after the key
    EXPECT_EQ(check_window(), "");
}

TEST(Find, MessagesForNoStringAndAnEmptyReply) {
    TempDir dir;
    write_file(dir.file("m.txt"), "text");
    run_editor({dir.file("m.txt")}, key::AltN);
    EXPECT_EQ(row_at_end(1).substr(1, 42), "No Find string specified. Press any key...");
    run_editor({dir.file("m.txt")}, key::AltN + key::Esc);  // the key ends the message only
    EXPECT_FALSE(editor.exit_requested);
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");

    more_keys(key::ctrl('Q') + text_keys("ftext") + key::Enter);
    EXPECT_EQ(editor.cursor_col, 5);
    more_keys(key::ctrl('Q') + text_keys("f") + key::Enter);  // empty reply clears the string
    EXPECT_STREQ(editor.find_text, "");
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
    more_keys(key::ctrl('L'));
    EXPECT_EQ(row_at_end(1).substr(1, 42), "No Find string specified. Press any key...");
}

TEST(Find, LongRepliesAreCutToThirtyNineCharacters) {
    TempDir dir;
    std::string word(39, 'k');
    write_file(dir.file("k.txt"), "x " + word + "k");
    run_editor({dir.file("k.txt")}, find_keys(word + "extra"));
    EXPECT_EQ(std::string(editor.find_text), std::string(39, 'K'));
    EXPECT_EQ(editor.cursor_col, 42);
}

TEST(Find, WorksOnAReadOnlyFile) {
    TempDir dir;
    write_file(dir.file("r.txt"), "a\r\nb target");
    chmod(dir.file("r.txt").c_str(), 0444);
    run_editor({dir.file("r.txt")}, find_keys("target"));
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(editor.cursor_col, 9);
}

TEST(Find, TakesTheUndoCopyOfTheMatchedLine) {
    TempDir dir;
    write_file(dir.file("u.txt"), "first\r\nsecond line");
    run_editor({dir.file("u.txt")}, find_keys("line"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.undo_text), 11), "second line");
}

// As a user sees it in a real terminal: the prompt, the highlight, the message.
TEST(Find, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("f.txt"), "one\r\ntwo Needle three");
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "f.txt")) << pty_screen(run);
    pty_send(run, "\x1b" "f");  // Alt-F
    ASSERT_TRUE(pty_wait_row(run, 1, " Enter find string:")) << pty_screen(run);
    pty_send(run, "nEEDLE\r");
    ASSERT_TRUE(pty_wait_row(run, 2, "two Needle three")) << pty_screen(run);
    pty_settle(run);
    for (int col = 5; col <= 10; ++col) {
        EXPECT_EQ(pty_cell(run, 2, col).fg, 0) << col;
        EXPECT_EQ(pty_cell(run, 2, col).bg, 3) << col;
    }
    EXPECT_EQ(pty_cell(run, 2, 11).bg, 0);
    EXPECT_EQ(pty_cursor(run).col, 11);
    pty_send(run, "\x0c");  // Ctrl-L: the next key ends the highlight and searches again
    ASSERT_TRUE(pty_wait_row(run, 1, " String not found. Press any key...")) << pty_screen(run);
    EXPECT_EQ(pty_cell(run, 2, 5).bg, 0);
    pty_send(run, " ");  // the key for the message
    ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
    pty_send(run, "\x1bx");  // Alt-X
    EXPECT_EQ(pty_wait_exit(run), 0);
}

}  // namespace
