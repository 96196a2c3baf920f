// The help screen: the first steps on row 2 of either page, the table's
// entries in its layout, each key it names acting as the other keys of its
// command do, light grey rows 2 to 24, the key bar untouched, and the window
// given back exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"
#include "window.h"

namespace {

// The help's rows 2 to 24 as they stood while it waited, for F1 and then
// the keys `turn`. A note may follow the table after a blank row: it stands
// apart, and the table's rows show blank where it stood.
struct HelpPage {
    std::vector<std::string> rows;  // rows[r] is screen row r + 2
    std::vector<std::string> note;
};
HelpPage help_page(const TempDir& dir, const Keys& turn) {
    write_file(dir.file("h.txt"), numbered(40, "line "));
    run_editor({dir.file("h.txt")}, key::F1 + turn);
    HelpPage page;
    for (int row = 2; row <= 24; ++row) page.rows.push_back(row_at_end(row));
    const std::string blank(80, ' ');
    size_t gap = 1;
    while (gap < page.rows.size() && page.rows[gap] != blank) ++gap;
    for (size_t r = gap + 1; r < page.rows.size() && page.rows[r] != blank; ++r) {
        page.note.push_back(page.rows[r]);
        page.rows[r] = blank;
    }
    return page;
}

// One command of the table: its label and its keys as the screen names them.
struct HelpEntry {
    std::string label;
    std::vector<std::string> keys;
    int column;
};

constexpr int LABEL_COLS[] = {10, 47};  // and the keys 19 columns to their right
constexpr int KEY_OFFSET = 19;

// Reads the entries off a page's rows 3 to 23, down the first column and
// then the second, and says in `fault` where a row breaks the layout: a label
// padded with dots up to the blank before its key, or a key alone under an
// entry, giving another key for it.
std::vector<HelpEntry> read_entries(const HelpPage& page, std::string* fault) {
    std::vector<HelpEntry> entries;
    for (int column = 0; column < 2; ++column) {
        int at = LABEL_COLS[column] - 1, key_at = at + KEY_OFFSET;
        int width = column == 0 ? LABEL_COLS[1] - LABEL_COLS[0] : 80 - at;
        for (int row = 3; row <= 23; ++row) {
            const std::string& line = page.rows[static_cast<size_t>(row - 2)];
            std::string where = "row " + std::to_string(row) + " col " + std::to_string(at + 1) + ": ";
            if (column == 0 && line.find_first_not_of(' ') < static_cast<size_t>(at))
                *fault += where + "text left of the table; ";
            std::string part = line.substr(static_cast<size_t>(at), static_cast<size_t>(width));
            if (part.find_first_not_of(' ') == std::string::npos) continue;
            std::string label = part.substr(0, KEY_OFFSET), key = part.substr(KEY_OFFSET);
            key = key.substr(0, key.find(' '));
            if (key.empty() || part.find_first_not_of(' ', KEY_OFFSET + key.size()) != std::string::npos)
                *fault += where + "no key alone at column " + std::to_string(key_at + 1) + "; ";
            if (label.find_first_not_of(' ') == std::string::npos) {
                if (entries.empty() || entries.back().column != column)
                    *fault += where + "a key alone under no entry; ";
                else
                    entries.back().keys.push_back(key);
                continue;
            }
            size_t dots = label.find(" .");
            bool padded = dots != std::string::npos && label[0] != ' ' && label.back() == ' ' &&
                          label.find_first_not_of('.', dots + 1) == label.size() - 1;
            if (!padded) *fault += where + "'" + label + "' is no label padded with dots; ";
            entries.push_back({label.substr(0, dots), {key}, column});
        }
    }
    return entries;
}

// A screen as it looks: each cell's character and colours, a blank's background alone.
std::string looks(const Cell (&cells)[MAX_SCREEN_ROWS][MAX_SCREEN_COLS]) {
    std::string out;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) {
            const Cell& cell = cells[row][col];
            out += static_cast<char>(cell.ch);
            out += static_cast<char>(cell.ch == ' ' ? cell.attr & 0xF0 : cell.attr);
        }
    return out;
}

