// Line blocks: marking in either order and re-marking against the remembered
// ends, hiding, and delete, copy and move with where the cursor and window
// land, the refusals, the out-of-memory copy, and the green block lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"
#include "test_hooks.h"
#include "window.h"

namespace {


// The expected text of a file from numbered(), in which each line holds its own number. 0 stands
// for an empty line, as the numbering starts at 1.
std::vector<std::string> lines_of(const std::vector<int>& numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(n ? std::to_string(n) : "");
    return out;
}

// Opens a file of n numbered lines with lines b to e marked.
void open_with_block(const TempDir& dir, long n, long b, long e) {
    write_file(dir.file("t.txt"), numbered(n));
    run_editor({dir.file("t.txt")}, go(b) + key::F5 + go(e) + key::F6 + go(1));
    // A failed ASSERT_EQ leaves only this function; the calling test goes on with the failure
    // recorded.
    ASSERT_EQ(editor.block_marked, 1);
}

// F5 and F6 each set one remembered end, and the lines between are marked only when the begin is
// not below the end. Every case checks the flags on the lines, the block_marked switch and the two
// ends, which must agree.
TEST(Blocks, MarkingInEitherOrderAgainstTheRememberedEnds) {
    struct Case {
        const char* what;
        Keys keys;
        const char* flags;  // over 10 lines
        // The ends remembered afterwards, even when nothing is marked; 0 means that no end was
        // set.
        long begin, end;
    };
    const Keys k = key::ctrl('K');
    const std::vector<Case> cases = {
        {"begin then end", go(3) + key::F5 + go(5) + key::F6, "0011100000", 3, 5},
        {"end then begin", go(5) + key::F6 + go(3) + key::F5, "0011100000", 3, 5},
        {"end above begin marks nothing", go(10) + key::F5 + go(4) + key::F6, "0000000000", 10, 4},
        {"then a begin above the end marks", go(10) + key::F5 + go(4) + key::F6 + go(3) + key::F5,
         "0011000000", 3, 4},
        {"one line", go(5) + key::F5 + key::F6, "0000100000", 5, 5},
        {"hide keeps the ends", go(3) + key::F5 + go(5) + key::F6 + key::F7, "0000000000", 3, 5},
        {"after hide, begin on the old first line", go(3) + key::F5 + go(5) + key::F6 + key::F7 + go(3) + key::F5,
         "0011100000", 3, 5},
        {"after hide, end on the old last line", go(3) + key::F5 + go(5) + key::F6 + key::F7 + key::F6,
         "0011100000", 3, 5},
        {"a new end re-marks from the begin", go(3) + key::F5 + go(5) + key::F6 + go(8) + key::F6,
         "0011111100", 3, 8},
        {"a begin past the end unmarks", go(3) + key::F5 + go(5) + key::F6 + go(7) + key::F5, "0000000000", 7, 5},
        {"Ctrl-K b and k in lower case", go(2) + k + text_keys("b") + go(4) + k + text_keys("k"), "0111000000", 2, 4},
        {"Ctrl-K B, K and H", go(2) + k + text_keys("B") + go(4) + k + text_keys("K") + k + text_keys("H"),
         "0000000000", 2, 4},
        {"Ctrl-K with a control key does nothing", go(2) + k + key::ctrl('B'), "0000000000", 0, 0},
    };
    TempDir dir;
    // One file serves all the cases, because none of them saves.
    write_file(dir.file("m.txt"), numbered(10));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_editor({dir.file("m.txt")}, c.keys);
        EXPECT_EQ(block_flags(), c.flags);
        // block_marked must be set exactly when at least one line carries the mark.
        bool marked = std::string(c.flags).find('1') != std::string::npos;
        EXPECT_EQ(editor.block_marked, marked ? 1 : 0);
        EXPECT_EQ(number_of(editor.block_begin), c.begin);
        EXPECT_EQ(number_of(editor.block_end), c.end);
        // Marks are not part of the text, so they do not count as a change.
        EXPECT_EQ(editor.changed, 0);
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Blocks, MarkedLinesAreGreenAcrossTheWholeRow) {
    TempDir dir;
    open_with_block(dir, 5, 4, 5);
    for (int col = 1; col <= 80; ++col) {
        EXPECT_EQ(attr_at(col, 3), attr(CYAN, BLACK)) << col;
        EXPECT_EQ(attr_at(col, 5), attr(BLACK, GREEN)) << col;
        EXPECT_EQ(attr_at(col, 6), attr(BLACK, GREEN)) << col;
        EXPECT_EQ(attr_at(col, 7), attr(CYAN, BLACK)) << col;  // below the end of the text
    }
    EXPECT_EQ(screen_text(5, 1, 2), "4 ");
    more_keys(key::F7);
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(attr_at(col, 5), attr(CYAN, BLACK)) << col;
}

struct DeleteCase {
    const char* what;
    // Both ends belong to the block, counted from 1.
    long lines, begin, end;
    long cursor_line;
    // A screen row, not a line: row 1 holds the status, so the text starts on row 2.
    int cursor_row;
    std::vector<int> after;  // the lines left, by their old numbers (0 = blank)
    long line;               // where the cursor ends
    int row;
};

TEST(Blocks, DeleteAndWhereTheCursorGoes) {
    const std::vector<DeleteCase> cases = {
        {"one line with the cursor on it", 10, 5, 5, 5, 6, {1, 2, 3, 4, 6, 7, 8, 9, 10}, 4, 5},
        {"from line 1, cursor inside", 10, 1, 3, 2, 3, {4, 5, 6, 7, 8, 9, 10}, 1, 2},
        {"cursor above stays", 10, 4, 6, 2, 3, {1, 2, 3, 7, 8, 9, 10}, 2, 3},
        {"cursor below goes above the block", 10, 3, 4, 8, 9, {1, 2, 5, 6, 7, 8, 9, 10}, 2, 3},
        {"cursor below on row 2 takes the window up", 30, 20, 25, 28, 2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 26, 27, 28, 29, 30}, 19, 2},
        {"block at the end", 10, 8, 10, 10, 11, {1, 2, 3, 4, 5, 6, 7}, 7, 8},
        {"from line 1, cursor below", 6, 1, 2, 5, 6, {3, 4, 5, 6}, 1, 2},
        {"whole text of several lines", 5, 1, 5, 3, 4, {0}, 1, 2},
        {"whole one-line text", 1, 1, 1, 1, 2, {0}, 1, 2},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        open_with_block(dir, c.lines, c.begin, c.end);
        place(c.cursor_line, c.cursor_row, 3);
        more_keys(key::F8 + text_keys("y"));
        EXPECT_EQ(all_lines(), lines_of(c.after));
        EXPECT_EQ(cursor_line_number(), c.line);
        EXPECT_EQ(editor.cursor_row, c.row);
        EXPECT_EQ(editor.block_marked, 0);
        // The ends pointed at records that are now gone, so both must be forgotten, unlike after
        // F7.
        EXPECT_EQ(editor.block_begin, nullptr);
        EXPECT_EQ(editor.block_end, nullptr);
        EXPECT_EQ(block_flags(), std::string(c.after.size(), '0'));
        EXPECT_EQ(editor.changed, 1);
        // The records in use match the lines left. Deleting the whole text still leaves one, for
        // the empty line a text must have.
        EXPECT_EQ(live_line_count(), static_cast<long>(c.after.size()));  // the records went back
        // The cursor has moved to another line, and the undo copy must have gone with it.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.undo_text)),
                  std::string(reinterpret_cast<char*>(editor.current_line->text)));
        EXPECT_EQ(screen_text(1, 35, 4), "Chng");
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Blocks, DeleteOfTheOnlyLineGoesToColumnOne) {
    TempDir dir;
    write_file(dir.file("o.txt"), std::string(100, 'x'));
    run_editor({dir.file("o.txt")}, key::F5 + key::F6);
    // Scrolled by 16 with the cursor at screen column 50, the cursor is far to the right in a line
    // that is about to go. The empty line left must be shown from its start.
    editor.scroll_col = 16;
    editor.cursor_col = 50;
    more_keys(key::F8 + key::Enter);
    EXPECT_EQ(all_lines(), std::vector<std::string>{""});
    EXPECT_EQ(editor.cursor_col, 1);
    EXPECT_EQ(editor.scroll_col, 0);
    // Nothing of the 100 characters may stay on the screen, and the green of the block has to go
    // as well.
    EXPECT_EQ(screen_row(2), std::string(80, ' '));
    EXPECT_EQ(attr_at(1, 2), attr(CYAN, BLACK));
    EXPECT_EQ(screen_text(1, 12, 8), "  1:1   ");
}

