// Paging through lines of every length sends runs of blanks as erases where
// the terminal's erase leaves them looking as they should. What a real
// terminal (libvterm) then shows must be, cell by cell, the emulated screen
// in the colours that the terminal type gives each attribute: on types with
// and without background colour erase, with and without an erase of a count
// of cells, without colours, and in a terminal wider than the screen, whose
// columns beyond it keep the terminal's own colours.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "console/character_set.h"
#include "editor_harness.h"
#include "pty_harness.h"

namespace {

struct TerminalType {
    const char* term;
    int colours;  // 16 (bright ones without bold), 8 (bold for bright), 0 (bold and reverse)
    bool bce;
};

// Lines as a program's source has them: indented by tabs or blanks, of
// every length up to 159 columns, some empty, the same in every run.
std::string source_text() {
    const char* words[] = {"if", "for", "return", "value", "count", "int", "buffer", "index", "next"};
    uint32_t seed = 26;
    auto next = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::vector<std::string> lines;
    for (int i = 1; i <= 400; ++i) {
        if (next(8) == 0) {
            lines.push_back("");
            continue;
        }
        int depth = static_cast<int>(next(5));
        std::string text(depth, next(2) ? '\t' : ' ');
        int width = depth * 8 + 4 + static_cast<int>(next(140 - depth * 8));  // at most 159 with the last word
        text += "/* " + std::to_string(i) + " */";
        while (static_cast<int>(text.size()) + depth * 7 < width)
            text += std::string(next(4) == 0 ? 9 : 1, ' ') + words[next(9)];
        lines.push_back(text);
    }
    return crlf(lines);
}

// What the terminal shows of a cell in attribute `attr` on this type.
PtyCell expected_cell(Cell cell, const TerminalType& type) {
    int fg = cell.attr & 15, bg = cell.attr >> 4;
    PtyCell look{utf8_char(charset.glyph[cell.ch]), fg, bg, false, false};
    if (type.colours == 8) {
        look.fg = fg & 7;
        look.bg = bg & 7;
        look.bold = fg >= 8;
    } else if (type.colours == 0) {
        look.fg = look.bg = -1;
        look.bold = fg >= 8;
        look.reverse = bg != 0;
    }
    return look;
}

std::string describe(const PtyCell& cell) {
    return "'" + cell.text + "' fg " + std::to_string(cell.fg) + " bg " + std::to_string(cell.bg) +
           (cell.bold ? " bold" : "") + (cell.reverse ? " reverse" : "");
}

// The first cell that differs, or "".
std::string first_difference(const PtyRun& run, const TerminalType& type) {
    for (int row = 1; row <= run.rows; ++row) {
        for (int col = 1; col <= run.cols; ++col) {
            PtyCell want{" ", -1, -1, false, false};  // past the screen: the terminal's own
            if (row <= console.rows && col <= console.cols)
                want = expected_cell(console.cells[row - 1][col - 1], type);
            PtyCell got = pty_cell(run, row, col);
            if (got.text != want.text || got.fg != want.fg || got.bg != want.bg || got.bold != want.bold ||
                got.reverse != want.reverse)
                return "row " + std::to_string(row) + " col " + std::to_string(col) + ": shows " +
                       describe(got) + ", wanted " + describe(want);
        }
    }
    return "";
}

// Keys as a terminal sends them: pages on, a block marked across pages (its
// blanks green), back, to the end (the rows after the last line), and on the
// first page again.
const std::vector<std::string> steps = {
    "\x1b[6~", "\x1b[6~", "\x1b[B\x1b[B\x0b" "b", "\x1b[6~", "\x1b[B\x0bk", "\x1b[6~", "\x1b[5~",
    "\x1b[5~", "\x1b[1;5F", "\x1b[5~", "\x1b[1;5H", "\x1b[6~",
};

class TerminalErase : public testing::TestWithParam<TerminalType> {};

TEST_P(TerminalErase, PagingShowsTheEmulatedScreenCellByCell) {
    const TerminalType& type = GetParam();
    struct Size {
        int cols, rows;
        bool fit;
    } sizes[] = {{80, 25, false}, {200, 60, true}, {120, 40, true}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, source_text());
        std::vector<std::string> args = {path};
        if (size.fit) args.insert(args.begin(), "--fit");

        PtyOptions options;
        options.term = type.term;
        options.cols = size.cols;
        options.rows = size.rows;
        options.erase_in_own_colours = !type.bce;
        std::vector<std::string> argv = args;
        argv.insert(argv.begin(), QME_BINARY);
        PtyRun run;
        ASSERT_TRUE(pty_start(run, argv, options));
        ASSERT_TRUE(pty_wait_text(run, "/* 1 */")) << pty_screen(run);
        run_editor_sized(size.cols, size.rows, args, {});
        ASSERT_EQ(first_difference(run, type), "") << pty_screen(run);

        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("after step " + std::to_string(i + 1));
            more_keys(decoded_keys(steps[i]));
            pty_send(run, steps[i]);
            std::string row_1 = screen_row(1);
            row_1.erase(row_1.find_last_not_of(' ') + 1);
            ASSERT_TRUE(pty_wait_row(run, 1, row_1)) << pty_screen(run);
            pty_settle(run);
            ASSERT_EQ(first_difference(run, type), "") << pty_screen(run);
        }
    }
}

std::string type_name(const testing::TestParamInfo<TerminalType>& type) {
    std::string name = type.param.term;
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// xterm-256color and xterm: bce and ech, 16 and 8 colours; screen: neither;
// vt220: ech, no colours; vt100: no colours, an erase of the line's end only,
// with padding.
INSTANTIATE_TEST_SUITE_P(Types, TerminalErase,
                         testing::Values(TerminalType{"xterm-256color", 16, true}, TerminalType{"xterm", 8, true},
                                         TerminalType{"screen", 8, false}, TerminalType{"vt220", 0, false},
                                         TerminalType{"vt100", 0, false}),
                         type_name);

}  // namespace
