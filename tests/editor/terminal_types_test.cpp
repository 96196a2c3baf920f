// qme under the terminal types that users have: old ones whose terminfo
// asks for padding ("$<5>"), ones without colours or an alternate screen,
// and the common ones, each read by libvterm; and the types qme cannot
// work with, named with their cause.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "pty_harness.h"

namespace {

const char* const KEY_BAR =
    " F1-Hlp F2-Save F3-File F4-Goto F5-BegB F6-EndB F7-HidB F8-DelB F9-CopB F0-MovB";

std::string repeated(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; ++i) keys += key;
    return keys;
}

std::string line(int n) { return "line " + std::to_string(n); }

void expect_text_window(const PtyRun& run, int first_line) {
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(pty_row(run, row), line(first_line + row - 2));
}

TEST(TerminalTypes, EachTypeShowsTheScreenWithoutDelayCodes) {
    for (const char* term : {"vt100", "vt102", "vt220", "linux", "screen", "xterm", "xterm-256color"}) {
        SCOPED_TRACE(term);
        TempDir dir;
        std::vector<std::string> lines;
        for (int i = 1; i <= 40; ++i) lines.push_back(line(i));
        write_file(dir.file("a.txt"), crlf(lines));
        PtyOptions options;
        options.cwd = dir.path;
        options.term = term;
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, "a.txt"}, options));
        ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
        EXPECT_EQ(pty_row(run, 1), " QM Editor   1:1                       a.txt");
        expect_text_window(run, 1);
        EXPECT_EQ(pty_row(run, 25), KEY_BAR);

        // Down past the window's last row: the terminal scrolls the window.
        pty_send(run, repeated("\x1b[B", 23) + "X");
        ASSERT_TRUE(pty_wait_text(run, "Chng")) << pty_screen(run);
        EXPECT_EQ(pty_row(run, 1).substr(0, 19), " QM Editor   2:24  ");
        EXPECT_EQ(pty_row(run, 1).substr(34), "Chng a.txt");
        EXPECT_EQ(pty_row(run, 2), line(2));
        EXPECT_EQ(pty_row(run, 23), line(23));
        EXPECT_EQ(pty_row(run, 24), "Xine 24");
        EXPECT_EQ(pty_row(run, 25), KEY_BAR);
        EXPECT_EQ(pty_cursor(run).row, 24);
        EXPECT_EQ(pty_cursor(run).col, 2);

        // Up past the first row: it scrolls back.
        pty_send(run, repeated("\x1b[A", 23));
        ASSERT_TRUE(pty_wait_row(run, 2, line(1))) << pty_screen(run);
        EXPECT_EQ(pty_row(run, 3), line(2));
        EXPECT_EQ(pty_row(run, 24), line(23));
        EXPECT_EQ(pty_row(run, 25), KEY_BAR);
        EXPECT_EQ(pty_cursor(run).row, 2);

        pty_send(run, "\x1b");
        ASSERT_TRUE(pty_wait_text(run, "File changed. Save?")) << pty_screen(run);
        pty_send(run, "n");
        EXPECT_EQ(pty_wait_exit(run), 0);
        EXPECT_EQ(run.output.find("$<"), std::string::npos);
        EXPECT_EQ(pty_screen(run).find("$<"), std::string::npos) << pty_screen(run);
    }
}

// The fatal-signal path writes bytes prepared at start; they are padded the
// same way.
TEST(TerminalTypes, TheRestoreAfterACrashHasNoDelayCodes) {
    PtyOptions options;
    options.term = "vt100";
    PtyRun run;
    ASSERT_TRUE(pty_start(run, {CONSOLE_PROBE_BINARY}, options));
    ASSERT_TRUE(pty_wait_text(run, "PROBE")) << pty_screen(run);
    size_t before = run.output.size();
    pty_send(run, "\x1ds");  // the probe's segmentation fault
    EXPECT_EQ(pty_wait_exit(run), 128 + SIGSEGV);
    std::string restore = run.output.substr(before);
    EXPECT_NE(restore.find("\x1b[25;1H"), std::string::npos);  // to the last row
    EXPECT_EQ(restore.find("$<"), std::string::npos);
    EXPECT_EQ(pty_cursor(run).row, 25);
}

TEST(TerminalTypes, AnUnusableTypeIsNamedWithItsCause) {
    struct Case {
        const char* term;  // nullptr: TERM not set
        const char* message;
    };
    const Case cases[] = {
        {"dumb", "qme: the terminal type cannot address the cursor: TERM=dumb"},
        {"nosuchterm", "qme: the terminal type is unknown: TERM=nosuchterm has no terminfo entry"},
        {"", "qme: the terminal type is unknown: TERM is empty"},
        {nullptr, "qme: the terminal type is unknown: TERM is not set"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        PtyOptions options;
        options.cwd = dir.path;
        options.env = {c.term ? std::string("TERM=") + c.term : "TERM"};
        PtyRun run;
        ASSERT_TRUE(pty_start(run, {QME_BINARY, "new.txt"}, options));
        EXPECT_EQ(pty_wait_exit(run), 1);
        EXPECT_EQ(run.output, std::string(c.message) + "\r\n");
        EXPECT_FALSE(file_exists(dir.file("new.txt")));  // nothing was loaded
    }
}

}  // namespace
