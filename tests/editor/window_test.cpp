// The window verbs and the line store's run verbs on lists built directly:
// where a placed line lands near the start of the text, when a step moves the
// window, how far a column out of view shifts it sideways, and the links and
// first_line after a run is cut, spliced or freed.
#include <gtest/gtest.h>

#include <string>

#include "editor_main.h"
#include "editor_state.h"
#include "editor_harness.h"
#include "window.h"
#include "test_hooks.h"

namespace {

// A list of n lines whose first byte tells them apart: 'a', 'b', ...
std::vector<TextLine*> make_list(int n) {
    reset_editor();
    std::vector<TextLine*> lines;
    LineNode* last = nullptr;
    for (int i = 0; i < n; ++i) {
        TextLine* line = new_blank_line(true);
        line->text[0] = static_cast<uint8_t>('a' + i % 26);
        line->end = 1;
        append_line(&last, line);
        lines.push_back(line);
    }
    editor.first_line = list_head();
    window_place(editor.first_line, 0, TEXT_TOP);
    return lines;
}

std::string order() {
    std::string s;
    for (TextLine* line = editor.first_line; line; line = next_line(line)) s += static_cast<char>(line->text[0]);
    return s;
}

TEST(TextWindow, APlacedLineStaysOnItsRowUnlessTheTextStartsCloser) {
    struct Case {
        long index;
        int row, want_row;
    } cases[] = {
        {49, 10, 10}, {3, 20, 5}, {0, 24, 2}, {21, 24, 23}, {22, 24, 24}, {99, 2, 2}, {99, 24, 24},
    };
    for (const Case& c : cases) {
        std::vector<TextLine*> lines = make_list(100);
        window_place(lines[c.index], c.index, c.row);
        EXPECT_EQ(editor.current_line, lines[c.index]) << c.index << "@" << c.row;
        EXPECT_EQ(editor.cursor_row, c.want_row) << c.index << "@" << c.row;
        EXPECT_EQ(editor.top_line, lines[editor.top_line_index]) << c.index << "@" << c.row;
        EXPECT_EQ(check_invariants(), "") << c.index << "@" << c.row;
    }
}

TEST(TextWindow, AStepMovesTheWindowOnlyFromItsEdgeRows) {
    struct Case {
        long index;
        int row;
        bool down, want_scroll;
        int want_row;
    } cases[] = {
        {30, 24, true, true, 24}, {30, 10, true, false, 11},
        {30, 2, false, true, 2},  {30, 10, false, false, 9},
    };
    for (const Case& c : cases) {
        std::vector<TextLine*> lines = make_list(60);
        window_place(lines[c.index], c.index, c.row);
        long top = editor.top_line_index;
        bool scrolled = c.down ? window_line_down() : window_line_up();
        EXPECT_EQ(scrolled, c.want_scroll) << c.row << (c.down ? " down" : " up");
        EXPECT_EQ(editor.cursor_row, c.want_row);
        EXPECT_EQ(editor.top_line_index, top + (scrolled ? (c.down ? 1 : -1) : 0));
        EXPECT_EQ(cursor_line_number() - 1, c.index + (c.down ? 1 : -1));
        EXPECT_EQ(check_invariants(), "");
    }
}

TEST(TextWindow, AColumnOutOfViewShiftsTheWindowByTheFewestBands) {
    struct Case {
        int scroll, index;  // the window's shift before, the cursor's new text index
        int want_scroll, want_col;
    } cases[] = {
        {0, 79, 0, 80},  {0, 80, 8, 73},   {0, 95, 16, 80},   {8, 8, 8, 1},    {8, 7, 0, 8},
        {40, 0, 0, 1},   {40, 31, 24, 8},  {72, 159, 80, 80}, {80, 80, 80, 1}, {80, 159, 80, 80},
    };
    for (const Case& c : cases) {
        make_list(1);
        window_to_column(c.scroll + SCREEN_COLS - 1);  // the window's last column
        ASSERT_EQ(editor.scroll_col, c.scroll);
        bool shifted = window_to_column(c.index);
        EXPECT_EQ(editor.scroll_col, c.want_scroll) << c.scroll << " to " << c.index;
        EXPECT_EQ(editor.cursor_col, c.want_col) << c.scroll << " to " << c.index;
        EXPECT_EQ(shifted, c.want_scroll != c.scroll) << c.scroll << " to " << c.index;
        EXPECT_EQ(cursor_index(), c.index);
    }
}

TEST(LineRuns, ASplicedRunKeepsTheListWholeAndItsHeadRight) {
    struct Case {
        int first, last, before;  // indexes into the list "abcdef"
        const char* want;
    } cases[] = {
        {1, 2, 5, "adebcf"},  // from the middle on
        {3, 4, 1, "adebcf"},  // from the middle back
        {0, 1, 4, "cdabef"},  // the head moves away
        {4, 5, 0, "efabcd"},  // the tail becomes the head
        {2, 2, 0, "cabdef"},  // one line
    };
    for (const Case& c : cases) {
        std::vector<TextLine*> lines = make_list(6);
        detach_run(lines[c.first], lines[c.last]);
        EXPECT_EQ(lines[c.first]->prev, nullptr);
        EXPECT_EQ(lines[c.last]->next, nullptr);
        splice_run_before(lines[c.before], lines[c.first], lines[c.last]);
        editor.first_line = list_head();
        EXPECT_EQ(order(), c.want) << c.want;
        window_place(editor.first_line, 0, TEXT_TOP);
        EXPECT_EQ(check_invariants(), "") << c.want;
    }
}

TEST(LineRuns, AReleasedRunLeavesTheRestLinked) {
    std::vector<TextLine*> lines = make_list(6);
    detach_run(lines[0], lines[2]);
    editor.first_line = list_head();
    release_run(lines[0], lines[2]);
    EXPECT_EQ(order(), "def");
    EXPECT_EQ(live_line_count(), 3);
    window_place(editor.first_line, 0, TEXT_TOP);
    EXPECT_EQ(check_invariants(), "");
}

TEST(LineRuns, StepsStopAtTheEndsOfTheList) {
    std::vector<TextLine*> lines = make_list(10);
    long moved = 0;
    EXPECT_EQ(step_lines(lines[4], 3, &moved), lines[7]);
    EXPECT_EQ(moved, 3);
    EXPECT_EQ(step_lines(lines[4], 30, &moved), lines[9]);
    EXPECT_EQ(moved, 5);
    EXPECT_EQ(step_lines(lines[4], -30, &moved), lines[0]);
    EXPECT_EQ(moved, 4);
    EXPECT_EQ(line_index(lines[6]), 6);
}

}  // namespace