// Each case opens the file twice. The first round gives no answer, so that the question can be
// read; since running out of keys already answers it, the second round starts afresh and sends the
// answer.
TEST(Blocks, DeleteQuestionAnswers) {
    struct Case {
        const char* what;
        Keys answer;
        bool deleted;
    };
    // Keys that are no answer leave the question open, F8 itself among them, so the y at the end
    // of that case is what deletes the block.
    const std::vector<Case> cases = {
        {"Y", text_keys("Y"), true},
        {"y", text_keys("y"), true},
        {"Enter", key::Enter, true},
        {"N", text_keys("N"), false},
        {"n", text_keys("n"), false},
        {"Esc", key::Esc, false},
        // An extended key is taken whole: this one's scan code is the letter N.
        {"other keys are ignored", text_keys("xq ") + ext(0x4E) + key::F8 + text_keys("y"), true},
        {"no key at all counts as Esc", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        open_with_block(dir, 6, 2, 3);
        more_keys(key::F8);
        EXPECT_EQ(row_at_end(1).substr(0, 21), " Delete Block (Y/n)? ");
        open_with_block(dir, 6, 2, 3);
        more_keys(key::F8 + c.answer);
        // Two of the six lines go when the answer is yes.
        EXPECT_EQ(all_lines().size(), c.deleted ? 4u : 6u);
        EXPECT_EQ(editor.block_marked, c.deleted ? 0 : 1);
        EXPECT_EQ(editor.changed, c.deleted ? 1 : 0);
        // Neither an Esc here nor running out of keys may be taken as a request to leave the
        // editor.
        EXPECT_FALSE(editor.exit_requested);
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
        if (!c.deleted) {
            EXPECT_EQ(block_flags(), "011000");
        }
    }
}

TEST(Blocks, RefusalsAreSilent) {
    TempDir dir;
    // Nothing marked: F8, F9 and F10 neither ask nor change anything.
    write_file(dir.file("t.txt"), numbered(6));
    run_editor({dir.file("t.txt")}, go(2) + key::F5 + go(4) + key::F6 + key::F7 + go(6));
    more_keys(key::F8 + key::F9 + key::F10 + key::ctrl('K') + text_keys("y"));
    EXPECT_FALSE(console.end_seen);  // no wait for a key was made
    EXPECT_EQ(all_lines().size(), 6u);
    EXPECT_EQ(editor.changed, 0);

    // Read-only: marking works, the three commands are refused.
    chmod(dir.file("t.txt").c_str(), 0444);
    run_editor({dir.file("t.txt")}, go(2) + key::F5 + go(3) + key::F6 + go(6));
    ASSERT_EQ(editor.block_marked, 1);
    more_keys(key::F8 + key::F9 + key::F10);
    EXPECT_FALSE(console.end_seen);
    EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(editor.changed, 0);
    EXPECT_EQ(block_flags(), "011000");
}

struct CopyCase {
    const char* what;
    long lines, begin, end;
    long cursor_line;
    int cursor_row;
    std::vector<int> after;
    // One digit for each line after the copy, 1 for a marked one.
    const char* flags;
    long line;  // the cursor's line: the first copy
    int row;
};

TEST(Blocks, CopyAboveTheCursorLine) {
    const std::vector<CopyCase> cases = {
        {"cursor below", 8, 2, 3, 6, 7, {1, 2, 3, 4, 5, 2, 3, 6, 7, 8}, "0000011000", 6, 7},
        {"cursor above", 8, 5, 6, 2, 3, {1, 5, 6, 2, 3, 4, 5, 6, 7, 8}, "0110000000", 2, 3},
        {"cursor on the block's first line", 6, 3, 4, 3, 4, {1, 2, 3, 4, 3, 4, 5, 6}, "00110000", 3, 4},
        {"cursor right after the block", 5, 2, 3, 4, 5, {1, 2, 3, 2, 3, 4, 5}, "0001100", 4, 5},
        {"cursor on line 1", 5, 3, 4, 1, 2, {3, 4, 1, 2, 3, 4, 5}, "1100000", 1, 2},
        {"cursor on row 2 of a scrolled window", 30, 2, 3, 20, 2,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 3, 20, 21, 22, 23, 24, 25, 26, 27,
          28, 29, 30},
         "00000000000000000001100000000000", 20, 2},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        open_with_block(dir, c.lines, c.begin, c.end);
        place(c.cursor_line, c.cursor_row, 7);
        more_keys(key::F9);
        EXPECT_EQ(all_lines(), lines_of(c.after));
        EXPECT_EQ(block_flags(), c.flags);
        EXPECT_EQ(editor.block_marked, 1);
        EXPECT_EQ(number_of(editor.block_begin), c.line);
        EXPECT_EQ(number_of(editor.block_end), c.line + (c.end - c.begin));
        EXPECT_EQ(cursor_line_number(), c.line);
        EXPECT_EQ(editor.cursor_row, c.row);
        EXPECT_EQ(editor.cursor_col, 7);
        EXPECT_EQ(editor.changed, 1);
        // The row shows the text of the block's first line, padded with blanks so that leftovers
        // of a longer text would show up.
        EXPECT_EQ(screen_text(c.row, 1, 4), (std::to_string(c.begin) + "    ").substr(0, 4));
        EXPECT_EQ(attr_at(40, c.row), attr(BLACK, GREEN));
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Blocks, CopyIsRefusedInsideTheBlockBelowItsFirstLine) {
    TempDir dir;
    open_with_block(dir, 8, 3, 5);
    place(4, 5);
    more_keys(key::F9 + key::ctrl('K') + text_keys("c"));
    EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(editor.changed, 0);
    place(5, 6);
    more_keys(key::F9);
    EXPECT_EQ(all_lines().size(), 8u);
    place(6, 7);
    more_keys(key::ctrl('K') + text_keys("C"));  // the line after the block is outside it
    EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 3, 4, 5, 6, 7, 8}));
}

