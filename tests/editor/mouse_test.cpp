// The mouse with --mouse: the terminal's reports decoded into keys, a click
// in the text, on the status line and on the key bar, the wheel, a click's
// cell never read as keys, and in a real terminal the reporting switched on
// and off again; without --mouse nothing of it.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <deque>

#include "console/key_decoder.h"
#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "window.h"

namespace {

// What a decoder makes of the bytes, the mouse on or off, fed one byte at a
// time (a report cut anywhere by a read) and in one piece: both must agree.
Keys decoded_mouse(const std::string& bytes, bool mouse) {
    Keys results[2];
    for (int whole = 0; whole < 2; ++whole) {
        KeyDecoder decoder;
        key_decoder_reset(decoder);
        decoder.mouse = mouse;
        std::deque<uint8_t> out;
        const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
        int n = static_cast<int>(bytes.size());
        if (whole) {
            key_decoder_feed(decoder, p, n, out);
        } else {
            for (int i = 0; i < n; ++i) key_decoder_feed(decoder, p + i, 1, out);
        }
        key_decoder_flush(decoder, out);
        results[whole] = Keys(out.begin(), out.end());
    }
    EXPECT_EQ(results[0], results[1]) << "cut and whole differ";
    return results[1];
}

TEST(Mouse, ReportsBecomeKeysOnlyWhenAskedFor) {
    struct Case {
        const char* name;
        std::string bytes;
        Keys with_mouse;
    };
    const Case cases[] = {
        {"left press", "\x1b[<0;12;5M", key::click(12, 5)},
        {"its release goes", "\x1b[<0;12;5m", {}},
        {"with Ctrl, still a click", "\x1b[<16;1;1M", key::click(1, 1)},
        {"the right button goes", "\x1b[<2;3;3M", {}},
        {"a drag goes", "\x1b[<32;4;4M", {}},
        {"wheel up", "\x1b[<64;40;10M", key::WheelUp},
        {"wheel down", "\x1b[<65;40;10M", key::WheelDown},
        {"the far corner of a large screen", "\x1b[<0;160;256M", key::click(160, 256)},
        {"past it goes", "\x1b[<0;161;300M", {}},
        {"between keys", "a\x1b[<0;2;3Mb", text_keys("a") + key::click(2, 3) + text_keys("b")},
        // A report of another shape is no key, and goes whole as other sequences do.
        {"a fourth number", "\x1b[<0;2;3;4Ma", text_keys("a")},
        {"two numbers", "\x1b[<0;2Mb", text_keys("b")},
        {"an intermediate byte", "\x1b[<0;2;3 Ma", text_keys("a")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decoded_mouse(c.bytes, true), c.with_mouse) << c.name;
        // Without the mouse no report is a key, and none types its bytes.
        Keys without = decoded_mouse(c.bytes, false);
        for (uint8_t code : without) EXPECT_TRUE(code == 'a' || code == 'b') << c.name << ": " << int(code);
    }
    // The first form, from a terminal that takes the mouse but not the SGR
    // form: the numbers are bytes of 32 more, a release is button 3.
    EXPECT_EQ(decoded_mouse("\x1b[M +&\x1b[M#+&", true), key::click(11, 6));
    EXPECT_EQ(decoded_mouse("\x1b[Ma!!", true), key::WheelDown);
}

std::string numbered_text(int n) { return numbered(n, "line "); }

struct ClickCase {
    const char* name;
    Keys keys;
    long line;
    int text_col;
};

TEST(Mouse, AClickPutsTheCursorOnTheCell) {
    // Line 1 has a tab over columns 9 to 16; 30 lines in all.
    std::string text = "l1 alpha\tbeta\r\n" + numbered_text(29);
    const std::vector<ClickCase> cases = {
        {"on a character", key::click(4, 5), 4, 4},
        {"inside a tab: its first byte", key::click(12, 2), 1, 9},
        {"past the line's text", key::click(70, 3), 2, 70},
        {"on the status line: nothing", key::Down + key::click(30, 1), 2, 1},
        {"on the window's last row", key::click(1, 24), 23, 1},
        // Right 85 times crosses the tab in one press: the window shows from column 17.
        {"in a window shifted sideways", repeat_keys(key::Right, 85) + key::click(10, 4), 3, 26},
        {"after a scroll", key::WheelDown + key::click(2, 2), 4, 2},
    };
    for (const ClickCase& c : cases) {
        TempDir dir;
        open_text(dir, text, c.keys);
        EXPECT_EQ(cursor_line_number(), c.line) << c.name;
        EXPECT_EQ(text_col(), c.text_col) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
    // Below the text's last line: on that line.
    TempDir dir;
    open_text(dir, "one\r\ntwo", key::click(6, 20));
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(text_col(), 6);
    // Arriving on another line takes the undo copy there.
    open_text(dir, "one\r\ntwo", text_keys("X") + key::click(1, 3) + key::ctrl('U'));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"Xne", "two"}));
}

