// Character and line editing over small line fixtures: typing in both modes,
// tabs kept in their columns, Del and Backspace with joins, Ctrl-E, Enter,
// Ctrl-N, Ctrl-Y, Ctrl-U, the change mark, refusals on a read-only file, the
// out-of-memory messages, and block ends after lines are released.
// Lines are shown with tab fill as '~'.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "editor_state.h"
#include "editing.h"
#include "editor_harness.h"
#include "screen.h"
#include "test_hooks.h"
#include "window.h"

namespace {

using Lines = std::vector<std::string>;

// One row of a table: a file holding bytes is opened, keys are sent, and lines, text_col and line
// are what must be left. Columns and lines count from 1, and text_col is the column in the text,
// not on the screen, so it reads 160 behind a full line of 159 characters.
struct Edit {
    const char* name;
    std::string bytes;
    Keys keys;
    Lines lines;
    int text_col;
    long line;  // 1-based
};

// Each case gets its own directory and a freshly opened file, so no mode, block or undo copy
// carries over from the case before. The checks are EXPECT and carry the case's name, so one
// failing row does not hide the rows after it.
void expect_edits(const std::vector<Edit>& cases) {
    for (const Edit& c : cases) {
        TempDir dir;
        open_text(dir, c.bytes, c.keys);
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(cursor_line_number(), c.line) << c.name;
        // Both checks return a string that is empty when they find nothing wrong; comparing it
        // with "" makes gtest print what they found when they do.
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

// Marks lines first to last (0-based) as the block, as the block keys would.
void mark_lines(long first, long last) {
    // The flag on each line and the two end pointers say the same thing twice and must agree, so
    // they are set together. first must not be greater than last. The redraw is needed because no
    // key has run: without it the rows on the screen would still show the colours from before the
    // block was marked.
    for (long i = first; i <= last; ++i) line_at(i)->in_block = 1;
    editor.block_begin = line_at(first);
    editor.block_end = line_at(last);
    editor.block_marked = 1;
    redraw_window();
}

// Caps the number of lines for one scope, so that a test can make the next new line fail. Passing
// live_line_count() leaves room for none beyond those in use; 0 means no cap, which the destructor
// sets again even when a failed ASSERT leaves the test early.
struct LineLimit {
    explicit LineLimit(long limit) { set_line_limit(limit); }
    ~LineLimit() { set_line_limit(0); }
};

// Gives n letters running from a to z over and over, so that a lost or misplaced character shows
// in a comparison, which it would not in a line of equal characters. letters(100) ends in v, since
// 99 % 26 is 21.
std::string letters(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

// Longer than the 80 columns of the screen, so that End has to shift the window, and long enough
// that two of them cannot be joined within 159 columns.
const std::string x100(100, 'x');

// Calls realign_tab_run directly on a line that is not part of any text. p is the 0-based index
// where the run starts and old_width the width it had before the text in front of it moved. The
// new width runs from p to the next multiple of 8.
TEST(RealignTabRun, GivesTheRunTheWidthOfItsPlace) {
    struct Case {
        const char* name;
        std::string before;
        int p, old_width;
        std::string after;
    };
    // Fills indexes 0 to 152. The last tab band is indexes 152 to 159, so a run placed after this
    // head meets the end of the line instead of a further tab stop.
    const std::string head153 = std::string(153, 'x');
    // In the first case the run starts at index 2, so it must end at 8: 7 wide becomes 6 and X
    // moves left by one. A run starting at 0 goes from 3 to a full 8. In the last case 1 + 6 + 152
    // is 159 columns; widening the run to 7 would put a z in column 160, so the line must come
    // back untouched.
    const Case cases[] = {
        {"pushed right: narrower", "ab~~~~~~~X", 2, 7, "ab~~~~~~X"},
        {"pulled left: wider", "a~~~~~~X", 1, 6, "a~~~~~~~X"},
        {"already on its stop", "ab~~~~~~X", 2, 6, "ab~~~~~~X"},
        {"from a stop to a full tab", "~~~X", 0, 3, "~~~~~~~~X"},
        {"text before the run near column 160 stays", head153 + "yyyyy~~", 158, 7, head153 + "yyyyy~~"},
        {"a run cut at column 160 is as wide as what is left", head153 + "yy~~~~~", 155, 8,
         head153 + "yy~~~~~"},
        {"a run pushed out of the line", head153 + "yyyyyyy", 160, 8, head153 + "yyyyyyy"},
        {"a run that would push text to column 160 is not realigned", "a~~~~~~" + std::string(152, 'z'), 1, 6,
         "a~~~~~~" + std::string(152, 'z')},
    };
    // A refusal is said on the screen of a running editor.
    TempDir dir;
    open_text(dir, "", {});
    for (const Case& c : cases) {
        TextLine line;
        // The text is an array of fixed width with no length kept beside it in this test, so the
        // unused columns have to be blanks before the characters are put in. Left unset, they
        // would hold whatever the stack held and the comparison over the full width would fail at
        // random.
        std::memset(line.text, ' ', LINE_WIDTH);
        line.terminator = 0;
        for (size_t i = 0; i < c.before.size(); ++i)
            line.text[i] = c.before[i] == '~' ? TAB_FILL : static_cast<uint8_t>(c.before[i]);
        realign_tab_run(&line, c.p, c.old_width);
        // All 160 columns: trailing tab fill counts here.
        std::string shown;
        for (uint8_t byte : line.text) shown += byte == TAB_FILL ? '~' : static_cast<char>(byte);
        // The expected text is padded to the full width, so an entry in the table may not be
        // longer than LINE_WIDTH: the subtraction is unsigned and would wrap to a huge count.
        EXPECT_EQ(shown, c.after + std::string(LINE_WIDTH - c.after.size(), ' ')) << c.name;
    }
}

// In insert mode a tab gives up a column for each letter typed in front of it. With a tab before
// A, one x leaves the run 7 wide and A stays in column 9. The eighth x uses up the last fill
// column, so the tab now starts on a stop, takes a full 8 and moves A to column 17.
TEST(Typing, InsertModeKeepsTheTextBehindATabInItsColumn) {
    // The longest line that may be typed. Dropping its first character gives 158, which has room
    // for exactly one more: b goes in, and the same key on the full line changes neither text nor
    // cursor.
    const std::string a159(159, 'a');
    const Keys ins = key::Ins;
    expect_edits({
        {"one letter before a tab", "\tA", ins + text_keys("x"), {"x~~~~~~~A"}, 2, 1},
        {"eight letters move the tab a stop on", "\tA", ins + text_keys("xxxxxxxx"),
         {"xxxxxxxx~~~~~~~~A"}, 9, 1},
        {"a letter in text before a tab", "ab\tcd", ins + key::Right + text_keys("Z"), {"aZb~~~~~cd"}, 3, 1},
        {"a tab at column 6 fills 6 to 8", "abcdefgh", ins + repeat_keys(key::Right, 5) + key::Tab,
         {"abcde~~~fgh"}, 9, 1},
        {"a tab before a tab", "\tA", ins + key::Tab, {"~~~~~~~~~~~~~~~~A"}, 9, 1},
        {"Ctrl-P Tab in insert mode is a tab", "ab", ins + key::ctrl('P') + key::Tab, {"~~~~~~~~ab"}, 9, 1},
        {"nothing is typed at column 160", a159, ins + key::End + text_keys("z"), {a159}, 160, 1},
        {"a line may fill column 159", a159.substr(1), ins + text_keys("b"), {"b" + a159.substr(1)}, 2, 1},
        {"but never column 160", a159, ins + text_keys("bc"), {a159}, 1, 1},
        {"a tab in the last band is refused", std::string(155, 'x'), ins + key::End + key::Tab,
         {std::string(155, 'x')}, 156, 1},
    });
}

// Overwriting a tab replaces its whole run by one character. In the second case the tab in columns
// 3 to 8 becomes Z and cd closes up behind it; the next tab then starts at column 6 and fills 6 to
// 8, so x ends in column 9 instead of 17.
TEST(Typing, OverwriteModeReplacesCharactersAndWholeTabs) {
    // One Right steps over a whole tab, which is how the third case reaches the second tab in a
    // single key. The literal for byte 1 is written in two pieces because b and c are hex digits
    // and would otherwise be read as part of the escape.
    expect_edits({
        {"a character", "abc", text_keys("X"), {"Xbc"}, 2, 1},
        {"a tab: the text behind closes up, the next tab keeps its column", "ab\tcd\tx",
         key::Right + key::Right + text_keys("Z"), {"abZcd~~~x"}, 4, 1},
        {"the second of two tabs", "\t\tx", key::Right + text_keys("Z"), {"~~~~~~~~Zx"}, 10, 1},
        {"Ctrl-P Tab stores the TAB byte", "abc", key::ctrl('P') + key::Tab, {"\tbc"}, 2, 1},
        {"Ctrl-P Ctrl-A stores byte 1", "abc", key::ctrl('P') + key::ctrl('A'), {"\x01" "bc"}, 2, 1},
        {"Ctrl-P and an extended key store nothing", "abc", key::ctrl('P') + key::F1 + text_keys("q"),
         {"qbc"}, 2, 1},
        {"byte 255 would be tab fill: not typed", "abc", Keys{255}, {"abc"}, 1, 1},
        {"column 159 is typed, 160 is not", std::string(158, 'x'), key::End + text_keys("ab"),
         {std::string(158, 'x') + "a"}, 160, 1},
    });
}

// 79 times Right puts the cursor on column 80, and typing Z there moves it to 81. The window
// shifts by 8, and 8 + 73 gives 81 again: the text column is scroll_col plus cursor_col. Z itself,
// in text column 80, is therefore seen in screen column 72.
TEST(Typing, TheWindowFollowsTheCursorPastColumn80) {
    // The line is longer than the cursor ever goes, so both modes end in the same place: one
    // replaces the x in column 80, the other pushes it along.
    for (const Keys& mode : {Keys{}, key::Ins}) {
        TempDir dir;
        open_text(dir, x100, mode + repeat_keys(key::Right, 79) + text_keys("Z"));
        EXPECT_EQ(editor.scroll_col, 8);
        EXPECT_EQ(editor.cursor_col, 73);
        EXPECT_EQ(screen_text(2, 72, 1), "Z");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(Typing, TheChangeMarkAndTheBlockColours) {
    TempDir dir;
    open_text(dir, crlf({"abc", "def"}), {});
    // The field for the change mark is columns 35 to 38 of row 1 and must be blank right after
    // loading; otherwise the later check for Chng would prove nothing.
    EXPECT_EQ(screen_text(1, 35, 4), "    ");
    mark_lines(0, 0);
    more_keys(text_keys("Q"));
    EXPECT_EQ(editor.changed, 1);
    EXPECT_EQ(screen_text(1, 35, 4), "Chng");
    // attr_at takes the column first and the row second, the other way round from screen_text.
    EXPECT_EQ(attr_at(35, 1), 0x17);
    EXPECT_EQ(screen_text(1, 12, 8), "  2:1   ");
    EXPECT_EQ(attr_at(1, 2), 0x20);  // typed in the block's colours
    // The typed letter was written in the block's 0x20, and the status line in 0x17. The console's
    // current attribute has to be back at 0x03 afterwards, or whatever is written next without
    // setting one would take on the wrong colours.
    EXPECT_EQ(console.attr, 0x03);
    EXPECT_EQ(check_window(), "");
}

// Every key that changes the text shows Chng as soon as it is done, and a
// key that changes nothing leaves the field blank: so does Ctrl-U on a line
// it gives back unchanged, and an undo back to the text as loaded.
TEST(ChangeMark, FollowsTheKeysThatChangeTheText) {
    // changed is what both the flag in the editor and the field on row 1 must say after the keys,
    // so a command that sets the flag but forgets to redraw the field fails here too.
    struct Case {
        const char* name;
        Keys keys;
        bool changed;
    };
    // F5 and F6 without a move between them mark the cursor's line as a block. A block delete asks
    // first, hence its Y, and a replace asks at the match. One Alt-U takes back both letters of
    // "xy", so a run of typing is one step for undo, and being back at the loaded text clears the
    // mark.
    const Case cases[] = {
        {"typing", text_keys("x"), true},
        {"Del", key::Del, true},
        {"Ctrl-E", key::ctrl('E'), true},
        {"Enter in insert mode", key::Ins + key::Enter, true},
        {"Ctrl-N", key::ctrl('N'), true},
        {"Ctrl-Y", key::ctrl('Y'), true},
        {"Backspace joining", key::Down + key::Backspace, true},
        {"a paste", Keys{KEY_EXTENDED, SCAN_PASTE_BEGIN, 'p', '\r', 'q', KEY_EXTENDED, SCAN_PASTE_END}, true},
        {"a block copy", key::F5 + key::F6 + key::Down + key::F9, true},
        {"a block move", key::F5 + key::F6 + key::Down + key::Down + key::F10, true},
        {"a block delete", key::F5 + key::F6 + key::F8 + text_keys("Y"), true},
        {"a replace", key::ctrl('Q') + text_keys("A") + text_keys("de\rX\rY") + key::Esc, true},
        {"Enter in overwrite mode", key::Enter, false},
        {"moving", key::Down + key::End + key::Right, false},
        {"Ctrl-U on an untouched line", key::ctrl('U'), false},
        {"a replace of nothing", key::ctrl('Q') + text_keys("A") + text_keys("zz\rX\r") + key::Esc, false},
        {"typing undone", text_keys("xy") + key::AltU, false},
        {"typing undone and done again", text_keys("x") + key::AltU + key::AltY, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        open_text(dir, crlf({"abc", "def", "ghi"}), {});
        more_keys(c.keys);
        EXPECT_EQ(editor.changed, c.changed ? 1 : 0) << c.name;
        EXPECT_EQ(screen_text(1, 35, 4), c.changed ? "Chng" : "    ") << c.name;
        // Writing the mark moves output to row 1; the cursor must be back on the row being edited
        // when the key is done.
        EXPECT_EQ(cursor_row_on_screen(), editor.cursor_row) << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

// Joins and deletions have to leave each tab ending on a stop. Joining "ab" with a tab and X
// narrows the tab from 8 to 6 columns, so X stays in column 9. Deleting a tab, from either side,
// removes its whole run and never a part of it.
TEST(DeleteAndBackspace, CharactersTabsAndJoins) {
    const std::string y150(150, 'y');
    const std::string abc = letters(100);
    // The limit is tested on the realigned line: 3 + 8 + 150 columns would be 161, but behind
    // "abc" the tab is only 5 wide, which makes 158 and fits. In the shifted window, 80 Rights and
    // 72 Lefts stop at text column 9, the first one on the screen, and Backspace joins from there.
    // With a tab at the end of the line above, Backspace takes the tab and leaves cd on its own
    // line.
    expect_edits({
        {"del a character", "abc", key::Del, {"bc"}, 1, 1},
        {"del before a tab keeps the text behind it", "abc\tX", key::Del, {"bc~~~~~~X"}, 1, 1},
        {"del on a tab removes the whole tab", "ab\tcd", key::Right + key::Right + key::Del, {"abcd"}, 3, 1},
        {"backspace a character", "abc", key::Right + key::Right + key::Backspace, {"ac"}, 2, 1},
        {"backspace right behind a tab removes it", "ab\tcd", repeat_keys(key::Right, 3) + key::Backspace,
         {"abcd"}, 3, 1},
        {"del at the end joins, the tab keeps its column", crlf({"ab", "\tX"}), key::End + key::Del,
         {"ab~~~~~~X"}, 3, 1},
        {"backspace at column 1 joins to the line above", crlf({"ab", "cd"}), key::Down + key::Backspace,
         {"abcd"}, 3, 1},
        {"a line above that ends in a tab loses the tab", crlf({"ab\t", "cd"}), key::Down + key::Backspace,
         {"ab", "cd"}, 3, 1},
        {"a join that would push text past column 160 is refused", crlf({x100, x100}),
         key::End + key::Del, {x100, x100}, 101, 1},
        {"a join fits once the tab behind the cursor is realigned", crlf({"abc", "\t" + y150}),
         key::End + key::Del, {"abc~~~~~" + y150}, 4, 1},
        {"backspace on the first column of a shifted window joins, whatever scroll_col",
         crlf({"top", abc}),
         key::Down + repeat_keys(key::Right, 80) + repeat_keys(key::Left, 72) + key::Backspace,
         {"top" + abc}, 4, 1},
        {"backspace at the start of the text", "abc", key::Backspace, {"abc"}, 1, 1},
        {"del at the end of the last line", "ab", key::End + key::Del, {"ab"}, 3, 1},
    });
}

TEST(DeleteAndBackspace, JoinsAndDeletionsRedrawWhatChanged) {
    TempDir dir;
    open_text(dir, crlf({"one", "two", "three"}), key::End + key::Del);
    // Row 2 of the screen is the first text line. The blank after each word is part of the check
    // on purpose: it shows that nothing of the longer or shorter text that stood there before is
    // left on the row.
    EXPECT_EQ(screen_text(2, 1, 7), "onetwo ");
    EXPECT_EQ(screen_text(3, 1, 6), "three ");
    EXPECT_EQ(screen_text(1, 35, 4), "Chng");
    EXPECT_EQ(check_window(), "");
    // The undo copy is the joined line: Ctrl-U after a later Del gives it back.
    more_keys(key::Home + key::Del + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (Lines{"onetwo", "three"}));
}

TEST(DeleteAndBackspace, EditsFromInsideATabStartAtItsFirstByte) {
    // A block copy keeps the cursor's column, which may fall inside a tab.
    struct Case {
        const char* name;
        Keys keys;
        Lines lines;
        int text_col;
    };
    // The tab fills columns 3 to 8, and each edit must act as if the cursor stood on column 3. Z
    // typed in overwrite mode replaces the whole run and leaves the cursor in column 4; in insert
    // mode the run shrinks from 6 to 5 behind it. Enter carries the whole tab to the new line,
    // where it is 8 wide.
    const Case cases[] = {
        {"Del", key::Del, {"abcd"}, 3},
        {"overwrite", text_keys("Z"), {"abZcd"}, 4},
        {"insert", key::Ins + text_keys("Z"), {"abZ~~~~~cd"}, 4},
        {"Ctrl-E", key::ctrl('E'), {"ab"}, 3},
        {"Enter in insert mode", key::Ins + key::Enter, {"ab", "~~~~~~~~cd"}, 1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        open_text(dir, "ab\tcd", {});
        // Column 5 is in the middle of the fill, a place the arrow keys step over. It is set
        // directly, after loading, because the window is not shifted and the screen column is then
        // also the text column.
        editor.cursor_col = 5;
        more_keys(c.keys);
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

TEST(DeleteToEndOfLine, BlanksTheRestAndClearsTheRow) {
    // Ctrl-E and Ctrl-Q Y must do the same, so both go through the same checks, tab included.
    for (const Keys& command : {key::ctrl('E'), key::ctrl('Q') + text_keys("y")}) {
        TempDir dir;
        open_text(dir, crlf({"abc\tdef", "ghi"}), key::Right + command);
        EXPECT_EQ(all_lines(), (Lines{"a", "ghi"}));
        // The whole row is compared, not just the text, because a line that gets shorter must also
        // wipe the characters it used to show.
        EXPECT_EQ(screen_row(2), "a" + std::string(79, ' '));
        EXPECT_EQ(screen_text(1, 35, 4), "Chng");
        EXPECT_EQ(check_window(), "");
        // No undo copy is taken: Ctrl-U gives the line as the cursor found it.
        more_keys(key::ctrl('U'));
        EXPECT_EQ(line_text(line_at(0)), "abc~~~~~def");
    }
    TempDir dir;
    open_text(dir, "abcdef", {});
    mark_lines(0, 0);
    more_keys(key::Right + key::ctrl('E'));
    // Columns 2 and 80 are the first and the last one cleared. Both must keep the block's 0x20:
    // clearing a marked line in the normal colours would make the block look cut off.
    EXPECT_EQ(attr_at(2, 2), 0x20);
    EXPECT_EQ(attr_at(80, 2), 0x20);
    EXPECT_EQ(check_window(), "");
}

TEST(Enter, SplitsInInsertModeAndMovesDownInOverwriteMode) {
    // Splitting "abc", tab, "def" at column 3 starts the new line with c, and the tab grows from 5
    // to 7 columns so that def stays in column 9. A tab at the very end goes to the new line
    // whole; it does not show in the expected lines, where fill at the end of a line is left out.
    // In overwrite mode Enter adds a line only when there is none below.
    expect_edits({
        {"split keeps the text behind the tab in its column", "abc\tdef",
         key::Ins + key::Right + key::Right + key::Enter, {"ab", "c~~~~~~~def"}, 1, 2},
        {"split at column 1", "abc", key::Ins + key::Enter, {"", "abc"}, 1, 2},
        {"split at the end", "abc", key::Ins + key::End + key::Enter, {"abc", ""}, 1, 2},
        {"split before a trailing tab: the tab moves whole", "abc\t", key::Ins + key::End + key::Enter,
         {"abc", ""}, 1, 2},
        {"split in a shifted window", x100 + "yz", key::Ins + key::End + key::Left + key::Enter,
         {x100 + "y", "z"}, 1, 2},
        {"overwrite: down to column 1 of the next line", crlf({"ab", "cd"}), key::Right + key::Enter,
         {"ab", "cd"}, 1, 2},
        {"overwrite on the last line adds an empty line", "ab", key::Right + key::Enter, {"ab", ""}, 1, 2},
        {"overwrite in a shifted window", crlf({x100, "b"}), key::End + key::Enter, {x100, "b"}, 1, 2},
    });
}

TEST(Enter, OnTheLastRowTheWindowScrolls) {
    Lines lines;
    for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
    for (const Keys& mode : {Keys{}, key::Ins}) {
        TempDir dir;
        open_text(dir, crlf(lines), mode + repeat_keys(key::Down, 22) + key::Enter);
        EXPECT_EQ(editor.cursor_row, 24);
        EXPECT_EQ(editor.top_line_index, 1);
        EXPECT_EQ(cursor_line_number(), 24);
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

// Ctrl-N puts the new line where the cursor's line was, so the line number stays and the old line
// moves down. Ctrl-Y moves up only when no line follows. The text keeps at least one line, so
// deleting the only one empties it instead of releasing it.
TEST(InsertAndDeleteLine, CtrlNAndCtrlY) {
    // In the last case the cursor is in column 5 when its line goes, and the line that takes its
    // place has a tab over columns 1 to 8. The cursor has to go back to column 1, because it may
    // not rest inside a run.
    expect_edits({
        {"Ctrl-N above the cursor, same column", crlf({"ab", "cd"}), key::Down + key::Right + key::ctrl('N'),
         {"ab", "", "cd"}, 2, 2},
        {"Ctrl-N on the first line", crlf({"ab", "cd"}), key::ctrl('N'), {"", "ab", "cd"}, 1, 1},
        {"Ctrl-Y a middle line", crlf({"a", "b", "c"}), key::Down + key::ctrl('Y'), {"a", "c"}, 1, 2},
        {"Ctrl-Y the first line", crlf({"a", "b"}), key::ctrl('Y'), {"b"}, 1, 1},
        {"Ctrl-Y the last line: the cursor goes up", crlf({"a", "b", "c"}),
         key::Down + key::Down + key::ctrl('Y'), {"a", "b"}, 1, 2},
        {"Ctrl-Y the only line blanks it", "abc", key::End + key::ctrl('Y'), {""}, 1, 1},
        {"Ctrl-Y lands on a tab's first byte", crlf({"abcdefgh", "\tX"}),
         repeat_keys(key::Right, 4) + key::ctrl('Y'), {"~~~~~~~~X"}, 1, 1},
    });
    TempDir dir;
    open_text(dir, "abc", key::ctrl('Y'));
    // Emptying the only line releases nothing but still changes the text, so the mark must show.
    EXPECT_EQ(screen_text(1, 35, 4), "Chng");
}

TEST(InsertAndDeleteLine, OnTheWindowsFirstRowTheTopLineFollows) {
    Lines lines;
    for (int i = 1; i <= 30; ++i) lines.push_back("line " + std::to_string(i));
    TempDir dir;
    open_text(dir, crlf(lines), key::CtrlPgDn + key::ctrl('Y'));
    EXPECT_EQ(cursor_line_number(), 29);
    EXPECT_EQ(editor.cursor_row, 2);
    EXPECT_EQ(editor.top_line_index, 28);
    EXPECT_EQ(check_invariants(), "");
    more_keys(key::ctrl('N'));
    EXPECT_EQ(editor.top_line, editor.current_line);
    EXPECT_EQ(screen_text(2, 1, 8), std::string(8, ' '));
    EXPECT_EQ(screen_text(3, 1, 8), "line 29 ");
    EXPECT_EQ(check_invariants(), "");
    EXPECT_EQ(check_window(), "");
}

TEST(UndoLine, GivesBackTheLineAsTheCursorFoundIt) {
    TempDir dir;
    open_text(dir, crlf({"abc", "def"}), text_keys("XY") + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (Lines{"abc", "def"}));
    // Ctrl-U is an edit like any other here: the text is back as loaded, yet the change mark
    // stays. Alt-U, by contrast, clears it when it gets back to the loaded text.
    EXPECT_EQ(editor.changed, 1);
    EXPECT_EQ(screen_text(1, 35, 4), "Chng");
    EXPECT_EQ(screen_text(2, 1, 4), "abc ");
    EXPECT_EQ(check_window(), "");

    // Typing over a tab and then undoing it: the cursor stands on the tab.
    open_text(dir, "\tX", text_keys("abc") + key::ctrl('U'));
    EXPECT_EQ(all_lines(), Lines{"~~~~~~~~X"});
    // The typed letters had left the cursor in column 4, which is inside the tab once the line is
    // given back, so it moves to the tab's first column. The Del that follows proves it: it takes
    // away the whole tab and leaves X alone.
    EXPECT_EQ(text_col(), 1);
    more_keys(key::Del);
    EXPECT_EQ(all_lines(), Lines{"X"});
    EXPECT_EQ(check_invariants(), "");
}

// Ctrl-U gives back the line as it was when the cursor was last put on a
// line or the lines last changed. Each case changes the first line first, so
// that a copy not renewed by the command gives back another text than one
// renewed; the command is then followed by a change and Ctrl-U.
TEST(UndoLine, TheCopyIsRenewedByEveryArrivalAndChangeOfTheLines) {
    // prep changes the cursor's line, command is the key under test, and renews says whether it
    // takes a new copy. The last two members have defaults so that most rows can leave them out.
    struct Case {
        const char* name;
        Keys prep;
        Keys command;
        bool renews;
        Lines lines = {"one", "two", "three", "four"};
        bool no_memory = false;  // for the command's new line
    };
    // Overwrites one character, which makes the line differ from its copy: "one" becomes "xne"
    // while the copy still says "one".
    const Keys x = text_keys("x");
    const Keys paste2 = {KEY_EXTENDED, SCAN_PASTE_BEGIN, 'p', '\r', 'q', KEY_EXTENDED, SCAN_PASTE_END};
    const Keys paste1 = {KEY_EXTENDED, SCAN_PASTE_BEGIN, 'p', KEY_EXTENDED, SCAN_PASTE_END};
    const Keys replace = key::ctrl('Q') + text_keys("A");
    // One directory serves the whole table, because the key sequences below contain the path of
    // in.txt in it and the file has to outlive each case.
    TempDir dir;
    write_file(dir.file("in.txt"), "in one\r\nin two");
    const Keys in_name = text_keys(dir.file("in.txt") + "\r");
    Lines thirty;
    for (int i = 1; i <= 30; ++i) thirty.push_back("line " + std::to_string(i));
    // With Down, the copy becomes "two" and Ctrl-U gives that back; with moves along the line it
    // stays "one". Arriving counts even when the line is the same: F4 to the own line and PgDn on
    // the last line renew the copy, while Up on the first line and a click on the own line do not.
    // A trailing blank in the keys answers a message that waits for one.
    const Case cases[] = {
        {"Down", x, key::Down, true},
        {"Up", key::Down + x, key::Up, true},
        {"PgDn", x, key::PgDn, true},
        {"PgDn on the last line", key::CtrlPgDn + x, key::PgDn, true},
        {"PgUp", key::Down + key::Down + x, key::PgUp, true},
        {"Ctrl-PgUp on the first line", x, key::CtrlPgUp, true},
        {"Ctrl-PgDn", x, key::CtrlPgDn, true},
        {"F4 to the cursor's own line", x, go(1), true},
        {"a marker", key::ctrl('K') + text_keys("1") + key::Down + x, key::ctrl('Q') + text_keys("1"), true},
        {"find", x, key::AltF + text_keys("thr\r"), true},
        {"find next", key::AltF + text_keys("t\r") + x, key::ctrl('L'), true},
        {"Ctrl-Right onto the next line", key::End + x, key::CtrlRight, true},
        {"Ctrl-Left onto the line above", key::Down + x + key::Home, key::CtrlLeft, true},
        {"Enter in overwrite mode", x, key::Enter, true},
        {"Enter splitting", x, key::Ins + key::Enter, true},
        {"Enter on the last line", key::CtrlPgDn + x, key::Enter, true},
        {"Enter without memory", x, key::Ins + key::Enter + text_keys(" "), true, {"one", "two"}, true},
        {"Backspace joining", key::Down + x + key::Home, key::Backspace, true},
        {"Del joining", x + key::End, key::Del, true},
        {"Ctrl-N", x, key::ctrl('N'), true},
        {"Ctrl-Y", x, key::ctrl('Y'), true},
        {"Ctrl-Y on the last line", key::CtrlPgDn + x, key::ctrl('Y'), true},
        {"Ctrl-Y on the only line", x, key::ctrl('Y'), true, {"one"}},
        {"a block copy", key::F5 + key::F6 + key::Down + x, key::F9, true},
        {"a block move", key::F5 + key::F6 + key::Down + key::Down + x, key::F10, true},
        {"a block delete below the cursor", key::Down + key::F5 + key::F6 + key::Up + x, key::F8 + text_keys("y"),
         true},
        {"a block delete of the whole text", key::F5 + key::F6 + x, key::F8 + text_keys("y"), true, {"one"}},
        {"a read-in", x, key::ctrl('K') + text_keys("R") + in_name, true},
        {"a paste of two lines", x, paste2, true},
        {"a replace", x, replace + text_keys("thr\rTHR\ry "), true},
        {"a replace that finds nothing", x, replace + text_keys("zz\rX\r "), true},
        {"Alt-U", x + key::Del + key::Down, key::AltU, true},
        {"Alt-Y", x + key::Del + key::AltU + key::Down, key::AltY, true},
        {"F3", x, key::F3 + text_keys("n") + in_name, true},
        {"a click on another line", x, key::click(1, 3), true},
        {"the wheel taking the cursor along", x, key::WheelDown, true, thirty},
        // Moves along the line, and edits of the line alone, keep the copy.
        {"Right, End, Home, Left, Tab", x, key::Right + key::End + key::Home + key::Left + key::Tab, false},
        {"Up from the first line", x, key::Up, false},
        {"Down from the last line", key::CtrlPgDn + x, key::Down, false},
        {"Ctrl-Right inside the line", x, key::CtrlRight, false, {"one two", "three"}},
        {"typing, Del and Ctrl-E", x, text_keys("yz") + key::Left + key::Del + key::ctrl('E'), false},
        {"a paste of one line", x, paste1, false},
        {"a find that finds nothing", x, key::AltF + text_keys("zz\r "), false},
        {"F4 with no number", x, go(0), false},
        {"a replace given up at its prompt", x, replace + text_keys("o\r") + key::Esc, false},
        {"a click on the cursor's own line", x, key::click(3, 2), false},
        {"the wheel with the cursor's line kept in view", repeat_keys(key::Down, 5) + x, key::WheelDown, false,
         thirty},
        {"a block delete not confirmed", key::Down + key::F5 + key::F6 + key::Up + x, key::F8 + text_keys("n"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_text(dir, crlf(c.lines), c.prep);
        // The copy is a plain array of LINE_WIDTH bytes, so the length is given explicitly, and
        // blanks and tab fill at its end are compared as well.
        std::string kept(reinterpret_cast<const char*>(editor.undo_text), LINE_WIDTH);
        {
            // The cap is held just for the command under test and lifted before the checks go on.
            // With a cap at the present count, the split fails, and the copy must be renewed all
            // the same.
            LineLimit limit(c.no_memory ? live_line_count() : 0);
            more_keys(c.command);
        }
        long line = cursor_line_number();
        std::string now(reinterpret_cast<const char*>(editor.current_line->text), LINE_WIDTH);
        // kept is the copy before the command and now the line after it. If they were equal,
        // either outcome would pass, so a badly chosen case stops the test here instead of passing
        // by chance.
        ASSERT_NE(now, kept) << "the case cannot tell a renewed copy from the one before";
        // Z changes the line once more so that Ctrl-U has something to take back. What comes out
        // is now if the command renewed the copy, and kept if it did not.
        more_keys(text_keys("Z") + key::ctrl('U'));
        EXPECT_EQ(cursor_line_number(), line);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(editor.current_line->text), LINE_WIDTH),
                  c.renews ? now : kept);
    }
}

// A line holds at most 159 columns. Every path that makes a line longer
// either fits what it brings into them, or refuses it whole, leaving the
// text and the cursor as they were and saying so on row 1.
TEST(ColumnLimit, EveryPathFitsItsTextOrRefusesItWhole) {
    // The two wordings tell the paths apart: a typed key or a join says the first, a paste the
    // second. A read-in has a text of its own that names the line and column in the file.
    const std::string too_long = "Not done: a line holds at most 159 columns";
    const std::string not_pasted = "Not pasted: a line would pass 159 columns";
    const std::string x58(58, 'x'), x59(59, 'x'), x60(60, 'x'), x158(158, 'x'), x159(159, 'x');
    // z60 and z120 hold the digit 0; z151 holds the letter z.
    const std::string z60(60, '0'), z120(120, '0'), z151(151, 'z');
    const std::string y39(39, 'y'), y50(50, 'y');
    const std::string tabbed = "a\t" + z151;  // the tab's run from column 2 to 8, z to column 159
    // 60 steps from column 1 end on column 61, the middle of the line of 120.
    const Keys ins = key::Ins, to61 = repeat_keys(key::Right, 60);
    // Wraps the text in the bracketed paste sequences a terminal sends and runs it through the key
    // decoder, so the paste arrives as it would from a real terminal and not as ready-made key
    // codes.
    auto pasted = [](const std::string& text) { return decoded_keys("\x1b[200~" + text + "\x1b[201~"); };
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string bytes;
        Keys keys;
        std::string read_in;  // a file read in with Ctrl-K R after the keys, or "" for none
        Lines lines;
        int text_col;
        long line;
        std::string notice;  // on row 1, or "" for the status line
    };
    // Typing is refused key by key: of 50 letters, 39 go in, since 39 + 120 is 159. A paste of the
    // same 50 is refused as a whole, 120 + 50 being 170, but with a line break at its end it fits
    // as lines of 110 and 60. Tab before "a" would move the run to columns 10 to 16 and the text
    // to column 167, so it is refused, while a single q only shortens the run.
    const Case cases[] = {
        {"type: to column 159", {}, x158, ins + key::End + text_keys("y"), "", {x158 + "y"}, 160, 1, ""},
        {"type: in the middle, until the line holds 159", {}, z120, ins + repeat_keys(text_keys("y"), 50), "",
         {y39 + z120}, 40, 1, too_long},
        {"type: overwrite at column 160", {}, x159, key::End + text_keys("y"), "", {x159}, 160, 1, too_long},
        {"type: in front of a tab that closes up", {}, tabbed, ins + text_keys("q"), "",
         {"qa~~~~~~" + z151}, 2, 1, ""},
        {"tab: its realigned run would push text out", {}, tabbed, ins + key::Tab, "",
         {"a~~~~~~~" + z151}, 1, 1, too_long},
        {"tab: in the last band", {}, std::string(153, 'x'), ins + key::End + key::Tab, "",
         {std::string(153, 'x')}, 154, 1, too_long},
        {"paste: 39 characters at column 61 of 120", {}, z120, to61 + pasted(y39), "",
         {z60 + y39 + z60}, 100, 1, ""},
        {"paste: 50 characters at column 61 of 120", {}, z120, to61 + pasted(y50), "", {z120}, 61, 1,
         not_pasted},
        {"paste: a line break makes room", {}, z120, to61 + pasted(y50 + "\r"), "", {z60 + y50, z60}, 1, 2,
         ""},
        {"paste: one line of 170 refuses it all", {}, "ab", pasted("c\r" + std::string(170, 'y') + "\rd"), "",
         {"ab"}, 1, 1, not_pasted},
        {"Backspace join: 100 and 59", {}, crlf({x100, x59}), key::Down + key::Backspace, "",
         {x100 + x59}, 101, 1, ""},
        {"Backspace join: 100 and 60", {}, crlf({x100, x60}), key::Down + key::Backspace, "",
         {x100, x60}, 1, 2, too_long},
        {"Del join: 100 and 59", {}, crlf({x100, x59}), key::End + key::Del, "", {x100 + x59}, 101, 1, ""},
        {"Del join: 100 and 60", {}, crlf({x100, x60}), key::End + key::Del, "", {x100, x60}, 101, 1,
         too_long},
        {"read-in: a line of 159", {}, "top", {}, "ok\r\n" + x159, {"ok", x159, "top"}, 1, 1, ""},
        {"read-in: a line of 160", {}, "top", {}, "ok\r\n" + x159 + "x\r\nz", {"top"}, 1, 1,
         "Line 2 col 160: longer than 159 columns, not read in. Press any key..."},
        {"read-in: a line of 200", {}, "top", {}, std::string(200, 'x'), {"top"}, 1, 1,
         "Line 1 col 160: longer than 159 columns, not read in."},
        {"read-in with --unix --utf8: a line of 159", {"--unix", "--utf8"}, "top", {}, "ok\n" + x159 + "\n",
         {"ok", x159, "top"}, 1, 1, ""},
        {"read-in with --unix --utf8: a line of 160", {"--unix", "--utf8"}, "top", {}, "ok\n" + x159 + "x\n",
         {"top"}, 1, 1, "Line 2 col 160: longer than 159 columns, not read in."},
        {"read-in with --utf8: a line of 160", {"--utf8"}, "top", {}, x159 + "x", {"top"}, 1, 1,
         "Line 1 col 160: longer than 159 columns, not read in."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The file is written here and the editor started with run_editor, because some cases need
        // options on the command line in front of the file name.
        write_file(dir.file("t.txt"), c.bytes);
        Keys keys = c.keys;
        if (!c.read_in.empty()) {
            write_file(dir.file("in.txt"), c.read_in);
            // The read-in is put after the case's own keys: Ctrl-K R, the full path, then Enter.
            // Its lines go in above the cursor's line, so a refusal must also keep out the lines
            // before the long one, such as "ok".
            keys = keys + key::ctrl('K') + text_keys("R" + dir.file("in.txt")) + key::Enter;
        }
        std::vector<std::string> args = c.args;
        args.push_back(dir.file("t.txt"));
        run_editor(args, keys);
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(cursor_line_number(), c.line) << c.name;
        // Opening a file with too long a line makes it read-only. Reading such a file in is
        // refused instead and must leave the open file editable.
        EXPECT_EQ(editor.read_only, 0) << c.name;
        // A read-in's refusal waits for a key; an edit's takes none.
        std::string row = console.end_seen ? row_at_end(1) : screen_row(1);
        // substr counts from 0 and the screen from 1, so index 1 is column 2, where both the
        // notice and the status line begin.
        if (c.notice.empty()) {
            EXPECT_EQ(row.substr(1, 10), "QM Editor ") << c.name << ": " << row;
        } else {
            EXPECT_EQ(row.substr(1, c.notice.size()), c.notice) << c.name;
        }
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

// The notice of a refused edit takes no key: the next one acts, and row 1
// shows the status line again; a save of what was typed opens editable.
TEST(ColumnLimit, TheNoticeTakesNoKeyAndTheSavedLineOpensAgain) {
    TempDir dir;
    // 39 of the 50 letters fit in front of the 120 digits; the other 11 are refused, so the notice
    // is on row 1 when the keys run out.
    open_text(dir, std::string(120, '0'), key::Ins + repeat_keys(text_keys("y"), 50));
    ASSERT_NE(screen_row(1).find("Not done"), std::string::npos);
    more_keys(key::End);
    // End has moved the cursor behind 39 + 120 characters, to column 160, which shows that the key
    // was acted on and not used up by the notice.
    EXPECT_EQ(text_col(), 160);
    EXPECT_EQ(screen_text(1, 2, 18), "QM Editor 160:1   ");
    more_keys(key::F2);
    // Starts the editor again on the saved file. The line has exactly 159 columns, the most that
    // loads without making the file read-only, so limit and load must agree for this to pass.
    run_editor({dir.file("t.txt")}, {});
    EXPECT_EQ(editor.read_only, 0);
    EXPECT_EQ(all_lines(), Lines{std::string(39, 'y') + std::string(120, '0')});
}

// Ctrl-P types any byte that the file's mode reads back as itself, and
// refuses, saying so, one that it would not: the text saved and opened again
// is the text typed.
TEST(LiteralByte, TypesOnlyWhatTheFileReadsBackAsItself) {
    // The options choose how the file is read, and the same byte may be allowed in one mode and
    // refused in another: an LF stays inside a line of DOS text but would end the line with
    // --unix.
    struct Case {
        std::vector<std::string> args;
        uint8_t byte;
        const char* refusal;  // null: typed
    };
    const Case cases[] = {
        {{}, 1, nullptr},
        {{}, 10, nullptr},  // DOS text keeps an LF inside a line
        {{}, 13, "Not typed: a CR alone would not read back as itself"},
        {{}, 27, nullptr},
        {{}, 255, "Not typed: a 0xFF byte would not read back as itself"},
        {{"--utf8"}, 10, nullptr},
        {{"--utf8"}, 13, "Not typed: a CR alone would not read back as itself"},
        {{"--unix"}, 10, "Not typed: an LF would not read back as itself"},
        {{"--unix"}, 13, "Not typed: a CR alone would not read back as itself"},
        {{"--unix", "--utf8"}, 10, "Not typed: an LF would not read back as itself"},
        {{"--unix", "--utf8"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.byte) + (c.args.empty() ? "" : " " + c.args[0]);
        TempDir dir;
        write_file(dir.file("t.txt"), "abc");
        std::vector<std::string> args = c.args;
        args.push_back(dir.file("t.txt"));
        // F2 follows at once, so that a byte that was accepted is on disk for the second opening
        // further down. The editor is in overwrite mode, and the byte takes the place of a.
        run_editor(args, key::ctrl('P') + Keys{c.byte} + key::F2);
        Lines typed = all_lines();
        if (c.refusal) {
            EXPECT_EQ(typed, Lines{"abc"}) << name;
            EXPECT_EQ(editor.changed, 0) << name;
            // The notice lasts until the next key, and F2 has already replaced it. The keys are
            // sent a second time to have it on the screen.
            more_keys(key::ctrl('P') + Keys{c.byte});
            EXPECT_EQ(screen_row(1).substr(1, std::strlen(c.refusal)), c.refusal) << name;
            continue;
        }
        EXPECT_EQ(typed, Lines{std::string(1, static_cast<char>(c.byte)) + "bc"}) << name;
        // Opens the saved file with the same options. The lines must equal those typed, and the
        // file must not have become read-only, which a byte the mode cannot take would cause.
        run_editor(args, {});
        EXPECT_EQ(all_lines(), typed) << name;
        EXPECT_EQ(editor.read_only, 0) << name;
    }
}

// Every key that would change a read-only file, or save it, is refused with
// a notice on row 1 that says why; the next key is not taken by it but acts,
// and row 1 is the status line again. Keys that only move stay silent.
TEST(ReadOnly, ChangingKeysAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        Keys keys;
        int text_col;
        const char* head;  // of the notice; nullptr: the key only moves
    };
    const Keys paste = {KEY_EXTENDED, SCAN_PASTE_BEGIN, 'p', KEY_EXTENDED, SCAN_PASTE_END};
    const Case cases[] = {
        {"typing", text_keys("x"), 1, "Not typed"},
        {"typing in insert mode", key::Ins + text_keys("x"), 1, "Not typed"},
        {"Tab in insert mode", key::Ins + key::Tab, 1, "Not typed"},
        {"Ctrl-P", key::ctrl('P') + text_keys("x"), 1, "Not typed"},
        {"a paste", paste, 1, "Not pasted"},
        {"Del", key::Del, 1, "Not done"},
        {"Del at the end", key::End + key::Del, 4, "Not done"},
        {"Ctrl-E", key::ctrl('E'), 1, "Not done"},
        {"Ctrl-Q Y", key::ctrl('Q') + text_keys("Y"), 1, "Not done"},
        {"Ctrl-N", key::ctrl('N'), 1, "Not done"},
        {"Ctrl-Y", key::ctrl('Y'), 1, "Not done"},
        {"Ctrl-U", key::ctrl('U'), 1, "Not done"},
        {"Ctrl-Q A", key::ctrl('Q') + text_keys("A"), 1, "Not done"},
        {"Alt-U", key::AltU, 1, "Not done"},
        {"F8 on a block", key::F5 + key::F6 + key::F8, 1, "Not done"},
        {"F9 on a block", key::F5 + key::F6 + key::Down + key::F9, 1, "Not done"},
        {"Ctrl-K R", key::ctrl('K') + text_keys("R"), 1, "Not read in"},
        {"F2", key::F2, 1, "Not saved"},
        {"Alt-S", key::AltS, 1, "Not saved"},
        {"Ctrl-K S", key::ctrl('K') + text_keys("S"), 1, "Not saved"},
        {"Backspace moves only the cursor", key::Right + key::Right + key::Backspace, 2, "Not done"},
        {"Backspace at column 1 only goes up", key::Down + key::Backspace, 4, "Not done"},
        {"Enter in insert mode", key::Ins + key::Enter, 1, nullptr},
        {"Enter on the last line", key::Down + key::Enter, 1, nullptr},
        {"Tab in overwrite mode", key::Tab, 9, nullptr},
        {"Ctrl-P takes an extended key whole", key::ctrl('P') + key::End, 1, nullptr},
        {"F8 with no block", key::F8, 1, nullptr},
        {"Backspace on the text's first column", key::Backspace, 1, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("ro.txt"), "abc\r\ndef");
        chmod(dir.file("ro.txt").c_str(), 0444);
        run_editor({dir.file("ro.txt")}, c.keys);
        EXPECT_EQ(all_lines(), (Lines{"abc", "def"})) << c.name;
        EXPECT_EQ(editor.changed, 0) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
        if (!c.head) {
            // The eight columns from 31 cover R/O and also the field where Chng would stand, so
            // this checks that the mark is blank as well.
            EXPECT_EQ(screen_text(1, 31, 8), "R/O     ") << c.name;
            continue;
        }
        std::string notice = std::string(c.head) + ": the file is read-only (no write permission)";
        // The comparison runs to column 80, padded with blanks, so no part of the status line may
        // show through behind the notice. A notice may be at most 79 characters long here, since
        // the padding is computed unsigned.
        EXPECT_EQ(screen_text(1, 2, 79), notice + std::string(79 - notice.size(), ' ')) << c.name;
        EXPECT_EQ(cursor_row_on_screen(), cursor_line_number() + 1) << c.name;
        // The next key is not taken by the notice: it moves, and row 1 is back.
        more_keys(key::Right);
        // Right also moves past the end of the text, so adding 1 holds for the cases that end in
        // column 4 behind "abc" too.
        EXPECT_EQ(text_col(), c.text_col + 1) << c.name;
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ") << c.name;
        EXPECT_EQ(screen_text(1, 31, 3), "R/O") << c.name;
    }
}

// The notice names what made the load open the file read-only.
TEST(ReadOnly, TheNoticeSaysWhyTheFileIsReadOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string bytes;
        bool writable;
        const char* why;
    } cases[] = {
        {"no write permission", {}, "abc", false, "no write permission"},
        {"a line of 160 columns", {}, std::string(170, 'x'), true, "long lines"},
        {"a CR alone in --unix", {"--unix"}, "abc\nd\re\n", true, "line 2 col 2: a CR alone"},
        {"both line ends in --unix", {"--unix"}, "abc\r\nd\n", true, "lines end in both LF and CR LF"},
        {"not UTF-8 in --utf8", {"--utf8"}, "ab\xFF\r\n", true, "line 1 col 3: not valid UTF-8"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("ro.txt");
        write_file(path, c.bytes);
        // Only the first case loses its write permission. The others stay writable, so that what
        // makes them read-only is their contents alone.
        if (!c.writable) chmod(path.c_str(), 0444);
        std::vector<std::string> args = c.options;
        args.push_back(path);
        run_editor(args, {});
        more_keys(key::Enter);  // past a message of the load, if any
        // Stops the test if the file opened editable: F2 would then save, and the checks after it
        // would say nothing about the notice.
        ASSERT_EQ(editor.read_only, 1) << c.name;
        more_keys(key::F2);
        std::string notice = std::string("Not saved: the file is read-only (") + c.why + ")";
        EXPECT_EQ(screen_text(1, 2, 79), notice + std::string(79 - notice.size(), ' ')) << c.name;
        // The bytes on disk must be exactly those written at the start, with mixed line ends and
        // invalid bytes kept as they were.
        EXPECT_EQ(read_file(path), c.bytes) << c.name;
    }
}

TEST(OutOfMemory, CtrlNAndEnterTellTheUserAndChangeNothing) {
    struct Case {
        const char* name;
        Keys keys;
        const char* message;
    };
    // Three ways to need a new line: Ctrl-N, a split in insert mode, and Enter on the last line in
    // overwrite mode. The last two share one message.
    const Case cases[] = {
        {"Ctrl-N", key::ctrl('N'), "* Not enough memory to insert line * - Press any key..."},
        {"Enter splitting", key::Ins + key::Right + key::Enter, "* Not enough memory to add line * - Press any key..."},
        {"Enter on the last line", key::Down + key::Enter, "* Not enough memory to add line * - Press any key..."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("t.txt"), "abc\r\ndef");
        run_editor({dir.file("t.txt")}, {});
        // Set after loading, so the file itself gets its lines, and the first line asked for by
        // the command is refused. It ends with the case, before the next file is opened.
        LineLimit limit(live_line_count());
        more_keys(c.keys);
        // The message has to be read from row_at_end: by the time more_keys returns, row 1 holds
        // the status line again, as is checked below.
        EXPECT_EQ(row_at_end(1).substr(1, std::strlen(c.message)), c.message) << c.name;
        // The line must be obtained before anything is changed. A split that had already cut the
        // text would show here as "a" in place of "abc".
        EXPECT_EQ(all_lines(), (Lines{"abc", "def"})) << c.name;
        EXPECT_EQ(editor.changed, 0) << c.name;
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ") << c.name;  // redrawn after the key
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

TEST(BlockEnds, ReleasedLinesNeverStayBlockEnds) {
    // begin and end are positions in the text after the command, not before it. When marked is 0
    // both are -1, which stands for null pointers.
    struct Case {
        const char* name;
        long first, last;  // the marked block, 0-based
        Keys keys;
        Lines lines;
        int marked;
        long begin, end;  // 0-based lines after the command, -1 for none
    };
    const Lines four = {"a", "b", "c", "d"};
    // When an end of the block goes, the end moves to the nearest line still in it. With b and c
    // marked, Ctrl-Y on b leaves c alone, now at index 1, as both ends. Joining c to b keeps b, so
    // the block is the line "bc"; joining b to the unmarked a leaves just c. A block of one line
    // disappears with its line.
    const Case cases[] = {
        {"Ctrl-Y on the first line of the block", 1, 2, key::Down + key::ctrl('Y'), {"a", "c", "d"}, 1, 1, 1},
        {"Ctrl-Y on the last line of the block", 1, 2, key::Down + key::Down + key::ctrl('Y'),
         {"a", "b", "d"}, 1, 1, 1},
        {"Ctrl-Y on a one-line block", 1, 1, key::Down + key::ctrl('Y'), {"a", "c", "d"}, 0, -1, -1},
        {"the block's last line joined away", 1, 2, key::Down + key::End + key::Del, {"a", "bc", "d"}, 1, 1,
         1},
        {"the block's first line joined away", 1, 2, key::End + key::Del, {"ab", "c", "d"}, 1, 1, 1},
        {"a one-line block joined away by Backspace", 2, 2, key::Down + key::Down + key::Backspace,
         {"a", "bc", "d"}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        open_text(dir, crlf(four), {});
        mark_lines(c.first, c.last);
        more_keys(c.keys);
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(editor.block_marked, c.marked) << c.name;
        // Compares the pointers themselves with the lines now in the text, so an end still naming
        // a released line fails even if that memory looks unchanged.
        EXPECT_EQ(editor.block_begin, c.begin < 0 ? nullptr : line_at(c.begin)) << c.name;
        EXPECT_EQ(editor.block_end, c.end < 0 ? nullptr : line_at(c.end)) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
    // The only line, marked as the block: Ctrl-Y leaves no block naming it.
    TempDir dir;
    open_text(dir, "abc", {});
    mark_lines(0, 0);
    more_keys(key::ctrl('Y'));
    // The line is emptied and stays in the text, so nothing was released, but the block must go
    // all the same: the mark, both ends and the flag on the line itself.
    EXPECT_EQ(editor.block_marked, 0);
    EXPECT_EQ(editor.block_begin, nullptr);
    EXPECT_EQ(editor.block_end, nullptr);
    EXPECT_EQ(line_at(0)->in_block, 0);
    EXPECT_EQ(check_invariants(), "");
}

}  // namespace
