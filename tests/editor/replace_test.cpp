// Find and replace: what each answer does, what is too long, tab runs behind
// a replacement, packed lines left packed, the prompts given up, the count,
// the cursor and find next afterwards, and replace all against a plain model
// of the same replacement.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "editor_state.h"
#include "screen.h"
#include "test_hooks.h"
#include "window.h"

namespace {

Keys replace_keys(const std::string& find, const std::string& with) {
    return key::ctrl('Q') + text_keys("A") + text_keys(find) + key::Enter + text_keys(with) + key::Enter;
}

std::string message_at_end() {
    std::string row = row_at_end(1);
    return row.substr(1, row.find_last_not_of(' '));
}

struct ReplaceCase {
    const char* what;
    std::vector<std::string> lines;
    Keys keys;  // from line 1, column 1
    std::vector<std::string> after;  // all_lines: tab fill as '~'
    const char* message;             // on row 1 at the end
};

TEST(Replace, AnswersCountsAndWhatChanges) {
    const std::string w155(155, 'w'), w156(156, 'w');
    const std::vector<ReplaceCase> cases = {
        {"A replaces every match on a line, either case", {"a cat, a CAT and a Cat"},
         replace_keys("cat", "dog") + text_keys("A"), {"a dog, a dog and a dog"}, "3 replaced. Press any key..."},
        {"Y, N and Enter, then Esc stops", {"x1 x2", "x3", "x4"},
         replace_keys("x", "yy") + text_keys("y") + text_keys("n") + key::Enter + key::Esc,
         {"yy1 x2", "yy3", "x4"}, "2 replaced. Press any key..."},
        {"Y then A", {"ab ab", "ab"}, replace_keys("ab", "c") + text_keys("YA"), {"c c", "c"},
         "3 replaced. Press any key..."},
        {"the replacement is not searched again", {"aaa"}, replace_keys("a", "aa") + text_keys("A"),
         {"aaaaaa"}, "3 replaced. Press any key..."},
        {"an empty replacement deletes", {"one, two, three"}, replace_keys(", ", "") + text_keys("A"),
         {"onetwothree"}, "2 replaced. Press any key..."},
        {"no match", {"abc"}, replace_keys("zz", "y"), {"abc"}, "0 replaced. Press any key..."},
        {"a line that would reach column 160 is passed and counted", {"ab " + w156, "ab"},
         replace_keys("ab", "abc") + text_keys("A"), {"ab " + w156, "abc"},
         "1 replaced, 1 too long. Press any key..."},
        {"up to column 159 is not too long", {"ab" + w155}, replace_keys("ab", "abcd") + text_keys("A"),
         {"abcd" + w155}, "1 replaced. Press any key..."},
        {"the tab run behind keeps its column", {"ab\tx\ty"}, replace_keys("ab", "abcdef") + text_keys("A"),
         {"abcdef~~x~~~~~~~y"}, "1 replaced. Press any key..."},
        {"a shorter replacement widens the run", {"abcdef\tx"}, replace_keys("bcdef", "") + text_keys("A"),
         {"a~~~~~~~x"}, "1 replaced. Press any key..."},
        {"a replacement reaching the stop pushes the run on", {"abc\tx"}, replace_keys("b", "bbbbbbb") +
         text_keys("A"), {"abbbbbbbc~~~~~~~x"}, "1 replaced. Press any key..."},
        // A string of blanks also matches the blanks behind a line's text.
        {"blanks behind the text are not replaced", {"a b", "c"}, replace_keys(" ", "_") + text_keys("A"),
         {"a_b", "c"}, "1 replaced. Press any key..."},
    };
    for (const ReplaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string bytes;
        for (size_t i = 0; i < c.lines.size(); ++i) bytes += c.lines[i] + (i + 1 < c.lines.size() ? "\r\n" : "");
        open_text(dir, bytes, c.keys);
        EXPECT_EQ(message_at_end(), c.message);
        EXPECT_EQ(all_lines(), c.after);
        EXPECT_EQ(editor.changed, c.after != c.lines ? 1 : 0);
        EXPECT_EQ(check_invariants(), "");
    }
}

TEST(Replace, GivingUpAPromptChangesNothing) {
    TempDir dir;
    open_text(dir, "old text\r\nold", key::Right + key::ctrl('Q') + text_keys("A") + text_keys("old") + key::Esc);
    EXPECT_EQ(editor.find_text[0], 0);  // as find's prompt: the reply is empty
    EXPECT_EQ(screen_row(1).substr(0, 11), " QM Editor ");

    more_keys(key::ctrl('Q') + text_keys("A") + text_keys("old") + key::Enter + text_keys("new") + key::Esc);
    EXPECT_STREQ(editor.find_text, "OLD");  // kept for find next
    EXPECT_EQ(screen_row(1).substr(0, 11), " QM Editor ");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"old text", "old"}));
    EXPECT_EQ(editor.changed, 0);
    EXPECT_EQ(text_col(), 2);

    // Esc at the question: the cursor stands behind that match, as after a find.
    more_keys(key::Home + replace_keys("old", "new") + text_keys("Y") + key::Esc);
    EXPECT_EQ(message_at_end(), "1 replaced. Press any key...");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"new text", "old"}));
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(text_col(), 4);

    // On a read-only file the command does not even ask.
    chmod(dir.file("t.txt").c_str(), 0444);
    run_editor({dir.file("t.txt")}, replace_keys("old", "new") + text_keys("A"));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"old text", "old"}));
    EXPECT_EQ(editor.changed, 0);
}

