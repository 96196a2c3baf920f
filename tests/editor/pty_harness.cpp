// The pseudo-terminal harness: forkpty for the child, libvterm for the screen.
// The child gets a clean terminal environment (TERM, a UTF-8 locale, no
// inherited size variables) so that what it draws depends on the test alone.
#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

int settermprop(VTermProp prop, VTermValue* value, void* user) {
    PtyRun& run = *static_cast<PtyRun*>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: run.cursor_visible = value->boolean; break;
    case VTERM_PROP_CURSORBLINK: run.cursor_blink = value->boolean; break;
    case VTERM_PROP_CURSORSHAPE:
        run.cursor_shape = value->number == VTERM_PROP_CURSORSHAPE_UNDERLINE ? PtyCursorShape::Underline
                           : value->number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? PtyCursorShape::Bar
                                                                              : PtyCursorShape::Block;
        break;
    default: break;
    }
    return 1;
}

const VTermScreenCallbacks screen_callbacks = {
    nullptr, nullptr, nullptr, settermprop, nullptr, nullptr, nullptr, nullptr,
};

// The emulator's answers to the child's queries go back to the child.
void answer_child(const char* bytes, size_t len, void* user) {
    PtyRun& run = *static_cast<PtyRun*>(user);
    while (len > 0 && run.master >= 0) {
        ssize_t n = write(run.master, bytes, len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        len -= n;
    }
}

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void reap(PtyRun& run, bool wait) {
    if (run.exited || run.pid < 0) return;
    int status = 0;
    pid_t got = waitpid(run.pid, &status, wait ? 0 : WNOHANG);
    if (got != run.pid) return;
    run.exited = true;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// libvterm erases in the pen's colours. A terminal without background colour
// erase uses its own: the pen is reset around each erase (of a line, of
// cells, of the screen) and given back after it, so the pen is followed
// through the SGR sequences and the saved cursor.
void feed_without_bce(PtyRun& run, const char* bytes, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char c = bytes[i];
        std::string& seq = run.pending;
        if (seq.empty()) {
            if (c == '\x1b')
                seq += c;
            else
                out += c;
            continue;
        }
        seq += c;
        if (seq.size() == 2 && c != '[') {  // not a control sequence
            if (c == '7') run.saved_pen = run.pen;  // DECSC and DECRC keep the pen too
            if (c == '8') run.pen = run.saved_pen;
            out += seq;
            seq.clear();
            continue;
        }
        if (seq.size() == 2 || c < 0x40 || c > 0x7E) continue;  // parameters
        if (c == 'm') {
            bool reset = seq == "\x1b[m" || seq.compare(0, 3, "\x1b[0") == 0;
            run.pen = reset ? seq : run.pen + seq;
            out += seq;
        } else if (c == 'K' || c == 'X' || c == 'J') {
            out += "\x1b[m" + seq + run.pen;
        } else {
            out += seq;
        }
        seq.clear();
    }
    vterm_input_write(run.vt, out.data(), out.size());
}

// Reads what is there within wait_ms. False when the child's side has closed.
bool pump(PtyRun& run, int wait_ms) {
    if (run.master < 0) return false;
    pollfd fd = {run.master, POLLIN, 0};
    int ready = poll(&fd, 1, wait_ms);
    if (ready <= 0) return ready == 0 || errno == EINTR;
    char buffer[4096];
    ssize_t n = read(run.master, buffer, sizeof buffer);
    if (n > 0) {
        run.output.append(buffer, n);
        if (run.erase_in_own_colours)
            feed_without_bce(run, buffer, n);
        else
            vterm_input_write(run.vt, buffer, n);
        if (const char* trace = std::getenv("PTY_TRACE")) {  // raw output, for debugging
            if (FILE* file = std::fopen(trace, "ab")) {
                std::fwrite(buffer, 1, n, file);
                std::fclose(file);
            }
        }
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
    return false;  // EIO: every slave end is closed
}

int to_pc_colour(const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (!VTERM_COLOR_IS_INDEXED(&colour) || colour.indexed.idx > 15) return -1;
    static const int pc_of_ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int idx = colour.indexed.idx;
    return pc_of_ansi[idx & 7] + (idx & 8);
}

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool get_cell(const PtyRun& run, int row, int col, VTermScreenCell& cell) {
    if (!run.screen || row < 1 || col < 1 || row > run.rows || col > run.cols) return false;
    VTermPos pos = {row - 1, col - 1};
    return vterm_screen_get_cell(run.screen, pos, &cell) != 0;
}

std::string row_text(const PtyRun& run, int row, bool trim) {
    std::string out;
    size_t kept = 0;
    for (int col = 1; col <= run.cols; ++col) {
        VTermScreenCell cell;
        if (!get_cell(run, row, col, cell)) break;
        if (cell.width == 0) continue;  // the right half of a wide glyph
        uint32_t cp = cell.chars[0] ? cell.chars[0] : ' ';
        append_utf8(out, cp);
        // Combining marks; an empty cell leaves the rest of chars unset.
        for (int i = 1; cell.chars[0] && i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
            append_utf8(out, cell.chars[i]);
        if (cp != ' ' || !trim) kept = out.size();
    }
    out.resize(kept);
    return out;
}

// Searches whole rows, so that a text may end in blanks ("Enter filename: ").
bool screen_has(const PtyRun& run, std::string_view text) {
    for (int row = 1; row <= run.rows; ++row)
        if (row_text(run, row, false).find(text) != std::string::npos) return true;
    return false;
}

// A program that ended before it showed what a test waits for says so, with
// its exit code (127 when the loader could not start it) and its last screen,
// so that the failure does not read as a slow screen.
void report_end(PtyRun& run, Clock::time_point deadline) {
    while (!run.exited && remaining_ms(deadline) > 0) {
        reap(run, false);
        if (!run.exited) usleep(5000);
    }
    if (!run.exited) return;
    std::string screen = pty_screen(run);
    screen.erase(screen.find_last_not_of('\n') + 1);
    std::fprintf(stderr, "pty: the program ended with exit code %d before the screen showed what was awaited:\n"
                 "%s\n", run.exit_code, screen.c_str());
}

template <typename Condition>
bool wait_for(PtyRun& run, int timeout_ms, Condition done) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (done()) {
            pty_settle(run, 50, remaining_ms(deadline) + 50);
            return true;
        }
        int left = remaining_ms(deadline);
        if (left == 0) return false;
        if (!pump(run, left > 20 ? 20 : left)) {
            // The child's side is closed: what is on screen is all there is.
            bool met = done();
            if (!met) report_end(run, deadline);
            return met;
        }
    }
}

enum class StartStep { Folder, User, Exec };

struct StartFailure {
    StartStep step;
    int error;
};

}  // namespace