// A copy that memory cannot carry whole is not made, whether memory runs out
// part way or at its first line: the text, the block, the cursor and the
// change flag stay as they were, and row 1 says why.
TEST(Blocks, WithoutMemoryForEveryLineNothingIsCopied) {
    // Eight records are in use and the block needs four more. With a limit of 10 memory runs out
    // after two copies, with 8 at the first.
    for (long limit : {10, 8}) {
        TempDir dir;
        open_with_block(dir, 8, 2, 5);
        place(7, 8, 4);
        set_line_limit(limit);
        more_keys(key::F9);
        // The limit must be lifted before the second F9 below, which has to succeed.
        set_line_limit(0);
        EXPECT_EQ(row_at_end(1).substr(1, 61), "* Not enough memory to Copy entire Block * - Press any key...") << limit;
        EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 6, 7, 8})) << limit;
        EXPECT_EQ(editor.block_marked, 1) << limit;
        EXPECT_EQ(block_flags(), "01111000") << limit;
        EXPECT_EQ(number_of(editor.block_begin), 2) << limit;
        EXPECT_EQ(number_of(editor.block_end), 5) << limit;
        EXPECT_EQ(cursor_line_number(), 7) << limit;
        EXPECT_EQ(editor.changed, 0) << limit;
        // Copies already made when memory ran out have been given back.
        EXPECT_EQ(live_line_count(), 8) << limit;
        EXPECT_EQ(check_invariants() + check_window(), "") << limit;
        // The failed attempt has left the block and the cursor fit for use, so the same key now
        // does the whole copy.
        more_keys(key::F9);  // with the memory back the copy is made
        EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 6, 2, 3, 4, 5, 7, 8})) << limit;
    }
}