TEST(Replace, TheQuestionShowsTheMatchAndTheCursorEndsBehindTheLast) {
    TempDir dir;
    std::string text = numbered(60, "row ") + "\r\n" + std::string(90, '.') + "find me";
    open_text(dir, text, replace_keys("FIND", "got") + text_keys("y"));
    // The last match was asked about on the cursor's row, scrolled into view.
    EXPECT_EQ(cursor_line_number(), 61);
    EXPECT_EQ(editor.cursor_row, 2);
    EXPECT_EQ(text_col(), 94);  // behind "got"
    EXPECT_EQ(editor.scroll_col, 16);
    EXPECT_EQ(check_window(), "");
    more_keys(text_keys(" "));
    EXPECT_EQ(line_text(editor.current_line), std::string(90, '.') + "got me");

    // While it asks, the match is painted black on cyan; the end of the keys
    // answers Esc, which leaves the cursor behind the match.
    open_text(dir, "abc find", replace_keys("find", "x"));
    EXPECT_EQ(message_at_end(), "Replace? (Y,n,A,ESC):");
    EXPECT_EQ(text_col(), 9);
    EXPECT_EQ(console.cells_at_end[1][4].attr, attr(BLACK, CYAN));
    EXPECT_EQ(console.cells_at_end[1][8].attr, attr(CYAN, BLACK));
}

TEST(Replace, FindNextGoesOnFromTheReplace) {
    TempDir dir;
    open_text(dir, "a cat\r\ncat\r\nb cat",
              replace_keys("cat", "dog") + text_keys("y") + key::Esc + text_keys(" ") + key::ctrl('L'));
    // Given up at the second: find next goes on to the third.
    EXPECT_EQ(cursor_line_number(), 3);
    EXPECT_EQ(text_col(), 6);
    more_keys(key::CtrlPgUp + replace_keys("cat", "dog") + text_keys("A") + text_keys(" ") + key::AltN);
    EXPECT_EQ(message_at_end(), "String not found. Press any key...");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"a dog", "dog", "b dog"}));
}

