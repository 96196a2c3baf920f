// The terminal's cursor moves as the terminal carries them out: console_probe
// in a pseudo-terminal read by libvterm puts the cursor at one place, then
// changes cells and puts it at another in one present. Whatever move the
// output chose (relative steps, counts, CR, CR LF, an absolute move, or DECSC
// and DECRC around cells drawn elsewhere), the cells and the cursor must end
// where they were put. Each terminal type has its own sequences and costs.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace {

const std::string probe = CONSOLE_PROBE_BINARY;

// Probe commands: Ctrl-] and a letter, places as the byte 32 + the number.
std::string place(int col, int row) { return {static_cast<char>(32 + col), static_cast<char>(32 + row)}; }
std::string move_cmd(int col, int row) { return "\x1dm" + place(col, row); }

struct Put {
    int col, row;
    char ch;
};

struct Move {
    const char* name;
    int from_col, from_row;
    std::vector<Put> puts;  // cells changed in the same present, rows 20 to 23
    int to_col, to_row;
};

const Move moves[] = {
    {"back 1", 40, 21, {}, 39, 21},
    {"back 3", 40, 21, {}, 37, 21},
    {"back 4", 40, 21, {}, 36, 21},
    {"back 5", 40, 21, {}, 35, 21},
    {"back 50", 60, 21, {}, 10, 21},
    {"to the first column", 40, 21, {}, 1, 21},
    {"ahead 1", 40, 21, {}, 41, 21},
    {"ahead 6 over blanks", 40, 21, {}, 46, 21},
    {"ahead 30", 10, 21, {}, 40, 21},
    {"up 3", 40, 23, {}, 40, 20},
    {"down 2", 40, 20, {}, 40, 22},
    {"start of the next row", 40, 21, {}, 1, 22},
    {"far up and left", 70, 23, {}, 3, 20},
    {"to the last column", 10, 22, {}, 80, 22},
    {"back from the last column", 80, 22, {}, 77, 22},
    {"a cell on another row, cursor stays", 40, 21, {{5, 23, 'X'}}, 40, 21},
    {"a cell before the cursor on its row", 40, 21, {{10, 21, 'L'}}, 40, 21},
    {"cells after the cursor on its row and below", 40, 21, {{70, 21, 'R'}, {10, 22, 'S'}}, 40, 21},
    {"cells on both sides, cursor stays", 40, 22, {{38, 22, 'a'}, {42, 22, 'b'}, {1, 23, 'c'}}, 40, 22},
    {"cells elsewhere, cursor moves back", 40, 21, {{45, 21, 'P'}, {30, 20, 'Q'}}, 35, 21},
    {"cells elsewhere, cursor moves on", 40, 21, {{60, 23, 'M'}}, 20, 22},
    {"a cell above, then the cell left of the cursor", 40, 21, {{10, 20, 'U'}, {39, 21, 'W'}}, 40, 21},
    {"a cell above and one under the cursor, cursor one down", 40, 21, {{10, 20, 'U'}, {40, 21, 'H'}}, 40, 22},
};

// Rows 20 to 23 of the probe's screen are blank until cells are put there.
std::string expected_row(const std::vector<Put>& puts, int row) {
    std::string text(80, ' ');
    for (const Put& put : puts)
        if (put.row == row) text[put.col - 1] = put.ch;
    return text.erase(text.find_last_not_of(' ') + 1);
}

class TerminalMoves : public testing::TestWithParam<const char*> {};

TEST_P(TerminalMoves, CellsAndCursorEndWhereTheyWerePut) {
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        PtyOptions options;
        options.term = GetParam();
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {probe}, options));
        ASSERT_TRUE(pty_wait_text(run, "PROBE")) << pty_screen(run);
        pty_send(run, move_cmd(move.from_col, move.from_row));
        pty_settle(run, 20);
        ASSERT_EQ(pty_cursor(run).col, move.from_col);
        ASSERT_EQ(pty_cursor(run).row, move.from_row);

        std::string commands;
        for (const Put& put : move.puts) commands += "\x1dp" + place(put.col, put.row) + put.ch;
        pty_send(run, commands + move_cmd(move.to_col, move.to_row));
        pty_settle(run, 20);
        for (int row = 20; row <= 23; ++row)
            EXPECT_EQ(pty_row(run, row), expected_row(move.puts, row)) << "row " << row;
        EXPECT_EQ(pty_cursor(run).col, move.to_col);
        EXPECT_EQ(pty_cursor(run).row, move.to_row);
        EXPECT_EQ(pty_row(run, 25), std::string(79, ' ') + "█");
    }
}

std::string type_name(const testing::TestParamInfo<const char*>& type) {
    std::string name = type.param;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalMoves, testing::Values("xterm-256color", "vt100", "linux"),
                         type_name);

}  // namespace