// What the editor holds and shows after a run: the screen where the keys
// ran out inside a wait and after them, the text, the cursor, block,
// markers, modes and the file.
std::string editor_snapshot(const std::string& file) {
    std::string out = (console.end_seen ? looks(console.cells_at_end) : "") + looks(console.cells) + "\n";
    for (const std::string& line : all_lines()) out += line + "\n";
    out += std::to_string(text_col()) + ":" + std::to_string(cursor_line_number()) + " " + block_flags() + " " +
           std::to_string(editor.block_marked) + " changed " + std::to_string(editor.changed) + " insert " +
           std::to_string(editor.insert_mode) + " exit " + std::to_string(editor.exit_requested);
    for (long marker : editor.marker_line) out += " " + std::to_string(marker);
    return out + "\n" + read_file(file);
}

// The keys a help key stands for; "(1-4)" stands for four, one per digit.
std::vector<Keys> keys_named(const std::string& name) {
    const std::pair<const char*, Keys> named[] = {
        {"ESC", key::Esc},         {"Home", key::Home},         {"End", key::End},
        {"^PgUp", key::CtrlPgUp},  {"^PgDn", key::CtrlPgDn},    {"^Home", key::CtrlHome},
        {"^End", key::CtrlEnd},    {"^Left", key::CtrlLeft},    {"^Right", key::CtrlRight},
    };
    for (const auto& [shown, keys] : named)
        if (name == shown) return {keys};
    if (name.size() >= 2 && name[0] == 'F' && std::isdigit(static_cast<unsigned char>(name[1])))
        return {ext(static_cast<uint8_t>(SCAN_F1 + std::stoi(name.substr(1)) - 1))};
    if (name.size() == 5 && name.rfind("Alt-", 0) == 0) return {ext(alt_letter_scan(name[4]))};
    if (name.size() == 2 && name[0] == '^') return {key::ctrl(name[1])};
    if (name.size() == 3 && name[0] == '^') return {key::ctrl(name[1]) + text_keys(name.substr(2))};
    if (name.size() == 7 && name[0] == '^' && name.substr(2) == "(1-4)") {
        std::vector<Keys> four;
        for (char digit = '1'; digit <= '4'; ++digit) four.push_back(key::ctrl(name[1]) + Keys{uint8_t(digit)});
        return four;
    }
    return {};
}

TEST(Help, TableOnLightGreyAndTheMessage) {
    TempDir dir;
    help_page(dir, {});
    // What stood on the screen while the help waited for its key.
    auto cell = [](int col, int row) { return console.cells_at_end[row - 1][col - 1]; };
    for (int row = 2; row <= 24; ++row)
        for (int col = 1; col <= 80; ++col)
            ASSERT_EQ(cell(col, row).attr, attr(BLACK, LIGHT_GREY)) << col << ":" << row;
    std::string message = "Press any key...";
    EXPECT_EQ(row_at_end(1), " " + message + std::string(80 - 1 - message.size(), ' '));
    EXPECT_EQ(cell(2, 1).attr, attr(WHITE, BLUE));
    EXPECT_EQ(cell(40, 1).attr, attr(LIGHT_CYAN, BLUE));
    EXPECT_EQ(row_at_end(25).substr(0, 7), " F1-Hlp");
    EXPECT_EQ(cell(2, 25).attr, attr(WHITE, BLUE));
}

