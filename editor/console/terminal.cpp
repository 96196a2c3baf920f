// The terminal side of the emulated console, the only file that knows the
// terminal: terminfo (from ncursesw) for its sequences and termios for raw
// mode. It shows the 80 x 25 cells at the terminal's top left with code page
// 437 glyphs in PC colours, sending only the cells that changed by the
// cheapest moves, decodes input into PC key codes, and leaves the terminal as
// it found it on every way out, fatal signals included. Signal handlers only
// set flags and wake the poll; the poll acts on them.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/cp437.h"
#include "console/key_decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

// Long enough for the rest of a key's sequence to arrive, short enough that
// a lone Esc feels immediate.
constexpr int ESC_DELAY_MS = 25;
// A screen with the cursor hidden this soon after keys came is a drawing
// still under way: it goes out with the next present, or before the next wait.
constexpr int DRAWING_MS = 20;

constexpr const char* SIZE_NOTICE = "qme needs a terminal of at least 80 x 25 characters";

// DECSCUSR styles; the PC's cursor blinks.
constexpr int STYLE_BLOCK = 1;
constexpr int STYLE_UNDERLINE = 3;
constexpr int STYLE_HIDDEN = -1;

// The rows that the console scrolls (the editor's text window).
constexpr int SCROLL_TOP = 1;
constexpr int SCROLL_BOTTOM = SCREEN_ROWS - 2;

constexpr int NO_WAY = 1 << 20;  // the cost of a move the terminal cannot make

const int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
const int quit_signals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int SIGNAL_SLOTS = 12;

// The terminal's sequences; null where it has none.
struct Sequences {
    const char *cup, *sgr0, *setaf, *setab, *bold, *rev, *op;
    const char *civis, *cnorm, *cvvis, *set_style;
    const char *smcup, *rmcup, *clear, *csr, *ind, *ri, *sc, *rc, *smam, *rmam;
    const char *cr, *hpa, *vpa, *cuf, *cub, *cuu, *cud, *cuf1, *cub1;
    bool am, xenl, bce;
};