PtyRun::~PtyRun() { pty_stop(*this); }

bool pty_start(PtyRun& run, const std::vector<std::string>& argv, const PtyOptions& options) {
    pty_stop(run);
    if (argv.empty()) return false;
    winsize size {};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.cols);
    // The child reports a step that failed before the program ran through a
    // pipe that its exec closes, so that a test says "could not start" at
    // once instead of waiting for a screen that never comes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (pid == 0) {
        close(report[0]);
        auto fail = [&](StartStep step) {
            StartFailure failure{step, errno};
            ssize_t ignored = write(report[1], &failure, sizeof failure);
            (void)ignored;
            _exit(step == StartStep::Exec ? 127 : 126);
        };
        setenv("TERM", options.term.c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("COLUMNS");
        unsetenv("LINES");
        for (const std::string& entry : options.env) {
            if (entry.find('=') == std::string::npos)
                unsetenv(entry.c_str());
            else
                putenv(strdup(entry.c_str()));
        }
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) fail(StartStep::Folder);
        if (options.user >= 0 && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(options.user) != 0 || setuid(options.user) != 0))
            fail(StartStep::User);
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        fail(StartStep::Exec);
    }
    close(report[1]);
    StartFailure failure{};
    ssize_t got;
    do got = read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        close(master);
        std::string as_user =
            options.user >= 0 && geteuid() == 0 ? " as user " + std::to_string(options.user) : "";
        std::string what = failure.step == StartStep::Folder ? "cannot enter the folder " + options.cwd
                           : failure.step == StartStep::User ? "cannot switch to run " + argv[0] + as_user
                                                             : "cannot run " + argv[0] + as_user;
        std::fprintf(stderr, "pty_start: %s: %s (exit code %d)\n", what.c_str(), std::strerror(failure.error),
                     WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    run.pid = pid;
    run.master = master;
    run.rows = options.rows;
    run.cols = options.cols;
    run.exited = false;
    run.exit_code = -1;
    run.output.clear();
    run.erase_in_own_colours = options.erase_in_own_colours;
    run.pen.clear();
    run.saved_pen.clear();
    run.pending.clear();
    run.cursor_visible = true;
    run.cursor_shape = PtyCursorShape::Block;
    run.cursor_blink = true;
    run.vt = vterm_new(options.rows, options.cols);
    vterm_set_utf8(run.vt, 1);
    vterm_output_set_callback(run.vt, answer_child, &run);
    run.screen = vterm_obtain_screen(run.vt);
    vterm_screen_set_callbacks(run.screen, &screen_callbacks, &run);
    vterm_screen_enable_altscreen(run.screen, 1);
    vterm_screen_reset(run.screen, 1);
    return true;
}

