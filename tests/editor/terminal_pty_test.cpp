// The terminal side end to end: console_probe in a pseudo-terminal read by
// libvterm. Glyphs, PC colours in 256 and in 8 colours, cursor shapes, keys
// through a raw terminal, the size notice, and the terminal given back on
// every way out.
#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <string>

#include "pty_harness.h"

namespace {

const std::string probe = CONSOLE_PROBE_BINARY;
constexpr int KEY_ROW = 24;

PtyOptions sized(int cols, int rows) {
    PtyOptions options;
    options.cols = cols;
    options.rows = rows;
    return options;
}

PtyOptions with_term(const char* term) {
    PtyOptions options;
    options.term = term;
    return options;
}

void start_probe(PtyRun& run, const PtyOptions& options = {}, const char* mode = nullptr) {
    std::vector<std::string> argv = {probe};
    if (mode) argv.push_back(mode);
    ASSERT_TRUE(pty_start(run, argv, options));
    ASSERT_TRUE(pty_wait_text(run, "PROBE")) << pty_screen(run);
}

TEST(TerminalScreen, EveryByteShowsAsItsGlyphAtTheTopLeft) {
    PtyRun run;
    start_probe(run, sized(100, 30));
    EXPECT_EQ(pty_row(run, 1), "PROBE");
    // Byte 0 is a blank, 1-31 their pictures.
    EXPECT_EQ(pty_row(run, 2), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_EQ(pty_row(run, 5), "`abcdefghijklmnopqrstuvwxyz{|}~⌂");
    EXPECT_EQ(pty_row(run, 6), "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒ");
    EXPECT_EQ(pty_row(run, 8), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
    // 0xFF ends row 9 as a blank, so the trimmed row stops at 0xFE.
    EXPECT_EQ(pty_row(run, 9), "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■");
    EXPECT_EQ(pty_cell(run, 9, 32).text, " ");
    // The bottom-right cell of the 80 x 25 screen, in a larger terminal.
    EXPECT_EQ(pty_cell(run, 25, 80).text, "█");
    EXPECT_EQ(pty_cell(run, 25, 80).fg, 14);
    EXPECT_EQ(pty_row(run, 26), "");
}

TEST(TerminalScreen, GlyphsShowWhereTheEnvironmentNamesNoUtf8Locale) {
    // Containers and CI often run with LANG unset; the terminal is UTF-8 still.
    PtyOptions options;
    options.env = {"LC_ALL=C"};
    PtyRun run;
    start_probe(run, options);
    EXPECT_EQ(pty_row(run, 8), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
}

TEST(TerminalScreen, BottomRightCellOfAnExactTerminal) {
    PtyRun run;
    start_probe(run);
    EXPECT_EQ(pty_cell(run, 25, 80).text, "█");
    EXPECT_EQ(pty_row(run, 1), "PROBE");  // nothing scrolled
}

// The probe shows attribute bg * 16 + fg as the letter 'A' + fg.
PtyCell attribute_cell(const PtyRun& run, int fg, int bg) {
    return pty_cell(run, 11 + (bg & 7), (bg >= 8 ? 41 : 1) + fg * 2);
}

TEST(TerminalScreen, PcColoursIn256ColourTerminal) {
    PtyRun run;
    start_probe(run);
    for (int bg = 0; bg < 16; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            PtyCell cell = attribute_cell(run, fg, bg);
            ASSERT_EQ(cell.text, std::string(1, static_cast<char>('A' + fg)));
            EXPECT_EQ(cell.fg, fg) << "fg " << fg << " bg " << bg;
            EXPECT_EQ(cell.bg, bg) << "fg " << fg << " bg " << bg;
            EXPECT_FALSE(cell.bold) << "fg " << fg << " bg " << bg;
        }
    }
    // The title: white on blue, PC 15 on 1.
    EXPECT_EQ(pty_cell(run, 1, 1).fg, 15);
    EXPECT_EQ(pty_cell(run, 1, 1).bg, 1);
}

TEST(TerminalScreen, BrightColoursAreBoldIn8ColourTerminal) {
    PtyRun run;
    start_probe(run, with_term("xterm"));
    for (int bg = 0; bg < 16; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            PtyCell cell = attribute_cell(run, fg, bg);
            EXPECT_EQ(cell.bold, fg >= 8) << "fg " << fg << " bg " << bg;
            EXPECT_EQ(cell.bg, bg & 7) << "fg " << fg << " bg " << bg;
            // xterm has 63 colour pairs for the 64 combinations on this
            // screen; the last one drawn, grey on grey, borrows a pair.
            if ((fg & 7) == 7 && (bg & 7) == 7) continue;
            EXPECT_EQ(cell.fg, fg & 7) << "fg " << fg << " bg " << bg;
        }
    }
}

TEST(TerminalScreen, CursorShapesAreDistinctStyles) {
    PtyRun run;
    start_probe(run);
    PtyCursor start = pty_cursor(run);
    EXPECT_EQ(start.row, 21);
    EXPECT_EQ(start.col, 6);
    EXPECT_TRUE(start.visible);
    EXPECT_EQ(start.shape, PtyCursorShape::Underline);  // the start-up shape, 0x0607

    pty_send(run, "\x1di");
    pty_settle(run);
    EXPECT_TRUE(pty_cursor(run).visible);
    EXPECT_EQ(pty_cursor(run).shape, PtyCursorShape::Block);  // insert, 0x0207

    pty_send(run, "\x1dh");
    pty_settle(run);
    EXPECT_FALSE(pty_cursor(run).visible);  // 0x2000

    pty_send(run, "\x1do");
    pty_settle(run);
    EXPECT_TRUE(pty_cursor(run).visible);
    EXPECT_EQ(pty_cursor(run).shape, PtyCursorShape::Underline);
    EXPECT_EQ(pty_cursor(run).row, 21);
    EXPECT_EQ(pty_cursor(run).col, 6);
}

TEST(TerminalScreen, OnlyTheChangedCellIsSent) {
    PtyRun run;
    start_probe(run);
    size_t full = run.output.size();
    pty_send(run, "\x1d" "c");
    ASSERT_TRUE(pty_wait_text(run, "*"));
    size_t change = run.output.size() - full;
    EXPECT_EQ(pty_cell(run, 12, 71).fg, 12);
    EXPECT_LT(change, 100) << "a one-cell change cost " << change << " bytes, the screen "
                           << full;
}

TEST(TerminalKeys, RawTerminalDeliversEveryKeyAsItsPcCode) {
    PtyRun run;
    start_probe(run);
    // Ctrl-C, Ctrl-S, Ctrl-Q and Ctrl-Z reach the program instead of the
    // terminal driver; Enter is 13, Backspace 8, é its code page byte.
    pty_send(run, "a\x03\x13\x11\x1a\r\x7f\x08\tZ\xc3\xa9");
    EXPECT_TRUE(pty_wait_row(run, KEY_ROW, "keys: 97 3 19 17 26 13 8 8 9 90 130"))
        << pty_row(run, KEY_ROW);
    pty_send(run, "\x1dk\x1bOP\x1b[A\x1b[5;5~\x1b[6;5~\x1b[3~\x1bx\x1bs");
    EXPECT_TRUE(pty_wait_row(run, KEY_ROW, "keys: 0 59 0 72 0 132 0 118 0 83 0 45 0 31"))
        << pty_row(run, KEY_ROW);
    // A lone Esc arrives on its own after the short pause.
    pty_send(run, "\x1dk\x1b");
    EXPECT_TRUE(pty_wait_row(run, KEY_ROW, "keys: 27", 1000)) << pty_row(run, KEY_ROW);
    // An unknown sequence leaves nothing behind.
    pty_send(run, "\x1dk\x1b[99~\x1b[<0;3;4Mq");
    EXPECT_TRUE(pty_wait_row(run, KEY_ROW, "keys: 113")) << pty_row(run, KEY_ROW);
}

TEST(TerminalScreen, SmallTerminalShowsNoticeUntilResized) {
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {probe}, sized(70, 20)));
    ASSERT_TRUE(pty_wait_text(run, "still leave")) << pty_screen(run);
    // Row 1 of the screen stays above the notice, as far as the terminal is
    // wide, in its colours.
    EXPECT_EQ(pty_row(run, 1), "PROBE");
    for (int col : {1, 69, 70}) EXPECT_EQ(pty_cell(run, 1, col).bg, 1) << col;
    EXPECT_EQ(pty_row(run, 2), "");
    // The size it needs, the size it has, and the option that takes less.
    EXPECT_EQ(pty_row(run, 3), "qme needs at least 80 x 25 characters; this terminal has 70 x 20.");
    EXPECT_EQ(pty_row(run, 4), "With --fit, qme fills any terminal of 80 x 24 or more.");
    EXPECT_EQ(pty_row(run, 5), "Esc, Alt-X and ^KQ still leave; other keys are ignored until then.");
    EXPECT_EQ(pty_row(run, 6), "");
    EXPECT_FALSE(pty_cursor(run).visible);