// The whole state a key leaves: screen, text, cursor, block, markers, the file.
std::string state_after(const TempDir& dir, const Keys& keys) {
    write_file(dir.file("k.txt"), numbered_text(40));
    // Esc answers the keys' questions: no other file is loaded, no block file written.
    run_editor({dir.file("k.txt")}, go(3) + key::F5 + go(5) + key::F6 + go(9) + keys + key::Esc);
    std::string out;
    const Cell(&cells)[MAX_SCREEN_ROWS][MAX_SCREEN_COLS] = console.end_seen ? console.cells_at_end : console.cells;
    for (int row = 0; row < 25; ++row)
        for (int col = 0; col < 80; ++col) out += static_cast<char>(cells[row][col].ch);
    for (const std::string& line : all_lines()) out += line + "\n";
    out += std::to_string(text_col()) + ":" + std::to_string(cursor_line_number()) + " " + block_flags() +
           " changed " + std::to_string(editor.changed);
    return out + read_file(dir.file("k.txt"));
}

TEST(Mouse, AClickOnAKeyBarLabelIsItsKey) {
    TempDir dir;
    // The labels' first and last columns: " F1-Hlp" is 7 wide, " F0-MovB " 9, the others 8.
    int first = 1;
    for (int k = 0; k < 10; ++k) {
        int last = first + (k == 0 ? 6 : k == 9 ? 8 : 7);
        Keys key_press = ext(static_cast<uint8_t>(SCAN_F1 + k));
        std::string by_key = state_after(dir, key_press);
        for (int col : {first, last}) EXPECT_EQ(state_after(dir, key::click(col, 25)), by_key) << "F" << k + 1 << " col " << col;
        first = last + 1;
    }
    EXPECT_EQ(first, 81);    // With --fit the key bar is the terminal's last row, and row 25 a row of text.
    write_file(dir.file("k.txt"), numbered_text(40));
    run_editor_sized(100, 30, {"--fit", dir.file("k.txt")}, key::click(3, 25));
    EXPECT_EQ(cursor_line_number(), 24);
    run_editor_sized(100, 30, {"--fit", dir.file("k.txt")}, key::click(3, 30));
    EXPECT_EQ(row_at_end(1).substr(0, 17), " Press any key...");
}

TEST(Mouse, TheWheelScrollsThreeLines) {
    TempDir dir;
    open_text(dir, numbered_text(40), repeat_keys(key::Down, 7) + key::WheelDown);
    EXPECT_EQ(editor.top_line_index, 3);
    EXPECT_EQ(cursor_line_number(), 8);  // still in view: it keeps its line
    more_keys(repeat_keys(key::WheelDown, 2));
    EXPECT_EQ(editor.top_line_index, 9);
    EXPECT_EQ(cursor_line_number(), 10);  // it left the window's top: on the first row now
    EXPECT_EQ(editor.cursor_row, TEXT_TOP);
    EXPECT_EQ(check_window(), "");
    more_keys(repeat_keys(key::WheelDown, 20));  // as far as the last line on the first row
    EXPECT_EQ(editor.top_line_index, 39);
    EXPECT_EQ(cursor_line_number(), 40);
    more_keys(key::WheelUp);
    EXPECT_EQ(editor.top_line_index, 36);
    EXPECT_EQ(cursor_line_number(), 40);
    more_keys(repeat_keys(key::WheelUp, 20));
    EXPECT_EQ(editor.top_line_index, 0);
    EXPECT_EQ(cursor_line_number(), 23);  // it left the bottom: on the last row
    EXPECT_EQ(check_invariants(), "");
    EXPECT_EQ(check_window(), "");
    // Onto a tab: its first byte, as the moves up and down land.
    open_text(dir, numbered_text(30) + "\r\n\tx", repeat_keys(key::Right, 3) + key::End);
    more_keys(key::CtrlPgDn + key::Up + key::End + repeat_keys(key::WheelDown, 1));
    EXPECT_EQ(check_invariants(), "");
    EXPECT_EQ(check_window(), "");
}