struct TerminalState {
    bool open;
    bool at_exit_registered;
    termios saved;  // the user's settings
    Sequences seq;
    int rows, cols;
    bool too_small;
    bool notice_shown;
    bool utf8;
    bool colors;
    bool bright;       // 16 colours: bright foregrounds without bold
    bool ansi_colors;  // setaf and setab are the plain ANSI ones, so one SGR sets both
    bool dec_save;     // sc and rc are DECSC and DECRC, which keep the colours too
    // What the terminal shows, as far as it is known.
    Cell shown[SCREEN_ROWS][SCREEN_COLS];
    bool known[SCREEN_ROWS][SCREEN_COLS];
    bool shown_valid;
    int shown_style;  // last cursor style sent; STYLE_HIDDEN, or 0 before the first
    int visible;      // 0 hidden, 1 normal, 2 very visible; -1 unknown
    int at_x, at_y;   // where the terminal's cursor stands; -1 when unknown
    int pen;          // the PC attribute it draws with; -1 when unknown
    int saved_x, saved_y, saved_pen;  // what our last DECSC saved; saved_x -1 for none
    std::string out;  // one present's output, written at once
    bool present_pending;  // a present was held back: the screen is to be shown
    Clock::time_point keys_at;  // when keys last came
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
volatile sig_atomic_t stop_pending = 0;

void render(const Console& screen);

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

void on_stop(int) {
    stop_pending = 1;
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

// A signal that the user's shell set to be ignored (nohup) stays ignored.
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
    install(SIGTSTP, on_stop, true);
}

void remove_handlers() {
    for (int i = 0; i < tty.old_count; ++i)
        sigaction(tty.old_signals[i], &tty.old_actions[i], nullptr);
    tty.old_count = 0;
}

// ---- sequences -----------------------------------------------------------------

const char* capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

void read_sequences() {
    Sequences& s = tty.seq;
    s.cup = capability("cup");
    s.sgr0 = capability("sgr0");
    s.setaf = capability("setaf");
    s.setab = capability("setab");
    s.bold = capability("bold");
    s.rev = capability("rev");
    s.op = capability("op");
    s.civis = capability("civis");
    s.cnorm = capability("cnorm");
    s.cvvis = capability("cvvis");
    s.set_style = capability("Ss");
    s.smcup = capability("smcup");
    s.rmcup = capability("rmcup");
    s.clear = capability("clear");
    s.csr = capability("csr");
    s.ind = capability("ind");
    s.ri = capability("ri");
    s.sc = capability("sc");
    s.rc = capability("rc");
    s.smam = capability("smam");
    s.rmam = capability("rmam");
    s.cr = capability("cr");
    s.hpa = capability("hpa");
    s.vpa = capability("vpa");
    s.cuf = capability("cuf");
    s.cub = capability("cub");
    s.cuu = capability("cuu");
    s.cud = capability("cud");
    s.cuf1 = capability("cuf1");
    s.cub1 = capability("cub1");
    s.am = tigetflag("am") > 0;
    s.xenl = tigetflag("xenl") > 0;
    s.bce = tigetflag("bce") > 0;
}

// A parametrised sequence as text; empty when the terminal has none.
std::string with(const char* cap, int a) { return cap ? std::string(tiparm(cap, a)) : std::string(); }
std::string with(const char* cap, int a, int b) {
    return cap ? std::string(tiparm(cap, a, b)) : std::string();
}

// The SGR parameter of ANSI colour 0-15 as a foreground (base 30) or a
// background (base 40).
int sgr_colour(int colour, int base) { return colour < 8 ? base + colour : base + 60 + colour - 8; }

bool plain_ansi(const char* cap, int base, int count) {
    for (int c = 0; c < count; ++c) {
        char want[16];
        std::snprintf(want, sizeof want, "\x1b[%dm", sgr_colour(c, base));
        if (with(cap, c) != want) return false;
    }
    return true;
}

void append_restore(const std::string& text) {
    int n = static_cast<int>(text.size());
    if (tty.restore_len + n > static_cast<int>(sizeof tty.restore)) return;
    std::memcpy(tty.restore + tty.restore_len, text.data(), n);
    tty.restore_len += n;
}

// DECSCUSR 0 asks the terminal for the style its user configured.
std::string style_reset() { return with(tty.seq.set_style, 0); }

// Colours off, cursor shown in the user's style, on the last row, and the
// main screen back. Where a terminal keeps one saved cursor for both
// screens, the main screen would take the position our last DECSC saved:
// the last row, saved just before, is the position to come back to.
std::string leave_sequence() {
    const Sequences& s = tty.seq;
    std::string text;
    if (s.sgr0) text += s.sgr0;
    if (s.op) text += s.op;
    if (s.cnorm) text += s.cnorm;
    text += style_reset();
    text += with(s.cup, tty.rows - 1, 0);
    if (tty.dec_save) text += s.sc;
    if (s.rmcup) text += s.rmcup;
    return text;
}

void build_restore() {
    tty.restore_len = 0;
    append_restore(leave_sequence());
}

void write_bytes(const char* text, size_t left) {
    while (left > 0) {
        ssize_t n = write(STDOUT_FILENO, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

void emit(const char* text) {
    if (text) tty.out += text;
}

void flush_output() {
    write_bytes(tty.out.data(), tty.out.size());
    tty.out.clear();
}

void forget_position() { tty.at_x = tty.at_y = -1; }

// ---- colours and glyphs -------------------------------------------------------

// PC colour order is blue-green-red from bit 0; ANSI's is red-green-blue.
int ansi_of_pc(int pc) {
    static const int table[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return table[pc & 7];
}

struct Look {
    int fg, bg;  // terminal colours; -1 where the terminal has none
    bool bold, reverse;
};

Look look_of(int attr) {
    int fg = attr & 15;
    int bg = attr >> 4;
    Look look = {-1, -1, false, false};
    if (!tty.colors) {
        look.bold = fg >= 8;
        look.reverse = bg != 0;
        return look;
    }
    look.fg = ansi_of_pc(fg);
    look.bg = ansi_of_pc(bg);
    if (fg >= 8) {
        if (tty.bright)
            look.fg += 8;
        else
            look.bold = true;
    }
    if (bg >= 8 && tty.bright) look.bg += 8;
    return look;
}

// Appends what turns the terminal's pen from attribute `from` (-1 unknown)
// to `to`: bold and reverse can only be ended by resetting everything.
void pen_change(int from, int to, std::string& text) {
    if (from == to) return;
    Look want = look_of(to);
    Look have = from >= 0 ? look_of(from) : Look{};
    if (from < 0 || (have.bold && !want.bold) || (have.reverse && !want.reverse)) {
        if (tty.seq.sgr0) text += tty.seq.sgr0;
        have = Look{-1, -1, false, false};
    }
    if (want.bold && !have.bold && tty.seq.bold) text += tty.seq.bold;
    if (want.reverse && !have.reverse && tty.seq.rev) text += tty.seq.rev;
    if (!tty.colors) return;
    bool fg = want.fg != have.fg;
    bool bg = want.bg != have.bg;
    if (fg && bg && tty.ansi_colors) {
        char both[32];
        std::snprintf(both, sizeof both, "\x1b[%d;%dm", sgr_colour(want.fg, 30),
                      sgr_colour(want.bg, 40));
        text += both;
        return;
    }
    if (fg) text += with(tty.seq.setaf, want.fg);
    if (bg) text += with(tty.seq.setab, want.bg);
}

int pen_change_cost(int from, int to) {
    std::string text;
    pen_change(from, to, text);
    return static_cast<int>(text.size());
}

void set_pen(int attr) {
    pen_change(tty.pen, attr, tty.out);
    tty.pen = attr;
}

char32_t glyph_of(uint8_t ch) {
    char32_t glyph = cp437_to_unicode(ch);
    return (!tty.utf8 && glyph >= 0x80) ? U'?' : glyph;
}

void append_utf8(char32_t c, std::string& text) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Writes one cell where the cursor stands. Past the terminal's last column a
// wrap may be pending, so the position counts as unknown there.
void put_glyph(int x, int y, Cell cell) {
    set_pen(cell.attr);
    append_utf8(glyph_of(cell.ch), tty.out);
    tty.shown[y][x] = cell;
    tty.known[y][x] = true;
    tty.at_x = x + 1;
    tty.at_y = y;
    if (tty.at_x >= tty.cols) forget_position();
}

bool same_cell(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }

bool changed(const Console& screen, int y, int x) {
    return !tty.known[y][x] || !same_cell(tty.shown[y][x], screen.cells[y][x]);
}

// ---- moves ------------------------------------------------------------------------

// Moves the terminal's cursor to (x, y) the cheapest way it knows: an
// absolute move, a short relative one, writing again cells that already show
// what they should, or DECRC back to the place our DECSC saved. `next` is
// the attribute to be drawn there (-1 none), since DECRC also brings the
// saved colours back.
void move_to(const Console& screen, int x, int y, int next) {
    if (tty.at_x == x && tty.at_y == y) return;
    const Sequences& s = tty.seq;
    std::string best;
    int best_cost = NO_WAY;
    bool best_restores = false;
    auto consider = [&](const std::string& text, int extra, bool restores) {
        if (text.empty() || static_cast<int>(text.size()) + extra >= best_cost) return;
        best = text;
        best_cost = static_cast<int>(text.size()) + extra;
        best_restores = restores;
    };
    consider(with(s.cup, y, x), 0, false);
    if (tty.at_x >= 0 && tty.at_y >= 0) {
        if (y == tty.at_y) {
            if (x == 0 && s.cr) consider(s.cr, 0, false);
            if (x < tty.at_x) {
                int back = tty.at_x - x;
                if (s.cub1 && back <= 4) {
                    std::string steps;
                    for (int i = 0; i < back; ++i) steps += s.cub1;
                    consider(steps, 0, false);
                }
                consider(with(s.cub, back), 0, false);
            } else {
                int ahead = x - tty.at_x;
                if (ahead == 1 && s.cuf1) consider(s.cuf1, 0, false);
                consider(with(s.cuf, ahead), 0, false);
                // The cells between may already show what they should.
                bool same = ahead <= 8;
                std::string again;
                for (int i = tty.at_x; same && i < x; ++i) {
                    same = tty.known[y][i] && same_cell(tty.shown[y][i], screen.cells[y][i]) &&
                           tty.shown[y][i].attr == tty.pen;
                    if (same) append_utf8(glyph_of(tty.shown[y][i].ch), again);
                }
                if (same) consider(again, 0, false);
            }
            consider(with(s.hpa, x), 0, false);
        } else {
            if (x == tty.at_x) {
                consider(with(s.vpa, y), 0, false);
                if (y < tty.at_y) consider(with(s.cuu, tty.at_y - y), 0, false);
                if (y > tty.at_y) consider(with(s.cud, y - tty.at_y), 0, false);
            }
            // CR LF: never at the bottom margin, which would scroll.
            if (x == 0 && y == tty.at_y + 1 && tty.at_y < tty.rows - 1 && s.cr)
                consider(std::string(s.cr) + "\n", 0, false);
        }
    }
    if (tty.dec_save && tty.saved_x == x && tty.saved_y == y) {
        int extra = next < 0 ? 0 : pen_change_cost(tty.saved_pen, next) - pen_change_cost(tty.pen, next);
        consider(s.rc, extra, true);
    }
    tty.out += best;
    tty.at_x = x;
    tty.at_y = y;
    if (best_restores) tty.pen = tty.saved_pen;
}

// DECSC is worth its two bytes when the drawing starts elsewhere and comes
// back to where the cursor stands: a typed character and the position field.
void save_if_coming_back(const Console& screen, int park_x, int park_y) {
    if (!tty.dec_save || tty.at_x < 0 || tty.at_y < 0 || tty.pen < 0) return;
    bool first = true;
    bool back = park_x == tty.at_x && park_y == tty.at_y;
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) {
            if (!changed(screen, y, x)) continue;
            bool here = x == tty.at_x && y == tty.at_y;
            if (first && here) return;  // it starts here: nothing to come back to
            if (here) back = true;
            first = false;
        }
    }
    if (first || !back) return;
    emit(tty.seq.sc);
    tty.saved_x = tty.at_x;
    tty.saved_y = tty.at_y;
    tty.saved_pen = tty.pen;
}

// ---- scrolling ------------------------------------------------------------------

bool row_is(const Cell* cells, int shown_row) {
    for (int x = 0; x < SCREEN_COLS; ++x)
        if (!tty.known[shown_row][x] || !same_cell(tty.shown[shown_row][x], cells[x])) return false;
    return true;
}

// When the text window moved by one row, the terminal moves it too and only
// the row that came in is drawn: one scroll instead of 23 rows.
void scroll_if_moved(const Console& screen) {
    const Sequences& s = tty.seq;
    if (!s.csr || !s.cup) return;
    int stay = 0, up = 0, down = 0;
    for (int y = SCROLL_TOP; y <= SCROLL_BOTTOM; ++y) {
        if (row_is(screen.cells[y], y)) ++stay;
        if (y < SCROLL_BOTTOM && row_is(screen.cells[y], y + 1)) ++up;
        if (y > SCROLL_TOP && row_is(screen.cells[y], y - 1)) ++down;
    }
    int direction = 0;
    if (up >= stay + 3 && s.ind) direction = 1;
    if (down >= stay + 3 && down > up && s.ri) direction = -1;
    if (direction == 0) return;

    int fresh = direction > 0 ? SCROLL_BOTTOM : SCROLL_TOP;
    // With background colour erase the row that comes in takes the pen's
    // colour: the colour the row's end will have saves drawing its blanks.
    int blank = screen.cells[fresh][SCREEN_COLS - 1].attr;
    tty.out += with(s.csr, SCROLL_TOP, SCROLL_BOTTOM);
    forget_position();  // setting the margins homes the cursor
    move_to(screen, 0, fresh, -1);
    if (s.bce) set_pen(blank);
    emit(direction > 0 ? s.ind : s.ri);
    tty.out += with(s.csr, 0, tty.rows - 1);
    forget_position();
    if (direction > 0) {
        std::memmove(&tty.shown[SCROLL_TOP], &tty.shown[SCROLL_TOP + 1],
                     sizeof tty.shown[0] * (SCROLL_BOTTOM - SCROLL_TOP));
        std::memmove(&tty.known[SCROLL_TOP], &tty.known[SCROLL_TOP + 1],
                     sizeof tty.known[0] * (SCROLL_BOTTOM - SCROLL_TOP));
    } else {
        std::memmove(&tty.shown[SCROLL_TOP + 1], &tty.shown[SCROLL_TOP],
                     sizeof tty.shown[0] * (SCROLL_BOTTOM - SCROLL_TOP));
        std::memmove(&tty.known[SCROLL_TOP + 1], &tty.known[SCROLL_TOP],
                     sizeof tty.known[0] * (SCROLL_BOTTOM - SCROLL_TOP));
    }
    for (int x = 0; x < SCREEN_COLS; ++x) {
        tty.shown[fresh][x] = Cell{' ', static_cast<uint8_t>(blank)};
        tty.known[fresh][x] = s.bce;
    }
    // The saved place still names the same screen position; the cells
    // under it moved, which the drawing after this takes care of.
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

void set_visibility(int visible) {
    if (visible == tty.visible) return;
    tty.visible = visible;
    const Sequences& s = tty.seq;
    if (visible == 0)
        emit(s.civis);
    else if (visible == 2 && s.cvvis)
        emit(s.cvvis);
    else
        emit(s.cnorm);
}

void show_cursor_style(int style) {
    if (style == tty.shown_style) return;
    tty.shown_style = style;
    if (style == STYLE_HIDDEN) {
        set_visibility(0);
    } else if (tty.seq.set_style) {
        set_visibility(1);
        tty.out += with(tty.seq.set_style, style);
    } else {
        set_visibility(style == STYLE_BLOCK ? 2 : 1);  // very visible, where the terminal has one
    }
}

// ---- the screen ---------------------------------------------------------------------

void read_size() {
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        tty.rows = size.ws_row;
        tty.cols = size.ws_col;
    } else {
        tty.rows = tigetnum("lines") > 0 ? tigetnum("lines") : SCREEN_ROWS;
        tty.cols = tigetnum("cols") > 0 ? tigetnum("cols") : SCREEN_COLS;
    }
    tty.too_small = tty.rows < SCREEN_ROWS || tty.cols < SCREEN_COLS;
    tty.notice_shown = false;
}

// Blank, in the terminal's own colours, with nothing of ours known on it.
void clear_terminal() {
    tty.pen = -1;
    emit(tty.seq.sgr0);
    if (tty.seq.clear)
        emit(tty.seq.clear);
    else
        tty.out += with(tty.seq.cup, 0, 0);
    tty.at_x = tty.at_y = 0;
    std::memset(tty.known, 0, sizeof tty.known);
    tty.saved_x = -1;
}

void show_size_notice() {
    clear_terminal();
    emit(SIZE_NOTICE);
    forget_position();
    tty.shown_style = STYLE_HIDDEN;
    set_visibility(0);
    flush_output();
    tty.notice_shown = true;
}

// The terminal's last cell: where writing it would scroll the screen (auto
// margins without the VT100's delayed wrap), margins go off for that cell.
bool write_last_cell(int x, int y, Cell cell) {
    const Sequences& s = tty.seq;
    if (y != tty.rows - 1 || x != tty.cols - 1 || !s.am || s.xenl) return false;
    if (s.rmam && s.smam) {
        emit(s.rmam);
        put_glyph(x, y, cell);
        emit(s.smam);
    } else {
        tty.shown[y][x] = cell;  // cannot be drawn; never tried again
        tty.known[y][x] = true;
    }
    forget_position();
    return true;
}

void draw_changes(const Console& screen) {
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) {
            if (!changed(screen, y, x)) continue;
            Cell cell = screen.cells[y][x];
            if (tty.at_x != x || tty.at_y != y) move_to(screen, x, y, cell.attr);
            if (write_last_cell(x, y, cell)) continue;
            put_glyph(x, y, cell);
        }
    }
}

void render(const Console& screen) {
    tty.present_pending = false;
    if (tty.too_small) {
        if (!tty.notice_shown) show_size_notice();
        tty.shown_valid = false;
        return;
    }
    int style = style_of_shape(screen.cursor_shape);
    if (!tty.shown_valid) {
        clear_terminal();
    } else {
        scroll_if_moved(screen);
        if (style != STYLE_HIDDEN) save_if_coming_back(screen, screen.cursor_x, screen.cursor_y);
    }
    draw_changes(screen);
    tty.shown_valid = true;
    if (style != STYLE_HIDDEN) move_to(screen, screen.cursor_x, screen.cursor_y, -1);
    show_cursor_style(style);
    flush_output();
}

bool input_waiting() {
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    return poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN);
}

