// The screen that fills the terminal (--fit): the window's size at each
// terminal size and the moves that go by it, the layout after a resize, the
// PC's screen unchanged at 80 x 25 and without the option, and a marked paste.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor_harness.h"
#include "editor_state.h"
#include "screen.h"
#include "window.h"

namespace {

// Line 5 has 159 columns, as many as can be typed; 300 lines in all.
const std::string LONG_LINE = [] {
    std::string line = "L5";
    while (line.size() < 159) line += static_cast<char>('a' + line.size() % 26);
    return line;
}();

std::string text_of_300_lines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 300; ++i) lines.push_back(i == 5 ? LONG_LINE : "line " + std::to_string(i));
    return crlf(lines);
}

int fit_editor(const TempDir& dir, int cols, int rows, const Keys& keys = {}) {
    write_file(dir.file("t.txt"), text_of_300_lines());
    return run_editor_sized(cols, rows, {"--fit", dir.file("t.txt")}, keys);
}

// Every cell, the cursor and its shape.
std::string screen_snapshot() {
    std::string out;
    for (int row = 1; row <= console.rows; ++row) {
        out += screen_row(row) + "\n";
        for (int col = 1; col <= console.cols; ++col) out += static_cast<char>(attr_at(col, row));
    }
    return out + std::to_string(cursor_col_on_screen()) + "," + std::to_string(cursor_row_on_screen()) + "," +
           std::to_string(console.cursor_shape);
}

std::string state_errors() { return check_invariants() + check_window(); }

TEST(FitWindow, TheWindowTakesTheTerminalsSize) {
    struct Case {
        int cols, rows;
        int text_cols, text_rows;
        int end_scroll;  // scroll_col after End on the line of 159 columns
    } cases[] = {
        {80, 24, 80, 22, 80},  // the smallest
        {80, 25, 80, 23, 80},
        {100, 30, 100, 28, 64},  // not a multiple of 8 wide: columns past 160 show blank
        {120, 40, 120, 38, 40},
        {160, 50, 160, 48, 0},
        {200, 60, 160, 58, 0},  // no text column past 160
        {200, 300, 160, MAX_SCREEN_ROWS - 2, 0},
    };
    for (const Case& c : cases) {
        std::string name = std::to_string(c.cols) + " x " + std::to_string(c.rows);
        TempDir dir;
        fit_editor(dir, c.cols, c.rows);
        ASSERT_EQ(editor.text_cols, c.text_cols) << name;
        ASSERT_EQ(editor.text_rows, c.text_rows) << name;
        EXPECT_EQ(state_errors(), "") << name;
        // Row 1 is blue as far as the window is wide, the key bar on the last row.
        EXPECT_EQ(screen_text(1, 1, 17), " QM Editor   1:1 ") << name;
        EXPECT_EQ(attr_at(c.text_cols, 1), attr(11, 1)) << name;
        EXPECT_EQ(screen_text(c.text_rows + 2, 1, 16), " F1-Hlp F2-Save ") << name;
        std::string last_shown = "line " + std::to_string(c.text_rows) + " ";
        EXPECT_EQ(screen_text(c.text_rows + 1, 1, static_cast<int>(last_shown.size())), last_shown) << name;
        EXPECT_EQ(screen_text(6, 1, c.text_cols), LONG_LINE.substr(0, c.text_cols) +
                                                      std::string(c.text_cols > 159 ? c.text_cols - 159 : 0, ' '))
            << name;

        // The pages go by the window's height, down and up.
        more_keys(key::Down + key::Down + key::PgDn);
        EXPECT_EQ(cursor_line_number(), 3 + c.text_rows) << name;
        EXPECT_EQ(editor.cursor_row, 4) << name;
        EXPECT_EQ(state_errors(), "") << name;
        more_keys(key::PgUp);
        EXPECT_EQ(cursor_line_number(), 3) << name;
        // The window scrolls once the cursor passes its last row.
        more_keys(repeat_keys(key::Down, c.text_rows - 3));
        EXPECT_EQ(editor.cursor_row, c.text_rows + 1) << name;
        EXPECT_EQ(editor.top_line_index, 0) << name;
        more_keys(key::Down);
        EXPECT_EQ(editor.top_line_index, 1) << name;
        EXPECT_EQ(state_errors(), "") << name;

        // End on the long line shifts the window only where it is narrower than the line.
        more_keys(key::CtrlPgUp + repeat_keys(key::Down, 4) + key::End);
        EXPECT_EQ(editor.scroll_col, c.end_scroll) << name;
        EXPECT_EQ(text_col(), 160) << name;
        EXPECT_EQ(state_errors(), "") << name;
        more_keys(key::Home);
        EXPECT_EQ(editor.scroll_col, 0) << name;

        // The last line alone on the window's first row.
        more_keys(key::CtrlPgDn);
        EXPECT_EQ(screen_text(2, 1, 9), "line 300 ") << name;
        EXPECT_EQ(screen_row(3), std::string(c.text_cols, ' ')) << name;
        EXPECT_EQ(state_errors(), "") << name;
    }
}