    pty_resize(run, 80, 25);
    ASSERT_TRUE(pty_wait_text(run, "PROBE")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 8), "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀");
    EXPECT_EQ(pty_cell(run, 25, 80).text, "█");
    EXPECT_EQ(attribute_cell(run, 14, 1).fg, 14);
    EXPECT_TRUE(pty_cursor(run).visible);
    EXPECT_EQ(pty_cursor(run).shape, PtyCursorShape::Underline);

    // Smaller again, then larger: each resize draws the whole screen anew.
    pty_resize(run, 80, 24);
    ASSERT_TRUE(pty_wait_text(run, "this terminal has 80 x 24")) << pty_screen(run);
    pty_resize(run, 90, 30);
    ASSERT_TRUE(pty_wait_text(run, "PROBE")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
    EXPECT_FALSE(pty_wait_text(run, "qme needs", 100));
}

// The parameter of the last DECSCUSR (ESC [ n SP q) in the output, or -1.
int last_cursor_style(const std::string& output) {
    int style = -1;
    for (size_t at = output.find("\x1b["); at != std::string::npos; at = output.find("\x1b[", at + 1)) {
        size_t end = at + 2;
        while (end < output.size() && isdigit(static_cast<unsigned char>(output[end]))) ++end;
        if (end > at + 2 && output.compare(end, 2, " q") == 0)
            style = std::stoi(output.substr(at + 2, end - at - 2));
    }
    return style;
}