void act_on_resize() {
    resize_pending = 0;
    read_size();
    build_restore();
    tty.shown_valid = false;
    render(console);
}

// ---- modes ---------------------------------------------------------------------------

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
    termios mode;
    if (tcgetattr(STDIN_FILENO, &mode) != 0) return;
    mode.c_iflag &= ~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK);
    mode.c_lflag &= ~(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &mode);
}

// The alternate screen with full-height margins; what it shows is unknown.
void enter_screen() {
    emit(tty.seq.smcup);
    tty.out += with(tty.seq.csr, 0, tty.rows - 1);
    tty.shown_valid = false;
    tty.shown_style = 0;
    tty.visible = -1;
    tty.pen = -1;
    tty.saved_x = -1;
    forget_position();
    flush_output();
}

void leave_screen() {
    tty.out += leave_sequence();
    flush_output();
    tcsetattr(STDIN_FILENO, TCSANOW, &tty.saved);
}

// SIGTSTP from outside (the keys send none in raw mode): the terminal goes
// back to the user while the program is stopped, and is taken again after.
void act_on_stop() {
    stop_pending = 0;
    leave_screen();
    struct sigaction ours {};
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(SIGTSTP, &plain, &ours);
    raise(SIGTSTP);  // stops here until continued
    sigaction(SIGTSTP, &ours, nullptr);
    raw_mode();
    read_size();
    build_restore();
    enter_screen();
    render(console);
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
    if (stop_pending) act_on_stop();
    if (resize_pending) act_on_resize();
}