// The PC's screen size with --fit, and any terminal without it, give the
// screen the editor always had, key after key.
TEST(FitWindow, AtThePcsSizeItIsTheScreenOfTheDefaultMode) {
    const Keys steps[] = {
        {},
        key::PgDn,
        key::Down + key::Down + key::End,
        repeat_keys(key::Right, 12),
        key::F1,
        key::Esc,
        key::CtrlPgDn + key::PgUp,
        key::ctrl('Q') + text_keys("F") + text_keys("line 4") + key::Enter,
        key::Left,
        go(5) + key::End + key::Left,
        key::F5 + key::Down + key::F6,
        key::Ins + text_keys("typed") + key::Enter,
        key::Ins + text_keys("over") + key::Tab,
        key::F4 + text_keys("12"),
        key::Enter,
    };
    // In a folder of the run's own, so that the name on row 1 is the same.
    TempDir dir;
    char old[4096];
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(dir.path.c_str()), 0);
    auto snapshots = [&](std::vector<std::string> args, int cols, int rows) {
        write_file("t.txt", text_of_300_lines());
        args.push_back("t.txt");
        run_editor_sized(cols, rows, args, {});
        std::vector<std::string> out;
        for (const Keys& keys : steps) {
            more_keys(keys);
            std::string shown = screen_snapshot();
            // And what a wait showed when the keys ran out in it (a prompt, the help).
            for (int row = 1; console.end_seen && row <= console.rows; ++row) shown += row_at_end(row);
            out.push_back(shown);
        }
        return out;
    };
    std::vector<std::string> plain = snapshots({}, 80, 25);
    std::vector<std::string> fit = snapshots({"--fit"}, 80, 25);
    std::vector<std::string> wide = snapshots({}, 200, 60);
    ASSERT_EQ(chdir(old), 0);
    for (size_t i = 0; i < plain.size(); ++i) {
        ASSERT_TRUE(fit[i] == plain[i]) << "--fit, after step " << i;
        ASSERT_TRUE(wide[i] == plain[i]) << "200 x 60, after step " << i;
    }
}

TEST(FitWindow, AResizeKeepsTheCursorLineInView) {
    TempDir dir;
    fit_editor(dir, 120, 40, repeat_keys(key::Down, 29));  // line 30 on row 31
    ASSERT_EQ(editor.cursor_row, 31);

    // Fewer rows: the cursor's line comes onto the new last row.
    resize_host(80, 24);
    EXPECT_EQ(console.cols, 80);
    EXPECT_EQ(console.rows, 24);
    EXPECT_EQ(cursor_line_number(), 30);
    EXPECT_EQ(editor.cursor_row, 23);
    EXPECT_EQ(editor.top_line_index, 8);
    EXPECT_EQ(state_errors(), "");
    EXPECT_EQ(screen_text(24, 1, 7), " F1-Hlp");
    EXPECT_EQ(screen_text(1, 12, 8), "  1:30  ");

    // More rows: it keeps its row.
    resize_host(200, 60);
    EXPECT_EQ(editor.cursor_row, 23);
    EXPECT_EQ(editor.top_line_index, 8);
    EXPECT_EQ(screen_text(60, 1, 7), " F1-Hlp");
    EXPECT_EQ(state_errors(), "");

    // A window shifted sideways goes back as far as it can: at 160 columns not at all.
    resize_host(100, 30);
    more_keys(go(5) + key::End);
    EXPECT_EQ(editor.scroll_col, 64);
    resize_host(90, 30);
    EXPECT_EQ(editor.scroll_col, 72);
    EXPECT_EQ(editor.cursor_col, 88);
    EXPECT_EQ(state_errors(), "");
    resize_host(170, 30);
    EXPECT_EQ(editor.scroll_col, 0);
    EXPECT_EQ(editor.cursor_col, 160);
    EXPECT_EQ(state_errors(), "");

    // Too small: the smallest layout, and only the leaving keys act.
    resize_host(60, 20);
    EXPECT_TRUE(console.small_screen);
    EXPECT_EQ(console.cols, 80);
    EXPECT_EQ(console.rows, 24);
    EXPECT_EQ(state_errors(), "");
    more_keys(text_keys("typed") + key::ctrl('Y'));
    EXPECT_EQ(editor.changed, 0);
    resize_host(120, 40);
    EXPECT_FALSE(console.small_screen);
    EXPECT_EQ(state_errors(), "");
    more_keys(key::Home + text_keys("X"));
    EXPECT_EQ(editor.changed, 1);
}