// The terminal is given back: line editing and echo on, the main screen
// shown again, the cursor visible, and its style the user's own again: the
// last style sent is DECSCUSR 0, the terminal's default.
void expect_terminal_restored(const PtyRun& run) {
    termios settings;
    ASSERT_TRUE(pty_line_settings(run, settings));
    EXPECT_TRUE(settings.c_lflag & ICANON);
    EXPECT_TRUE(settings.c_lflag & ECHO);
    EXPECT_TRUE(settings.c_lflag & ISIG);
    EXPECT_TRUE(settings.c_iflag & ICRNL);
    EXPECT_EQ(pty_screen(run).find("PROBE"), std::string::npos) << pty_screen(run);
    EXPECT_TRUE(pty_cursor(run).visible);
    EXPECT_EQ(last_cursor_style(run.output), 0);
}

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
    struct WayOut {
        const char* name;
        const char* keys;
        int signal;
        int exit_code;
    };
    const WayOut ways[] = {
        {"normal exit", "\x1dq", 0, 0},
        {"exit(1) without closing", "\x1d" "e", 0, 1},
        {"segmentation fault", "\x1ds", 0, 128 + SIGSEGV},
        {"abort", "\x1d" "a", 0, 128 + SIGABRT},
        {"SIGTERM", "", SIGTERM, 128 + SIGTERM},
        {"SIGHUP", "", SIGHUP, 128 + SIGHUP},
    };
    // Mouse reporting, where the program asked for it, is off again on every
    // way out; where it did not, it is never switched on.
    for (const char* mode : {static_cast<const char*>(nullptr), "mouse"})
        for (const WayOut& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (mode ? " with the mouse" : ""));
            PtyRun run;
            start_probe(run, {}, mode);
            if (way.signal) pty_signal(run, way.signal);
            pty_send(run, way.keys);
            EXPECT_EQ(pty_wait_exit(run), way.exit_code);
            expect_terminal_restored(run);
            size_t on = run.output.rfind("\x1b[?1000h");
            if (!mode) {
                EXPECT_EQ(run.output.find("\x1b[?1000"), std::string::npos);
                continue;
            }
            ASSERT_NE(on, std::string::npos);
            EXPECT_NE(run.output.find("\x1b[?1006l\x1b[?1000l", on), std::string::npos);
        }
}

TEST(TerminalRestore, HangUpEndsTheProgram) {
    PtyRun run;
    start_probe(run);
    pty_hang_up(run);
    EXPECT_EQ(pty_wait_exit(run), 128 + SIGHUP);
}

TEST(TerminalRestore, ClosedInputEndsTheWaitForKeys) {
    // With SIGHUP ignored (nohup), the closed terminal shows as input EOF.
    PtyRun run;
    start_probe(run, {}, "nohup");
    pty_hang_up(run);
    EXPECT_EQ(pty_wait_exit(run), 3);
}

}  // namespace