void at_exit() { terminal_close(); }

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
        tty.keys_at = Clock::now();
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        tty.input_closed = true;
    }
}

void close_wake_pipe() {
    if (tty.wake[0] >= 0) {
        close(tty.wake[0]);
        close(tty.wake[1]);
        tty.wake[0] = tty.wake[1] = -1;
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
    stop_pending = 0;
    tty.quit_by = 0;
    install_handlers();
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != OK || capability("cup") == nullptr) {
        if (cur_term) del_curterm(cur_term);
        remove_handlers();
        close_wake_pipe();
        return false;
    }
    read_sequences();
    raw_mode();
    int colours = tigetnum("colors");
    tty.colors = colours >= 8 && tty.seq.setaf && tty.seq.setab;
    tty.bright = tty.colors && colours >= 16;
    tty.ansi_colors = tty.colors && plain_ansi(tty.seq.setaf, 30, tty.bright ? 16 : 8) &&
                      plain_ansi(tty.seq.setab, 40, tty.bright ? 16 : 8);
    tty.dec_save = tty.seq.sc && tty.seq.rc && std::strcmp(tty.seq.sc, "\x1b" "7") == 0 &&
                   std::strcmp(tty.seq.rc, "\x1b" "8") == 0;
    read_size();
    build_restore();
    tty.out.clear();
    tty.present_pending = false;
    enter_screen();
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
    if (tty.present_pending) render(console);  // the last screen, where no other screen hides it
    tty.open = false;
    leave_screen();
    if (cur_term) del_curterm(cur_term);
    remove_handlers();
    close_wake_pipe();
}

// More input already waiting, or a drawing still under way: the screen is
// shown once the input has been taken, before the program waits again.
void terminal_present(const Console& screen) {
    if (!tty.open) return;
    tty.present_pending = true;
    if (resize_pending) {
        act_on_resize();  // presents itself
        return;
    }
    if (!screen.keys.empty() || input_waiting()) return;
    if (style_of_shape(screen.cursor_shape) == STYLE_HIDDEN &&
        Clock::now() - tty.keys_at < std::chrono::milliseconds(DRAWING_MS))
        return;
    render(screen);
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
        // A screen held back goes out before the program waits for keys.
        if (tty.present_pending && wait != 0 && !input_waiting()) render(console);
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