struct MoveCase {
    const char* what;
    long lines, begin, end;
    long cursor_line;
    int cursor_row;
    std::vector<int> after;
    long line;  // the cursor's line: the block's first line
    int row;
};

TEST(Blocks, MoveAboveTheCursorLine) {
    const std::vector<MoveCase> cases = {
        {"block below", 10, 8, 9, 3, 4, {1, 2, 8, 9, 3, 4, 5, 6, 7, 10}, 3, 4},
        {"block below, cursor on line 1", 6, 5, 6, 1, 2, {5, 6, 1, 2, 3, 4}, 1, 2},
        {"block below, cursor on row 2 of a scrolled window", 40, 30, 31, 20, 2,
         {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30,
          31, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40},
         20, 2},
        {"block above near the start lands higher", 10, 2, 4, 10, 11, {1, 5, 6, 7, 8, 9, 2, 3, 4, 10}, 7, 8},
        {"block above lands on the cursor's row", 60, 2, 4, 40, 11, {}, 37, 11},
        {"block from line 1 moved down", 8, 1, 2, 5, 6, {3, 4, 1, 2, 5, 6, 7, 8}, 3, 4},
        {"block above, just before the cursor's previous line", 6, 2, 3, 5, 6, {1, 4, 2, 3, 5, 6}, 3, 4},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        open_with_block(dir, c.lines, c.begin, c.end);
        place(c.cursor_line, c.cursor_row, 9);
        // Kept to prove that the move links the same records elsewhere and does not copy and
        // delete.
        TextLine* begin = editor.block_begin;
        TextLine* end = editor.block_end;
        more_keys(key::F10);
        // The case of 60 lines gives no list, so its order is not compared; the line count, the
        // ends and the cursor are still checked.
        if (!c.after.empty()) {
            EXPECT_EQ(all_lines(), lines_of(c.after));
        }
        EXPECT_EQ(all_lines().size(), static_cast<size_t>(c.lines));
        EXPECT_EQ(editor.block_begin, begin);  // the same records, in their new place
        EXPECT_EQ(editor.block_end, end);
        EXPECT_EQ(editor.block_marked, 1);
        EXPECT_EQ(editor.current_line, begin);
        EXPECT_EQ(cursor_line_number(), c.line);
        EXPECT_EQ(editor.cursor_row, c.row);
        EXPECT_EQ(editor.cursor_col, 9);
        EXPECT_EQ(editor.changed, 1);
        EXPECT_EQ(screen_text(c.row, 1, 4), (std::to_string(c.begin) + "    ").substr(0, 4));
        EXPECT_EQ(attr_at(1, c.row), attr(BLACK, GREEN));
        EXPECT_EQ(screen_text(1, 35, 4), "Chng");
        // A move makes no record and frees none.
        EXPECT_EQ(live_line_count(), c.lines);
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

// A block cannot go inside itself, and above its first line or above the line after it, it would
// stay where it is. All of these are refused without setting the change flag.
TEST(Blocks, MoveIsRefusedOnTheBlockAndOnTheLineAfterIt) {
    TempDir dir;
    open_with_block(dir, 8, 3, 5);
    for (long line : {3, 4, 5, 6}) {
        SCOPED_TRACE(line);
        place(line, static_cast<int>(line) + 1);
        more_keys(key::F10 + key::ctrl('K') + text_keys("v"));
        EXPECT_EQ(all_lines(), lines_of({1, 2, 3, 4, 5, 6, 7, 8}));
        EXPECT_EQ(cursor_line_number(), line);
        EXPECT_EQ(editor.changed, 0);
    }
    place(2, 3);
    more_keys(key::ctrl('K') + text_keys("V"));
    EXPECT_EQ(all_lines(), lines_of({1, 3, 4, 5, 2, 6, 7, 8}));
}

// The remembered ends are records of the old text and must not outlive it.
TEST(Blocks, LoadingAnotherFileForgetsTheBlock) {
    TempDir dir;
    open_with_block(dir, 6, 2, 4);
    write_file(dir.file("other.txt"), numbered(3));
    more_keys(key::F3 + text_keys(dir.file("other.txt")) + key::Enter);
    EXPECT_EQ(editor.block_marked, 0);
    EXPECT_EQ(editor.block_begin, nullptr);
    EXPECT_EQ(editor.block_end, nullptr);
    // Neither end key finds a remembered end: nothing is marked.
    more_keys(key::F5);
    // F5 sets a begin in the new text, but without an end nothing can be marked, and the three
    // commands that follow have no block to work on.
    EXPECT_EQ(block_flags(), "000");
    more_keys(key::F8 + key::F9 + key::F10);
    EXPECT_EQ(all_lines(), lines_of({1, 2, 3}));
    EXPECT_EQ(check_invariants(), "");
}

// As a user sees it in a real terminal: green block lines and the delete question.
TEST(Blocks, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("t.txt"), numbered(5));
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "t.txt")) << pty_screen(run);
    pty_send(run, "\x1b[B" "\x1b[15~" "\x1b[B" "\x1b[17~");  // Down, F5, Down, F6
    pty_settle(run);
    for (int col : {1, 80}) {
        // pty_cell takes the row first, while attr_at takes the column first. Colour 2 is the
        // terminal's green and 0 its black.
        EXPECT_EQ(pty_cell(run, 3, col).bg, 2) << pty_screen(run);
        EXPECT_EQ(pty_cell(run, 4, col).fg, 0);
        EXPECT_EQ(pty_cell(run, 4, col).bg, 2);
        EXPECT_EQ(pty_cell(run, 5, col).bg, 0);
    }
    pty_send(run, "\x1b[19~");  // F8
    ASSERT_TRUE(pty_wait_row(run, 1, " Delete Block (Y/n)?")) << pty_screen(run);
    pty_send(run, "y");
    ASSERT_TRUE(pty_wait_row(run, 3, "4")) << pty_screen(run);
    // The text is saved first, so Alt-X needs no answer after it.
    pty_send(run, "\x1bs" "\x1bx");  // Alt-S, Alt-X
    EXPECT_EQ(pty_wait_exit(run), 0);
    EXPECT_EQ(read_file(dir.file("t.txt")), "1\r\n4\r\n5");
}

}  // namespace
