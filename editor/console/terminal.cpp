// The terminal side of the emulated console, the only file that knows ncurses
// and termios: it shows the 80 x 25 cells at the terminal's top left with
// code page 437 glyphs in PC colours, decodes input into PC key codes, and
// leaves the terminal as it found it on every way out, fatal signals included.
// Signal handlers only set flags and wake the poll; the poll acts on them.
#define NCURSES_WIDECHAR 1
#include "console/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence to arrive, short enough that
// a lone Esc feels immediate.
constexpr int ESC_DELAY_MS = 25;

constexpr const char* SIZE_NOTICE = "qme needs a terminal of at least 80 x 25 characters";

// DECSCUSR styles; the PC's cursor blinks.
constexpr int STYLE_BLOCK = 1;
constexpr int STYLE_UNDERLINE = 3;
constexpr int STYLE_HIDDEN = -1;

const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
const int quit_signals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int SIGNAL_SLOTS = 10;

struct TerminalState {
    bool open;
    bool at_exit_registered;
    SCREEN* screen;
    termios saved;  // the user's settings
    int rows, cols;
    bool too_small;
    bool notice_shown;
    bool utf8;
    bool colors;
    bool bright;  // 16 colours: bright foregrounds without bold
    short pair_of[256];  // terminal colours (fg * 16 + bg) -> pair, 0 = none yet
    int next_pair;
    const char* set_style;  // terminfo Ss, DECSCUSR; null when the terminal has none
    Cell shown[SCREEN_ROWS][SCREEN_COLS];
    bool shown_valid;
    int shown_style;  // last cursor style sent; STYLE_HIDDEN, or 0 before the first
    bool input_closed;
    int quit_by;  // the signal that asked the program to end, or 0
    KeyDecoder decoder;
    Clock::time_point pending_since;
    int wake[2] = {-1, -1};  // self-pipe: handlers write, the poll wakes
    char restore[256];  // what the fatal-signal path writes; built at open
    int restore_len;
    struct sigaction old_actions[SIGNAL_SLOTS];
    int old_signals[SIGNAL_SLOTS];
    int old_count;
};

TerminalState tty;
volatile sig_atomic_t resize_pending = 0;
volatile sig_atomic_t quit_signal = 0;

// ---- signals ----------------------------------------------------------------

void wake_poll() {
    int saved_errno = errno;
    if (tty.wake[1] >= 0) {
        ssize_t ignored = write(tty.wake[1], "!", 1);
        (void)ignored;
    }
    errno = saved_errno;
}

void on_resize(int) {
    resize_pending = 1;
    wake_poll();
}

void on_quit(int sig) {
    quit_signal = sig;
    wake_poll();
}

// Async-signal-safe: plain writes and tcsetattr, then the default action.
void on_fatal(int sig) {
    if (tty.open) {
        ssize_t ignored = write(STDOUT_FILENO, tty.restore, tty.restore_len);
        (void)ignored;
        tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
    }
    signal(sig, SIG_DFL);
    raise(sig);  // delivered when the handler returns
}

// A quit signal that the user's shell set to be ignored (nohup) stays ignored.
void install(int sig, void (*handler)(int), bool keep_ignored) {
    struct sigaction current {};
    sigaction(sig, nullptr, &current);
    if (keep_ignored && current.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (tty.old_count < SIGNAL_SLOTS) {
        tty.old_signals[tty.old_count] = sig;
        sigaction(sig, &action, &tty.old_actions[tty.old_count]);
        ++tty.old_count;
    }
}

void install_handlers() {
    tty.old_count = 0;
    for (int sig : fatal_signals) install(sig, on_fatal, false);
    for (int sig : quit_signals) install(sig, on_quit, true);
    install(SIGWINCH, on_resize, false);
}

void remove_handlers() {
    for (int i = 0; i < tty.old_count; ++i)
        sigaction(tty.old_signals[i], &tty.old_actions[i], nullptr);
    tty.old_count = 0;
}

// ---- capabilities -------------------------------------------------------------

const char* capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

void append_restore(const char* text) {
    if (text == nullptr) return;
    int n = static_cast<int>(std::strlen(text));
    if (tty.restore_len + n > static_cast<int>(sizeof tty.restore)) return;
    std::memcpy(tty.restore + tty.restore_len, text, n);
    tty.restore_len += n;
}

// DECSCUSR 0 asks the terminal for the style its user configured.
const char* style_reset() { return tty.set_style ? tiparm(tty.set_style, 0) : nullptr; }

void build_restore() {
    tty.restore_len = 0;
    append_restore(capability("sgr0"));
    append_restore(capability("op"));
    append_restore(capability("cnorm"));
    append_restore(style_reset());
    append_restore(capability("rmcup"));
}

void write_all(const char* text) {
    if (text == nullptr) return;
    size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= n;
    }
}