TEST(Replace, LinesWithoutAMatchStayPacked) {
    TempDir dir;
    std::string text = numbered(3000, "line ");
    open_text(dir, text, {});
    long packed = packed_line_count();
    ASSERT_GT(packed, 2900);
    // Lines 1500 to 1599 and 150 to 159 hold "line 15"; the first run then
    // holds no match and is passed whole.
    more_keys(replace_keys("line 15", "L15") + text_keys("A"));
    EXPECT_EQ(message_at_end(), "111 replaced. Press any key...");
    // Replaced lines stay packed too: only the line asked about and the one
    // the cursor ends on become records.
    EXPECT_EQ(packed_line_count(), packed - 2);
    std::vector<std::string> lines = all_lines();
    EXPECT_EQ(lines[149], "L150");
    EXPECT_EQ(lines[1598], "L1599");
    EXPECT_EQ(lines[1599], "line 1600");
    EXPECT_EQ(cursor_line_number(), 1599);
    EXPECT_EQ(check_invariants(), "");
}

// Replace all over random lines against the same replacement made on the
// lines as strings: leftmost matches, letters a to z in either case, the
// replaced text not searched again, and a line that would reach column 160
// left as it was.
std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

std::string without_end_blanks(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string model_line(const std::string& line, const std::string& find, const std::string& with, long* count) {
    std::string out = line;
    size_t from = 0;
    for (;;) {
        size_t at = upper(out).find(upper(find), from);
        if (at == std::string::npos) return without_end_blanks(out);
        std::string next = out.substr(0, at) + with + out.substr(at + find.size());
        from = at + find.size();
        if (without_end_blanks(next).size() >= 160) continue;
        out = next;
        from = at + with.size();
        ++*count;
    }
}

TEST(Replace, ReplaceAllAgreesWithAPlainModel) {
    std::mt19937 random(20);
    const char* words[] = {"ab", "Ab", "aB", "b", "ba", "abab", "x", "  ", "q"};
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::string> lines;
        for (int i = 0; i < 30; ++i) {
            std::string line;
            int words_in_line = static_cast<int>(random() % 50);
            for (int k = 0; k < words_in_line; ++k) line += words[random() % 9];
            lines.push_back(without_end_blanks(line.substr(0, 150)));
        }
        std::string find = words[random() % 7], with = words[random() % 9];
        with = without_end_blanks(with);
        long count = 0;
        std::vector<std::string> want;
        for (const std::string& line : lines) want.push_back(model_line(line, find, with, &count));
        TempDir dir;
        open_text(dir, crlf(lines), replace_keys(find, with) + text_keys("A"));
        EXPECT_EQ(all_lines(), want) << find << " -> " << with;
        EXPECT_EQ(row_at_end(1).substr(1, std::to_string(count).size() + 9), std::to_string(count) + " replaced");
        EXPECT_EQ(check_invariants(), "");
    }
}

TEST(Replace, Utf8RepliesHoldOnlyCharactersWithAByte) {
    TempDir dir;
    std::string path = dir.file("u.txt");
    write_file(path, "caf\xC3\xA9 x\n");
    // A character with no byte of its own gets a free one, as typed text does;
    // a wide one cannot be shown in a cell and is not taken into the reply.
    run_editor({"--unix", "--utf8", path}, {});
    // Decoded once the editor has set up its character set, as a terminal's keys are.
    more_keys(key::ctrl('Q') + text_keys("A") + decoded_keys("\xC3\xA9") + key::Enter +
              decoded_keys("\xC5\x91\xE4\xB8\xAD!") + key::Enter + text_keys("A") + text_keys(" ") + key::F2);
    EXPECT_EQ(read_file(path), "caf\xC5\x91! x\n");
}

// Memory for no more records: the replace is taken back, and the editor
// ends as it must then, keeping the text as it was before the replace.
TEST(Replace, WithoutMemoryForRecordsTheReplaceIsTakenBackAndTheTextKept) {
    TempDir dir;
    std::string path = dir.file("m.txt");
    write_file(path, numbered(2000, "m"));
    run_editor({path}, text_keys("X"));
    fail_new_record_chunks(true);
    int code = keys_to_end(replace_keys("m", "n") + text_keys("A") + text_keys(" never typed"));
    fail_new_record_chunks(false);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(read_file(path), numbered(2000, "m"));
    EXPECT_EQ(read_file(path + ".save"), "X" + numbered(2000, "m").substr(1));
}

}  // namespace