TEST(FitWindow, WithoutTheOptionAResizeLeavesTheScreenAsItIs) {
    TempDir dir;
    write_file(dir.file("t.txt"), text_of_300_lines());
    run_editor({dir.file("t.txt")}, key::PgDn + key::Down);
    std::string before = screen_snapshot();
    resize_host(200, 60);
    EXPECT_EQ(screen_snapshot(), before);
    EXPECT_EQ(editor.text_rows, 23);
    resize_host(80, 24);  // too small: the notice, which is the terminal's
    EXPECT_TRUE(console.small_screen);
    EXPECT_EQ(screen_snapshot(), before);
}

// A paste that the terminal marks is typed as in insert mode, whatever the
// mode, its line breaks as Enter; the mode itself stays.
TEST(Paste, IsTypedAsInInsertMode) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string pasted;  // between the marks
        std::vector<std::string> lines;
    } cases[] = {
        {"characters, in overwrite mode", {}, "ab", {"abXYZ", "next"}},
        {"CR, LF and CR LF each one line break", {}, "a\rb\nc\r\nd", {"a", "b", "c", "dXYZ", "next"}},
        {"two breaks are an empty line", {}, "a\r\rb", {"a", "", "bXYZ", "next"}},
        {"a tab", {}, "\tq", {"~~~~~~~~qXYZ", "next"}},
        {"control codes and Esc are no commands", {}, "a\x19\x0b" "b\x1b" "c", {"abcXYZ", "next"}},
        {"with --unix, LF too", {"--unix"}, "a\nb", {"a", "bXYZ", "next"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir.file("t.txt"), "XYZ\r\nnext");
        std::vector<std::string> args = c.args;
        args.push_back(dir.file("t.txt"));
        run_editor(args, decoded_keys("\x1b[200~" + c.pasted + "\x1b[201~"));
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(editor.insert_mode, 0) << c.name;
        EXPECT_EQ(screen_text(1, 27, 3), "   ") << c.name;
        EXPECT_EQ(console.cursor_shape, CURSOR_OVERWRITE) << c.name;
        EXPECT_EQ(state_errors(), "") << c.name;
        // A key typed after the paste is typed in the mode there is: over the
        // character behind the paste.
        std::string typed_over = line_text(editor.current_line);
        typed_over[cursor_index()] = 'k';
        more_keys(text_keys("k"));
        EXPECT_EQ(line_text(editor.current_line), typed_over) << c.name;
    }

    // The paste is one change: Alt-U takes all of it back, Alt-Y puts it back.
    {
        TempDir dir;
        write_file(dir.file("t.txt"), "XYZ\r\nnext");
        run_editor({dir.file("t.txt")}, key::Right + decoded_keys("\x1b[200~ab\rcd\ref\x1b[201~"));
        std::vector<std::string> pasted = {"Xab", "cd", "efYZ", "next"};
        ASSERT_EQ(all_lines(), pasted);
        more_keys(key::AltU);
        EXPECT_EQ(all_lines(), (std::vector<std::string>{"XYZ", "next"}));
        EXPECT_EQ(editor.changed, 0);
        more_keys(key::AltY);
        EXPECT_EQ(all_lines(), pasted);
        EXPECT_EQ(state_errors(), "");
    }

    // A read-only file takes nothing of it, and no pasted key acts.
    TempDir dir;
    write_file(dir.file("t.txt"), "XYZ\r\nnext");
    chmod(dir.file("t.txt").c_str(), 0444);
    run_editor({dir.file("t.txt")}, decoded_keys("\x1b[200~ab\rcd\t\x1b[201~"));
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"XYZ", "next"}));
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(text_col(), 1);
}

}  // namespace