// ---- colours and glyphs -------------------------------------------------------

// PC colour order is blue-green-red from bit 0; ANSI's is red-green-blue.
int ansi_of_pc(int pc) {
    static const int table[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return table[pc & 7];
}

// Pairs are made on first use: an 8-colour terminal has fewer pairs (63)
// than colour combinations (64), and a screen uses only a handful. Should
// they run out, a pair with the same background keeps the cell's area right.
short pair_for(int fg, int bg) {
    int key = fg * 16 + bg;
    if (tty.pair_of[key] != 0) return tty.pair_of[key];
    if (tty.next_pair >= COLOR_PAIRS) {
        for (int other = 0; other < 16; ++other)
            if (tty.pair_of[other * 16 + bg] != 0) return tty.pair_of[other * 16 + bg];
        return 0;
    }
    short pair = static_cast<short>(tty.next_pair++);
    init_pair(pair, static_cast<short>(fg), static_cast<short>(bg));
    tty.pair_of[key] = pair;
    return pair;
}

void cell_look(uint8_t attr, attr_t& attrs, short& pair) {
    int fg = attr & 15;
    int bg = attr >> 4;
    attrs = A_NORMAL;
    pair = 0;
    if (!tty.colors) {
        if (fg >= 8) attrs |= A_BOLD;
        if (bg != 0) attrs |= A_REVERSE;
        return;
    }
    int term_fg = ansi_of_pc(fg);
    int term_bg = ansi_of_pc(bg);
    if (fg >= 8) {
        if (tty.bright)
            term_fg += 8;
        else
            attrs |= A_BOLD;
    }
    if (bg >= 8 && tty.bright) term_bg += 8;
    pair = pair_for(term_fg, term_bg);
}

void put_cell(int y, int x, Cell cell) {
    char32_t glyph = cp437_to_unicode(cell.ch);
    if (!tty.utf8 && glyph >= 0x80) glyph = U'?';
    wchar_t text[2] = {static_cast<wchar_t>(glyph), 0};
    attr_t attrs;
    short pair;
    cell_look(cell.attr, attrs, pair);
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, y, x, &cc);  // the bottom-right cell reports ERR yet is drawn
}

// ---- cursor ---------------------------------------------------------------------

// Start and end scan lines as the PC sets them: bit 5 of the start line,
// or a start below the end, hides the cursor; a start in the upper half of
// the cell makes a block, lower down an underline.
int style_of_shape(uint16_t shape) {
    int start = (shape >> 8) & 0x1F;
    int end = shape & 0x1F;
    if ((shape & 0x2000) || start > end) return STYLE_HIDDEN;
    return start < 4 ? STYLE_BLOCK : STYLE_UNDERLINE;
}

void show_cursor_style(int style) {
    if (style == tty.shown_style) return;
    tty.shown_style = style;
    if (style == STYLE_HIDDEN) {
        curs_set(0);
        return;
    }
    if (tty.set_style) {
        curs_set(1);
        write_all(tiparm(tty.set_style, style));
    } else {
        curs_set(style == STYLE_BLOCK ? 2 : 1);  // very visible, where the terminal has one
    }
}

// ---- size -------------------------------------------------------------------------

void read_size() {
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        tty.rows = size.ws_row;
        tty.cols = size.ws_col;
    } else {
        tty.rows = LINES;
        tty.cols = COLS;
    }
    tty.too_small = tty.rows < SCREEN_ROWS || tty.cols < SCREEN_COLS;
    tty.notice_shown = false;
}

void show_size_notice() {
    werase(stdscr);
    mvwaddstr(stdscr, 0, 0, SIZE_NOTICE);
    tty.shown_style = STYLE_HIDDEN;
    curs_set(0);
    wnoutrefresh(stdscr);
    doupdate();
    tty.notice_shown = true;
}

void act_on_resize() {
    resize_pending = 0;
    read_size();
    resize_term(tty.rows, tty.cols);
    werase(stdscr);
    clearok(curscr, TRUE);
    tty.shown_valid = false;
    terminal_present(console);
}

// ---- the way out -------------------------------------------------------------

// SIGHUP and SIGTERM: the input counts as closed, so that the editor's key
// loop ends and the editor can keep a changed text before it goes; the
// program raises the signal again once the terminal is restored.
void act_on_quit() {
    tty.quit_by = quit_signal;
    quit_signal = 0;
    tty.input_closed = true;
}

void act_on_signals() {
    if (tty.wake[0] >= 0) {
        char drain[64];
        while (read(tty.wake[0], drain, sizeof drain) > 0) {
        }
    }
    if (quit_signal) act_on_quit();
    if (resize_pending) act_on_resize();
}

void at_exit() { terminal_close(); }

bool choose_locale() {
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
    // Most terminals are UTF-8 even where the environment names no locale.
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0)
        return true;
    std::setlocale(LC_CTYPE, "");
    return false;
}