// Both pages: the first steps on row 2, the entries in the table's layout and
// in the order of their labels, rows 23 (below the second page's last entry)
// and 24 blank. Each key the help names acts, and the keys of one label, on
// either page, act alike.
TEST(Help, EveryKeyItNamesDoesWhatItsOtherKeysDo) {
    TempDir dir;
    HelpPage first = help_page(dir, {}), second = help_page(dir, key::PgDn);
    const std::string steps = first.rows[0];
    EXPECT_EQ(steps.find_first_not_of(' '), 9u) << steps;
    for (const char* said : {"Esc leaves", "F2 saves", "overwrite", "Ins switches"})
        EXPECT_NE(steps.find(said), std::string::npos) << said;
    std::vector<HelpEntry> all;
    for (const HelpPage* page : {&first, &second}) {
        EXPECT_EQ(page->rows[0], steps);
        EXPECT_EQ(page->rows[22], std::string(80, ' '));
        std::string fault;
        std::vector<HelpEntry> entries = read_entries(*page, &fault);
        EXPECT_EQ(fault, "") << (page == &first ? "first page" : "second page");
        ASSERT_FALSE(entries.empty());
        for (size_t i = 1; i < entries.size(); ++i)
            EXPECT_LT(entries[i - 1].label, entries[i].label) << "out of order";
        all.insert(all.end(), entries.begin(), entries.end());
    }
    EXPECT_EQ(second.rows[21], std::string(80, ' '));
    // The second page's note on the mouse, in the table's column.
    EXPECT_TRUE(first.note.empty());
    std::string note;
    for (const std::string& row : second.note) {
        EXPECT_EQ(row.find_first_not_of(' '), 9u) << row;
        note += row;
    }
    for (const char* said : {"--mouse", "(-m)", "click", "wheel"}) EXPECT_NE(note.find(said), std::string::npos) << said;

    // A key that does nothing from both these starts would show nothing: a
    // changed line in the middle of a text with a marked block and four
    // markers; and the same after an undo, with a step to redo.
    const std::string file = dir.file("k.txt");
    const Keys changed = go(3) + key::ctrl('K') + text_keys("1") + go(5) + key::ctrl('K') + text_keys("2") + go(7) +
                         key::ctrl('K') + text_keys("3") + go(9) + key::ctrl('K') + text_keys("4") + go(10) +
                         key::F5 + go(12) + key::F6 + go(20) + repeat_keys(key::Right, 3) + text_keys("ab");
    auto after = [&](const Keys& keys) {
        std::string out;
        for (const Keys& start : {changed, changed + key::AltU}) {
            write_file(file, numbered(60, "line "));
            run_editor({file}, start + keys);
            out += editor_snapshot(file);
        }
        return out;
    };
    const std::string unmoved = after({});
    std::map<std::string, std::string> done_by;  // label to what its first key does
    for (const HelpEntry& entry : all)
        for (const std::string& name : entry.keys) {
            std::vector<Keys> presses = keys_named(name);
            EXPECT_FALSE(presses.empty()) << "the help names '" << name << "' for " << entry.label;
            for (const Keys& keys : presses) {
                std::string done = after(keys);
                std::string seen = name + " (" + entry.label + ")";
                EXPECT_TRUE(done != unmoved) << seen << " does nothing";
                if (presses.size() > 1) continue;  // each digit does its own
                auto [it, first_key] = done_by.emplace(entry.label, done);
                EXPECT_TRUE(first_key || done == it->second) << seen << " differs from the label's other keys";
            }
        }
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
    HelpPage first = help_page(dir, {}), second = help_page(dir, key::PgDn);
    EXPECT_NE(second.rows[1], first.rows[1]);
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
    const HelpPage page = help_page(dir, {});  // as the editor draws it
    write_file(dir.file("h.txt"), numbered(3, "line "));
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "h.txt")) << pty_screen(run);
    pty_send(run, "\x1bOP");  // F1
    ASSERT_TRUE(pty_wait_row(run, 1, " Press any key...")) << pty_screen(run);
    for (int row = 2; row <= 23; ++row) {
        std::string shown = page.rows[static_cast<size_t>(row - 2)];
        EXPECT_EQ(pty_row(run, row), shown.substr(0, shown.find_last_not_of(' ') + 1)) << row;
    }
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