void pty_send(PtyRun& run, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0 && run.master >= 0) {
        ssize_t n = write(run.master, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= n;
    }
}

void pty_resize(PtyRun& run, int cols, int rows) {
    if (run.master < 0) return;
    pty_settle(run, 20, 500);  // what was drawn for the old size lands there first
    vterm_set_size(run.vt, rows, cols);
    run.rows = rows;
    run.cols = cols;
    winsize size {};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    ioctl(run.master, TIOCSWINSZ, &size);  // the kernel sends the SIGWINCH
}

void pty_hang_up(PtyRun& run) {
    if (run.master < 0) return;
    close(run.master);
    run.master = -1;
}

void pty_signal(PtyRun& run, int sig) {
    if (run.pid > 0 && !run.exited) kill(run.pid, sig);
}

bool pty_wait_text(PtyRun& run, std::string_view text, int timeout_ms) {
    return wait_for(run, timeout_ms, [&] { return screen_has(run, text); });
}

bool pty_wait_row(PtyRun& run, int row, std::string_view text, int timeout_ms) {
    return wait_for(run, timeout_ms, [&] { return pty_row(run, row) == text; });
}

void pty_settle(PtyRun& run, int quiet_ms, int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        size_t before = run.output.size();
        int left = remaining_ms(deadline);
        if (left == 0) return;
        if (!pump(run, quiet_ms < left ? quiet_ms : left)) return;
        if (run.output.size() == before) return;
    }
}

int pty_wait_exit(PtyRun& run, int timeout_ms) {
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        reap(run, false);
        if (run.exited) {
            pty_settle(run, 20, 1000);  // its last output may still be on the way
            return run.exit_code;
        }
        int left = remaining_ms(deadline);
        if (left == 0) return -1;
        // With the terminal closed only the child's end remains to wait for.
        if (!pump(run, left > 20 ? 20 : left)) usleep(5000);
    }
}

std::string pty_row(const PtyRun& run, int row) { return row_text(run, row, true); }


PtyCell pty_cell(const PtyRun& run, int row, int col) {
    PtyCell result{" ", -1, -1, false, false};
    VTermScreenCell cell;
    if (!get_cell(run, row, col, cell)) return result;
    result.text.clear();
    append_utf8(result.text, cell.chars[0] ? cell.chars[0] : ' ');
    result.fg = to_pc_colour(cell.fg, true);
    result.bg = to_pc_colour(cell.bg, false);
    result.bold = cell.attrs.bold;
    result.reverse = cell.attrs.reverse;
    return result;
}

PtyCursor pty_cursor(const PtyRun& run) {
    PtyCursor cursor{0, 0, run.cursor_visible, run.cursor_shape, run.cursor_blink};
    if (!run.vt) return cursor;
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(run.vt), &pos);
    cursor.row = pos.row + 1;
    cursor.col = pos.col + 1;
    return cursor;
}

std::string pty_screen(const PtyRun& run) {
    std::string out;
    for (int row = 1; row <= run.rows; ++row) out += pty_row(run, row) + "\n";
    return out;
}

bool pty_line_settings(const PtyRun& run, termios& settings) {
    return run.master >= 0 && tcgetattr(run.master, &settings) == 0;
}

void pty_stop(PtyRun& run) {
    if (run.pid > 0 && !run.exited) {
        kill(run.pid, SIGKILL);
        reap(run, true);
    }
    if (run.master >= 0) close(run.master);
    run.master = -1;
    if (run.vt) vterm_free(run.vt);
    run.vt = nullptr;
    run.screen = nullptr;
    run.pid = -1;
}