void raw_mode() {
    raw();
    noecho();
    nonl();
    termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    mode.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
    def_prog_mode();
}

int time_left(Clock::time_point deadline, bool limited) {
    if (!limited) return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void read_input() {
    uint8_t bytes[512];
    ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    if (n > 0) {
        key_decoder_feed(tty.decoder, bytes, static_cast<int>(n), console.keys);
        if (key_decoder_pending(tty.decoder)) tty.pending_since = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        tty.input_closed = true;
    }
}

}  // namespace

bool terminal_open() {
    if (tty.open) return true;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &tty.saved) != 0) return false;
    tty.utf8 = choose_locale();
    if (pipe2(tty.wake, O_NONBLOCK | O_CLOEXEC) != 0) tty.wake[0] = tty.wake[1] = -1;
    resize_pending = 0;
    quit_signal = 0;
    tty.quit_by = 0;
    // Ours before ncurses starts, so that it installs none of its own.
    install_handlers();
    tty.screen = newterm(nullptr, stdout, stdin);
    if (tty.screen == nullptr || capability("cup") == nullptr) {
        if (tty.screen) {
            endwin();
            delscreen(tty.screen);
        }
        tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
        remove_handlers();
        if (tty.wake[0] >= 0) {
            close(tty.wake[0]);
            close(tty.wake[1]);
            tty.wake[0] = tty.wake[1] = -1;
        }
        return false;
    }
    raw_mode();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    tty.colors = has_colors() && start_color() == OK;
    tty.bright = tty.colors && COLORS >= 16;
    std::memset(tty.pair_of, 0, sizeof tty.pair_of);
    tty.next_pair = 1;
    tty.set_style = capability("Ss");
    build_restore();
    read_size();
    tty.shown_valid = false;
    tty.shown_style = 0;
    tty.input_closed = false;
    key_decoder_reset(tty.decoder);
    tty.open = true;
    if (!tty.at_exit_registered) {
        std::atexit(at_exit);  // exit(1) from anywhere still restores
        tty.at_exit_registered = true;
    }
    return true;
}

void terminal_close() {
    if (!tty.open) return;
    tty.open = false;
    curs_set(1);
    endwin();
    write_all(style_reset());
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
    delscreen(tty.screen);
    tty.screen = nullptr;
    remove_handlers();
    if (tty.wake[0] >= 0) {
        close(tty.wake[0]);
        close(tty.wake[1]);
        tty.wake[0] = tty.wake[1] = -1;
    }
}

void terminal_present(const Console& screen) {
    if (!tty.open) return;
    if (resize_pending) {
        act_on_resize();  // presents itself
        return;
    }
    if (tty.too_small) {
        if (!tty.notice_shown) show_size_notice();
        tty.shown_valid = false;
        return;
    }
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) {
            Cell cell = screen.cells[y][x];
            Cell& old = tty.shown[y][x];
            if (tty.shown_valid && old.ch == cell.ch && old.attr == cell.attr) continue;
            put_cell(y, x, cell);
            old = cell;
        }
    }
    tty.shown_valid = true;
    int style = style_of_shape(screen.cursor_shape);
    if (style != STYLE_HIDDEN) wmove(stdscr, screen.cursor_y, screen.cursor_x);
    if (style == STYLE_HIDDEN) show_cursor_style(style);
    wnoutrefresh(stdscr);
    doupdate();
    // The style goes out after the update, which has flushed ncurses' buffer.
    if (style != STYLE_HIDDEN) show_cursor_style(style);
}

bool terminal_poll_keys(int timeout_ms) {
    if (!tty.open) return false;
    size_t before = console.keys.size();
    bool limited = timeout_ms >= 0;
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limited ? timeout_ms : 0);
    bool first = true;
    for (;;) {
        act_on_signals();
        int esc_left = -1;
        if (key_decoder_pending(tty.decoder)) {
            auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                Clock::now() - tty.pending_since);
            if (waited.count() >= ESC_DELAY_MS)
                key_decoder_flush(tty.decoder, console.keys);
            else
                esc_left = ESC_DELAY_MS - static_cast<int>(waited.count());
        }
        if (console.keys.size() > before) return true;
        if (tty.input_closed) return false;
        int wait = time_left(deadline, limited);
        if (!first && wait == 0) return true;  // timed out with the input still open
        if (esc_left >= 0 && (wait < 0 || esc_left < wait)) wait = esc_left;
        first = false;
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {tty.wake[0], POLLIN, 0}};
        int ready = poll(fds, tty.wake[0] >= 0 ? 2 : 1, wait);
        if (ready < 0) {
            if (errno == EINTR) continue;
            tty.input_closed = true;
            continue;
        }
        if (fds[0].revents & POLLIN)
            read_input();
        else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            tty.input_closed = true;
    }
}

int terminal_quit_signal() { return tty.quit_by; }
