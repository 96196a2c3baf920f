// End-to-end harness: runs a program in a pseudo-terminal of a given size and
// reads what it draws into a real terminal emulator (libvterm), so that tests
// see the screen as a user would: text, PC colours, cursor, exit status.
// Rows and columns are 1-based, as the editor's screen is described.
// Every wait has a timeout and keeps reading, so a child never blocks on output.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

struct PtyOptions {
    int cols = 80;
    int rows = 25;
    std::string term = "xterm-256color";
    std::string cwd;               // empty: the test's own
    std::vector<std::string> env;  // extra NAME=value entries, applied last; NAME alone unsets
    int user = -1;                 // run as this user and group id (when started as root)
    // The terminal erases in its own colours, whatever the pen's, as one
    // without background colour erase (terminfo's bce) does.
    bool erase_in_own_colours = false;
};

enum class PtyCursorShape { Block, Underline, Bar };

struct PtyCursor {
    int row, col;  // 1-based
    bool visible;
    PtyCursorShape shape;
    bool blink;
};

struct PtyCell {
    std::string text;  // the glyph as UTF-8; a blank cell is " "
    int fg, bg;        // PC colour numbers 0-15; -1 for the terminal's default
    bool bold;
    bool reverse;
};

struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    VTerm* vt = nullptr;
    VTermScreen* screen = nullptr;
    int rows = 0, cols = 0;
    bool exited = false;
    int exit_code = -1;    // the child's code, or 128 + the signal that ended it
    std::string output;    // every byte the child wrote, in order
    bool erase_in_own_colours = false;
    std::string pen, saved_pen;  // the SGR sequences since the last reset, for that
    std::string pending;   // a control sequence cut by a read
    bool cursor_visible = true;
    PtyCursorShape cursor_shape = PtyCursorShape::Block;
    bool cursor_blink = true;

    PtyRun() = default;
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;
    ~PtyRun();  // stops the child if it still runs
};

// argv[0] is the program's path. False when the pty cannot be made or the
// program cannot be started (its folder, its user, the exec), saying why on
// standard error. A wait that ends because the program ended says so too.
bool pty_start(PtyRun& run, const std::vector<std::string>& argv, const PtyOptions& options = {});
void pty_send(PtyRun& run, std::string_view bytes);
// New terminal size; the child gets SIGWINCH.
void pty_resize(PtyRun& run, int cols, int rows);
// Closes the terminal as a closed window does; the child gets SIGHUP.
void pty_hang_up(PtyRun& run);
void pty_signal(PtyRun& run, int sig);

// Reads output until the screen shows text anywhere, then until it is quiet.
bool pty_wait_text(PtyRun& run, std::string_view text, int timeout_ms = 5000);
// Reads output until row's text (trailing blanks dropped) is exactly text.
bool pty_wait_row(PtyRun& run, int row, std::string_view text, int timeout_ms = 5000);
// Reads until output has paused for quiet_ms (at most timeout_ms in all).
void pty_settle(PtyRun& run, int quiet_ms = 50, int timeout_ms = 2000);
// Reads output until the child has ended; its exit_code, or -1 on timeout.
int pty_wait_exit(PtyRun& run, int timeout_ms = 5000);

// The row's text as UTF-8 with trailing blanks dropped.
std::string pty_row(const PtyRun& run, int row);
PtyCell pty_cell(const PtyRun& run, int row, int col);
PtyCursor pty_cursor(const PtyRun& run);
// All rows, one per line, for failure messages.
std::string pty_screen(const PtyRun& run);
// The pseudo-terminal's line settings as the child left them.
bool pty_line_settings(const PtyRun& run, termios& settings);

void pty_stop(PtyRun& run);
