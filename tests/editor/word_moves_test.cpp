// Ctrl-Left and Ctrl-Right: the start of the next or of this or the previous
// word, across line ends, with the character sets of the modes, tabs, a
// shifted window and a window that must scroll; in a real terminal too.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "console/key_decoder.h"
#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "window.h"
#include "word_characters.h"

namespace {

const Keys word_left = key::CtrlLeft, word_right = key::CtrlRight;

struct WordCase {
    const char* name;
    std::vector<std::string> options;
    std::string bytes;
    Keys keys;
    long line;  // 1-based
    int text_col;
};

TEST(WordMoves, LandOnTheStartOfAWord) {
    const Keys from_col_3 = repeat_keys(key::Right, 2);
    const std::vector<WordCase> cases = {
        {"right from inside a word", {}, "alpha beta", from_col_3 + word_right, 1, 7},
        {"right passes punctuation and blanks", {}, "a, (b", word_right, 1, 5},
        {"digits and underscores are in the word", {}, "x_1y2 z", word_right, 1, 7},
        {"right twice", {}, "one two three", word_right + word_right, 1, 9},
        {"right over the line end and empty lines", {}, "one\r\n\r\n  \r\n  two", key::End + word_right, 4, 3},
        {"right from a word's end on the line's end", {}, "one\r\ntwo", repeat_keys(key::Right, 2) + word_right, 2,
         1},
        {"right with no word after: behind the text", {}, "one two", repeat_keys(word_right, 2), 1, 8},
        {"and there it stays", {}, "one two", repeat_keys(word_right, 3), 1, 8},
        {"right past the text on its last line stays", {}, "ab", repeat_keys(key::Right, 9) + word_right, 1, 10},
        {"right over a tab", {}, "a\tb", word_right, 1, 9},
        {"left from inside a word to its start", {}, "alpha beta", repeat_keys(key::Right, 8) + word_left, 1, 7},
        {"left from a word's start to the one before", {}, "alpha beta",
         repeat_keys(key::Right, 6) + word_left, 1, 1},
        {"left from behind the text", {}, "ab cd  ", repeat_keys(key::Right, 12) + word_left, 1, 4},
        {"left over the line end", {}, "one, \r\n\r\n  two", go(3) + repeat_keys(key::Right, 2) + word_left, 1, 1},
        {"left with no word before: the first column", {}, "  (a", repeat_keys(key::Right, 3) + word_left, 1, 1},
        {"left onto a tab's first byte", {}, "\tx", key::End + word_left + word_left, 1, 1},
        // In the DOS default the bytes are code page 437: its accented
        // letters are letters, its box lines are not.
        {"code page letters", {}, "caf\x82 x", word_right, 1, 6},
        {"box lines", {}, "a\xc4\xc4" "b", word_right, 1, 4},
        {"UTF-8 bytes in a DOS file are no letters", {}, "\xc3\xa9t\xc3\xa9 x", word_right, 1, 3},
        // In UTF-8 text the bytes stand for the characters of any script.
        {"Greek", {"--utf8"}, "\xce\xba\xce\xb1\xce\xbb\xce\xb7 \xce\xbc\xce\xad\xcf\x81\xce\xb1", word_right, 1, 6},
        {"Cyrillic backwards", {"--utf8"}, "\xd0\xb4\xd0\xb0 \xd0\xbd\xd0\xb5\xd1\x82",
         key::End + word_left + word_left, 1, 1},
        {"a combining accent stays in its word", {"--utf8"}, "e\xcc\x81t\xc3\xa9 x", word_right, 1, 6},
        {"a currency sign parts words", {"--utf8"}, "a\xe2\x82\xac" "b", word_right, 1, 3},
        {"Linux line ends", {"--unix"}, "one\n\ntwo", word_right, 3, 1},
    };
    for (const WordCase& c : cases) {
        TempDir dir;
        write_file(dir.file("w.txt"), c.bytes);
        std::vector<std::string> args = c.options;
        args.push_back(dir.file("w.txt"));
        run_editor(args, c.keys);
        EXPECT_EQ(cursor_line_number(), c.line) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
        EXPECT_FALSE(editor.changed) << c.name;
    }
}

// The table's edges: before its first entry, at a run's first and last code
// point, after its last entry, and beyond Unicode.
TEST(WordMoves, WordCharactersAtTheTablesEdges) {
    const struct {
        char32_t code_point;
        bool word;
    } cases[] = {
        {0, false},        {U'/', false},      {U'0', true},        {U'9', true},      {U':', false},
        {U'@', false},     {U'A', true},       {U'_', true},        {U'`', false},     {U'\u00E9', true},
        {U'\u00D7', false}, {U'\U000E0100', true}, {U'\U000E01EF', true}, {U'\U000E01F0', false},
        {0x10FFFF, false}, {0x110000, false},  {0xFFFFFFFF, false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_word_char(c.code_point), c.word) << std::hex << static_cast<uint32_t>(c.code_point);
}

// The window follows as the other moves make it: sideways in bands of 8, one
// line when the next word is on the line below its last row, and far moves
// bring the line to the first or the last row. Arriving on another line takes
// the undo copy; packed lines passed stay packed.
TEST(WordMoves, TheWindowFollows) {
    TempDir dir;
    open_text(dir, std::string(100, 'x') + " y", word_right);
    EXPECT_EQ(text_col(), 102);
    EXPECT_EQ(editor.scroll_col, 24);
    more_keys(word_left);
    EXPECT_EQ(text_col(), 1);
    EXPECT_EQ(editor.scroll_col, 0);
    EXPECT_EQ(check_window(), "");

    open_text(dir, numbered(40, "line "), repeat_keys(key::Down, 22) + repeat_keys(word_right, 2));
    EXPECT_EQ(cursor_line_number(), 24);
    EXPECT_EQ(editor.cursor_row, 24);
    EXPECT_EQ(editor.top_line_index, 1);
    EXPECT_EQ(check_window(), "");

    std::vector<std::string> lines = {"first"};
    for (int i = 0; i < 500; ++i) lines.push_back("  ");
    lines.push_back("  last");
    open_text(dir, crlf(lines), text_keys("X"));
    long packed = packed_line_count();
    more_keys(word_right);
    EXPECT_EQ(cursor_line_number(), 502);
    EXPECT_EQ(text_col(), 3);
    EXPECT_EQ(editor.cursor_row, 24);
    EXPECT_EQ(editor.top_line_index, 502 - 23);
    EXPECT_GE(packed_line_count(), packed - 1 - 23);  // the landing line and the rows drawn at most
    EXPECT_EQ(std::memcmp(editor.undo_text, editor.current_line->text, LINE_WIDTH), 0);
    EXPECT_EQ(check_window(), "");
    more_keys(word_left);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(text_col(), 1);
    EXPECT_EQ(editor.cursor_row, 2);
    EXPECT_EQ(editor.top_line_index, 0);
    EXPECT_EQ(check_window(), "");
    // The undo copy is of the line as it is now: Ctrl-U keeps the X typed over the f.
    more_keys(key::ctrl('U'));
    EXPECT_EQ(line_text(editor.current_line), "Xirst");
}

TEST(WordMoves, AReadOnlyFileToo) {
    TempDir dir;
    write_file(dir.file("r.txt"), "one two");
    chmod(dir.file("r.txt").c_str(), 0444);
    run_editor({dir.file("r.txt")}, word_right);
    EXPECT_EQ(text_col(), 5);
    EXPECT_EQ(screen_text(1, 31, 3), "R/O");
    EXPECT_EQ(row_at_end(1).find("Not"), std::string::npos);
}

// A terminal's own forms of the keys, from its description, beside the
// common ones: an old form that would otherwise be the plain arrow key.
TEST(WordMoves, TheTerminalsOwnSequencesAreLearned) {
    KeyDecoder decoder;
    key_decoder_reset(decoder);
    key_decoder_learn(decoder, "\x1b[5D", SCAN_CTRL_LEFT);
    key_decoder_learn(decoder, "x", SCAN_CTRL_RIGHT);  // no Esc: typed text stays text
    std::deque<uint8_t> out;
    const std::string bytes = "\x1b[5D\x1b[1;5Cx\x1b[D";
    for (char b : bytes) {  // one byte at a time, as a slow line brings them
        uint8_t byte = static_cast<uint8_t>(b);
        key_decoder_feed(decoder, &byte, 1, out);
    }
    key_decoder_flush(decoder, out);
    EXPECT_EQ(Keys(out.begin(), out.end()), word_left + word_right + text_keys("x") + key::Left);
    EXPECT_EQ(decoded_keys("\x1b[5D"), key::Left);  // unlearned, the old form is the arrow
}

// A terminal type whose description names its own forms, made with tic into
// the test's folder; and the common xterm forms on the usual type.
TEST(WordMoves, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("src"), "qmewords|terminal with old Ctrl-arrow keys,\n\tkLFT5=\\E[5D, kRIT5=\\E[5C, use=xterm-256color,\n");
    std::string tic = "tic -x -o '" + dir.file("terminfo") + "' '" + dir.file("src") + "' 2>/dev/null";
    mkdir(dir.file("terminfo").c_str(), 0700);
    ASSERT_EQ(std::system(tic.c_str()), 0);
    write_file(dir.file("w.txt"), "one two\r\nthree");
    struct Type {
        const char* term;
        const char *left, *right;
    };
    for (const Type& type : {Type{"xterm-256color", "\x1b[1;5D", "\x1b[1;5C"}, Type{"qmewords", "\x1b[5D", "\x1b[5C"}}) {
        SCOPED_TRACE(type.term);
        PtyOptions options;
        options.cwd = dir.path;
        options.term = type.term;
        options.env = {"TERMINFO=" + dir.file("terminfo")};
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, "w.txt"}, options));
        ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
        pty_send(run, std::string(type.right) + type.right);
        ASSERT_TRUE(pty_wait_text(run, "1:2")) << pty_screen(run);
        EXPECT_EQ(pty_cursor(run).row, 3);
        EXPECT_EQ(pty_cursor(run).col, 1);
        pty_send(run, type.left);
        ASSERT_TRUE(pty_wait_text(run, "5:1")) << pty_screen(run);
        EXPECT_EQ(pty_cursor(run).col, 5);
        pty_send(run, "\x1bx");
        EXPECT_EQ(pty_wait_exit(run), 0);
    }
}

}  // namespace