// A click's cell comes as two bytes behind its key; wherever the key is read
// (a prompt, a message, a prefix, Ctrl-P), they must not act. Column 56 and
// row 14 give the bytes '7' and CR.
TEST(Mouse, AClicksCellIsNeverReadAsKeys) {
    const Keys sly = key::click(56, 14);
    ASSERT_EQ(sly[2], '7');
    ASSERT_EQ(sly[3], KEY_ENTER);
    TempDir dir;
    struct Case {
        const char* name;
        Keys keys;
    };
    const Case cases[] = {
        {"at the line number prompt", key::F4 + sly + key::Esc},
        {"at the find prompt", key::AltF + sly + key::Esc},
        {"at a message", key::AltN + sly},
        {"after Ctrl-K", key::ctrl('K') + sly},
        {"after Ctrl-P", key::ctrl('P') + sly},
        {"in the help", key::F1 + sly},
    };
    for (const Case& c : cases) {
        open_text(dir, numbered_text(30), c.keys);
        EXPECT_EQ(cursor_line_number(), 1) << c.name;
        EXPECT_EQ(all_lines()[0], "line 1") << c.name;
        EXPECT_FALSE(editor.changed) << c.name;
        EXPECT_EQ(check_window(), "") << c.name;
    }
}

const std::string MOUSE_ON = "\x1b[?1000h\x1b[?1006h", MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

bool start_with(PtyRun& run, const TempDir& dir, std::vector<std::string> args) {
    PtyOptions options;
    options.cwd = dir.path;
    args.insert(args.begin(), QME_BINARY);
    return pty_start(run, args, options) && pty_wait_text(run, "QM Editor");
}

TEST(Mouse, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("m.txt"), numbered_text(60));
    PtyRun run;
    ASSERT_TRUE(start_with(run, dir, {"--mouse", "m.txt"})) << pty_screen(run);
    EXPECT_NE(run.output.find(MOUSE_ON), std::string::npos);
    pty_send(run, "\x1b[<0;4;6M\x1b[<0;4;6m");
    ASSERT_TRUE(pty_wait_text(run, "4:5")) << pty_screen(run);
    EXPECT_EQ(pty_cursor(run).row, 6);
    EXPECT_EQ(pty_cursor(run).col, 4);
    pty_send(run, "\x1b[<65;4;6M");
    ASSERT_TRUE(pty_wait_row(run, 2, "line 4")) << pty_screen(run);
    pty_send(run, "\x1b[<0;3;25M");  // F1's label
    ASSERT_TRUE(pty_wait_row(run, 1, " Press any key...")) << pty_screen(run);
    pty_send(run, "\x1b[<0;40;12M");  // a click closes the help as any key does
    ASSERT_TRUE(pty_wait_row(run, 2, "line 4")) << pty_screen(run);

    // Stopped from outside, the terminal gets the mouse back meanwhile.
    size_t before = run.output.size();
    pty_signal(run, SIGTSTP);
    ASSERT_TRUE(pty_wait_row(run, 2, "line 4"));
    pty_settle(run, 100);
    std::string after = run.output.substr(before);
    size_t off = after.find(MOUSE_OFF);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(off, after.find("\x1b[?1049l"));
    EXPECT_NE(after.find(MOUSE_ON, off), std::string::npos);

    pty_send(run, "\x1bx");
    EXPECT_EQ(pty_wait_exit(run), 0);
    EXPECT_GT(run.output.rfind(MOUSE_OFF), run.output.rfind(MOUSE_ON));
    // An ending signal turns it off too.
    PtyRun ended;
    ASSERT_TRUE(start_with(ended, dir, {"-m", "m.txt"})) << pty_screen(ended);
    pty_signal(ended, SIGTERM);
    EXPECT_EQ(pty_wait_exit(ended), 128 + SIGTERM);
    EXPECT_GT(ended.output.rfind(MOUSE_OFF), ended.output.rfind(MOUSE_ON));
}

// Without --mouse the terminal is asked for nothing, and a report that
// comes anyway is dropped whole.
TEST(Mouse, WithoutTheOptionNothingChanges) {
    TempDir dir;
    write_file(dir.file("m.txt"), numbered_text(60));
    PtyRun run;
    ASSERT_TRUE(start_with(run, dir, {"m.txt"})) << pty_screen(run);
    pty_send(run, "\x1b[<0;4;6M\x1b[<65;4;6MX");
    ASSERT_TRUE(pty_wait_row(run, 2, "Xine 1")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 1).substr(0, 19), " QM Editor   2:1   ");
    pty_send(run, "\x1bx");
    pty_send(run, "n");
    EXPECT_EQ(pty_wait_exit(run), 0);
    EXPECT_EQ(run.output.find("\x1b[?1000"), std::string::npos);
    EXPECT_EQ(run.output.find("\x1b[?1006"), std::string::npos);
}

}  // namespace
