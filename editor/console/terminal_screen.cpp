// The terminal's side of the screen, the only file that knows terminfo: what
// the terminal shows of the emulated cells, where its cursor stands and what
// it draws with, and the sequences that change them. Only what changed is
// sent, by the cheapest moves, in one write per present; every terminfo
// sequence goes through tputs, so that its padding is honoured.
#include "console/terminal_screen.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/character_set.h"
#include "console/utf8.h"

namespace {

// The size needed and the size there is; a screen of the PC's size says that
// --fit takes a smaller terminal.
constexpr const char* SIZE_NOTICE = "qme needs at least %d x %d characters; this terminal has %d x %d.";
constexpr const char* FIT_NOTICE = "With --fit, qme fills any terminal of 80 x 24 or more.";
constexpr const char* KEYS_NOTICE = "Esc, Alt-X and ^KQ still leave; other keys are ignored until then.";
// Above the notice the terminal shows the screen's row 1, where the editor
// asks its questions, when it has the rows for both.
constexpr int NOTICE_ROW = 2;

// DECSCUSR styles; the PC's cursor blinks.
constexpr int STYLE_BLOCK = 1;
constexpr int STYLE_UNDERLINE = 3;
constexpr int STYLE_HIDDEN = -1;

// The first row that the console scrolls (the editor's text window); the
// last is the screen's last but one.
constexpr int SCROLL_TOP = 1;


// The terminal's sequences; null where it has none.
struct Sequences {
    const char *cup, *sgr0, *setaf, *setab, *bold, *rev, *op;
    const char *civis, *cnorm, *cvvis, *set_style;
    const char *smcup, *rmcup, *clear, *csr, *ind, *ri, *sc, *rc, *smam, *rmam;
    const char *cr, *hpa, *vpa, *cuf, *cub, *cuu, *cud, *cuf1, *cub1;
    const char *el, *ech;  // erase to the line's end; erase a count of cells
    const char *paste_on, *paste_off;  // bracketed paste, where terminfo names it
    bool am, xenl, bce;
};

// Mouse reporting of presses, releases and the wheel (1000), in SGR form
// (1006), which has no limit to the columns. terminfo has no standard name
// for these; the terminals that report a mouse take them.
constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

struct TerminalScreen {
    Sequences seq;
    int rows, cols;
    bool notice_shown;
    bool utf8;
    bool colors;
    bool bright;       // 16 colours: bright foregrounds without bold
    bool ansi_colors;  // setaf and setab are the plain ANSI ones, so one SGR sets both
    bool dec_save;     // sc and rc are DECSC and DECRC, which keep the colours too
    bool lf_returns;   // the line discipline sends a line feed as CR LF (ONLCR)
    bool mouse;        // the program asked for the mouse
    // What the terminal shows, as far as it is known: the screen's cells that
    // fit into it, drawn_cols x drawn_rows of them.
    Cell shown[MAX_SCREEN_ROWS][MAX_SCREEN_COLS];
    bool known[MAX_SCREEN_ROWS][MAX_SCREEN_COLS];
    int drawn_cols, drawn_rows;
    bool shown_valid;
    int shown_style;  // last cursor style sent; STYLE_HIDDEN, or 0 before the first
    int visible;      // 0 hidden, 1 normal, 2 very visible; -1 unknown
    int at_x, at_y;   // where the terminal's cursor stands; -1 when unknown
    int pen;          // the PC attribute it draws with; -1 when unknown
    int saved_x, saved_y, saved_pen;  // what our last DECSC saved; saved_x -1 for none
    std::string out;  // one present's output, written at once
};

TerminalScreen scr;

// ---- sequences -----------------------------------------------------------------

const char* capability(const char* name) {
    char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
    return value;
}

void read_sequences() {
    Sequences& s = scr.seq;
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
    s.el = capability("el");
    s.ech = capability("ech");
    s.paste_on = capability("BE");
    s.paste_off = capability("BD");
    s.am = tigetflag("am") > 0;
    s.xenl = tigetflag("xenl") > 0;
    s.bce = tigetflag("bce") > 0;
}

// Every sequence reaches the output through tputs, which turns the padding
// of old terminals ("$<5>") into pad characters or drops it, as the line's
// speed and the terminal's flow control ask; nothing of terminfo is written
// raw. `affected` is the count of lines the sequence acts on.
std::string* tputs_into = nullptr;

int append_output(int c) {
    tputs_into->push_back(static_cast<char>(c));
    return c;
}

void put_cap(const char* cap, std::string& text, int affected = 1) {
    if (!cap) return;
    tputs_into = &text;
    tputs(cap, affected, append_output);
    tputs_into = nullptr;
}

std::string padded(const char* cap) {
    std::string text;
    put_cap(cap, text);
    return text;
}

// A parametrised sequence as text; empty when the terminal has none.
std::string with(const char* cap, int a) { return cap ? padded(tiparm(cap, a)) : std::string(); }
std::string with(const char* cap, int a, int b) {
    return cap ? padded(tiparm(cap, a, b)) : std::string();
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

// DECSCUSR 0 asks the terminal for the style its user configured.
std::string style_reset() { return with(scr.seq.set_style, 0); }

// Pastes no longer marked, colours off, cursor shown in the user's style, on
// the last row, and the main screen back. Where a terminal keeps one saved
// cursor for both screens, the main screen would take the position our last
// DECSC saved: the last row, saved just before, is the position to come back to.
std::string leave_sequence() {
    const Sequences& s = scr.seq;
    std::string text;
    if (scr.mouse) text += MOUSE_OFF;
    put_cap(s.paste_off, text);
    put_cap(s.sgr0, text);
    put_cap(s.op, text);
    put_cap(s.cnorm, text);
    text += style_reset();
    text += with(s.cup, scr.rows - 1, 0);
    if (scr.dec_save) put_cap(s.sc, text);
    put_cap(s.rmcup, text);
    return text;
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

void emit(const char* cap) { put_cap(cap, scr.out); }

void flush_output() {
    write_bytes(scr.out.data(), scr.out.size());
    scr.out.clear();
}

void forget_position() { scr.at_x = scr.at_y = -1; }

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
    if (!scr.colors) {
        look.bold = fg >= 8;
        look.reverse = bg != 0;
        return look;
    }
    look.fg = ansi_of_pc(fg);
    look.bg = ansi_of_pc(bg);
    if (fg >= 8) {
        if (scr.bright)
            look.fg += 8;
        else
            look.bold = true;
    }
    if (bg >= 8 && scr.bright) look.bg += 8;
    return look;
}

// Appends what turns the terminal's pen from attribute `from` (-1 unknown)
// to `to`: bold and reverse can only be ended by resetting everything.
void pen_change(int from, int to, std::string& text) {
    if (from == to) return;
    Look want = look_of(to);
    Look have = from >= 0 ? look_of(from) : Look{};
    if (from < 0 || (have.bold && !want.bold) || (have.reverse && !want.reverse)) {
        put_cap(scr.seq.sgr0, text);
        have = Look{-1, -1, false, false};
    }
    if (want.bold && !have.bold) put_cap(scr.seq.bold, text);
    if (want.reverse && !have.reverse) put_cap(scr.seq.rev, text);
    if (!scr.colors) return;
    bool fg = want.fg != have.fg;
    bool bg = want.bg != have.bg;
    if (fg && bg && scr.ansi_colors) {
        char both[32];
        std::snprintf(both, sizeof both, "\x1b[%d;%dm", sgr_colour(want.fg, 30),
                      sgr_colour(want.bg, 40));
        text += both;
        return;
    }
    if (fg) text += with(scr.seq.setaf, want.fg);
    if (bg) text += with(scr.seq.setab, want.bg);
}

int pen_change_cost(int from, int to) {
    std::string text;
    pen_change(from, to, text);
    return static_cast<int>(text.size());
}

void set_pen(int attr) {
    pen_change(scr.pen, attr, scr.out);
    scr.pen = attr;
}

void append_utf8(char32_t c, std::string& text) {
    uint8_t bytes[UTF8_MAX];
    text.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(utf8_encode(c, bytes)));
}

// A cell's character as the terminal is to show it, in one cell. A
// character with no cell of its own stands on a dotted circle: a mark on
// it, a format character (a joiner, say, invisible itself) as the circle alone.
void append_glyph(uint8_t ch, std::string& text) {
    char32_t glyph = charset.glyph[ch];
    if (!scr.utf8 && glyph >= 0x80) {
        text += '?';
        return;
    }
    CellWidth width = charset.width[ch];
    if (width == CellWidth::Mark || width == CellWidth::Format) append_utf8(U'\u25CC', text);
    if (width != CellWidth::Format) append_utf8(glyph, text);
}

// Cells whose byte has changed its character since they were drawn are
// drawn again.
void forget_redefined_cells() {
    static unsigned seen_generation = ~0u;
    static char32_t drawn[256];
    if (seen_generation == charset.generation) return;
    seen_generation = charset.generation;
    for (int y = 0; y < scr.drawn_rows; ++y)
        for (int x = 0; x < scr.drawn_cols; ++x)
            if (drawn[scr.shown[y][x].ch] != charset.glyph[scr.shown[y][x].ch]) scr.known[y][x] = false;
    std::memcpy(drawn, charset.glyph, sizeof drawn);
}

// Writes one cell where the cursor stands. Past the terminal's last column a
// wrap may be pending, so the position counts as unknown there.
void put_glyph(int x, int y, Cell cell) {
    set_pen(cell.attr);
    append_glyph(cell.ch, scr.out);
    scr.shown[y][x] = cell;
    scr.known[y][x] = true;
    scr.at_x = x + 1;
    scr.at_y = y;
    if (scr.at_x >= scr.cols) forget_position();
}

bool same_cell(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }

bool changed(const Console& screen, int y, int x) {
    return !scr.known[y][x] || !same_cell(scr.shown[y][x], screen.cells[y][x]);
}

// ---- moves ------------------------------------------------------------------------

// The cheapest way the terminal knows from (from_x, from_y), -1 unknown,
// drawing with attribute `pen`, to (x, y): an absolute move, a short
// relative one, or writing again cells that already show what they should.
std::string plain_move(const Console& screen, int from_x, int from_y, int pen, int x, int y) {
    const Sequences& s = scr.seq;
    std::string best = with(s.cup, y, x);
    auto consider = [&](const std::string& text) {
        if (!text.empty() && text.size() < best.size()) best = text;
    };
    if (from_x < 0 || from_y < 0) return best;
    if (y == from_y) {
        if (x == 0 && s.cr) consider(padded(s.cr));
        if (x < from_x) {
            int back = from_x - x;
            if (s.cub1 && back <= 4) {
                std::string step = padded(s.cub1), steps;
                for (int i = 0; i < back; ++i) steps += step;
                consider(steps);
            }
            consider(with(s.cub, back));
        } else {
            int ahead = x - from_x;
            if (ahead == 1 && s.cuf1) consider(padded(s.cuf1));
            consider(with(s.cuf, ahead));
            // The cells between may already show what they should.
            bool same = ahead <= 8;
            std::string again;
            for (int i = from_x; same && i < x; ++i) {
                same = scr.known[y][i] && same_cell(scr.shown[y][i], screen.cells[y][i]) &&
                       scr.shown[y][i].attr == pen;
                if (same) append_glyph(scr.shown[y][i].ch, again);
            }
            if (same) consider(again);
        }
        consider(with(s.hpa, x));
    } else {
        if (x == from_x) {
            consider(with(s.vpa, y));
            if (y < from_y) consider(with(s.cuu, from_y - y));
            if (y > from_y) consider(with(s.cud, y - from_y));
        }
        // CR LF, and on along the row: never at the bottom margin, which would scroll.
        if (y == from_y + 1 && from_y < scr.rows - 1 && (s.cr || scr.lf_returns)) {
            std::string down = scr.lf_returns ? std::string("\n") : padded(s.cr) + "\n";
            consider(x == 0 ? down : down + plain_move(screen, 0, y, pen, x, y));
        }
    }
    return best;
}

// Moves the terminal's cursor to (x, y) the cheapest way: from where it
// stands, or by DECRC to the place our DECSC saved and on from there. `next`
// is the attribute to be drawn there (-1 none), since DECRC also brings the
// saved colours back.
void move_to(const Console& screen, int x, int y, int next) {
    if (scr.at_x == x && scr.at_y == y) return;
    std::string best = plain_move(screen, scr.at_x, scr.at_y, scr.pen, x, y);
    bool restores = false;
    if (scr.dec_save && scr.saved_x >= 0) {
        std::string back = padded(scr.seq.rc);
        int extra = next < 0 ? 0 : pen_change_cost(scr.saved_pen, next) - pen_change_cost(scr.pen, next);
        bool there = scr.saved_x == x && scr.saved_y == y;
        // A move on from the saved place costs a byte at least.
        bool worth = static_cast<int>(back.size()) + (there ? 0 : 1) + extra < static_cast<int>(best.size());
        if (worth && !there) back += plain_move(screen, scr.saved_x, scr.saved_y, scr.saved_pen, x, y);
        if (worth && static_cast<int>(back.size()) + extra < static_cast<int>(best.size())) {
            best = back;
            restores = true;
        }
    }
    scr.out += best;
    scr.at_x = x;
    scr.at_y = y;
    if (restores) scr.pen = scr.saved_pen;
}

// DECSC is worth its two bytes when the drawing starts elsewhere and comes
// back to where the cursor stands: a typed character and the position field.
void save_if_coming_back(const Console& screen, int park_x, int park_y) {
    if (!scr.dec_save || scr.at_x < 0 || scr.at_y < 0 || scr.pen < 0) return;
    bool first = true;
    bool back = park_x == scr.at_x && park_y == scr.at_y;
    for (int y = 0; y < scr.drawn_rows; ++y) {
        for (int x = 0; x < scr.drawn_cols; ++x) {
            if (!changed(screen, y, x)) continue;
            bool here = x == scr.at_x && y == scr.at_y;
            if (first && here) return;  // it starts here: nothing to come back to
            if (here) back = true;
            first = false;
        }
    }
    if (first || !back) return;
    emit(scr.seq.sc);
    scr.saved_x = scr.at_x;
    scr.saved_y = scr.at_y;
    scr.saved_pen = scr.pen;
}

// ---- scrolling ------------------------------------------------------------------

bool row_is(const Cell* cells, int shown_row) {
    for (int x = 0; x < scr.drawn_cols; ++x)
        if (!scr.known[shown_row][x] || !same_cell(scr.shown[shown_row][x], cells[x])) return false;
    return true;
}

// When the text window moved by one row, the terminal moves it too and only
// the row that came in is drawn: one scroll instead of a window of rows.
void scroll_if_moved(const Console& screen) {
    const Sequences& s = scr.seq;
    if (!s.csr || !s.cup) return;
    if (screen.rows > scr.rows) return;  // the terminal shows the window only in part
    int bottom = screen.rows - 2;
    int stay = 0, up = 0, down = 0;
    for (int y = SCROLL_TOP; y <= bottom; ++y) {
        if (row_is(screen.cells[y], y)) ++stay;
        if (y < bottom && row_is(screen.cells[y], y + 1)) ++up;
        if (y > SCROLL_TOP && row_is(screen.cells[y], y - 1)) ++down;
    }
    int direction = 0;
    if (up >= stay + 3 && s.ind) direction = 1;
    if (down >= stay + 3 && down > up && s.ri) direction = -1;
    if (direction == 0) return;

    int fresh = direction > 0 ? bottom : SCROLL_TOP;
    // With background colour erase the row that comes in takes the pen's
    // colour: the colour the row's end will have saves drawing its blanks.
    // Not in a terminal wider than the screen, whose columns beyond it would
    // take that colour too.
    bool erase_in_colour = s.bce && scr.drawn_cols == scr.cols;
    int blank = screen.cells[fresh][scr.drawn_cols - 1].attr;
    scr.out += with(s.csr, SCROLL_TOP, bottom);
    forget_position();  // setting the margins homes the cursor
    move_to(screen, 0, fresh, -1);
    if (erase_in_colour) {
        set_pen(blank);
    } else if (s.bce) {
        emit(s.sgr0);
        scr.pen = -1;
    }
    emit(direction > 0 ? s.ind : s.ri);
    scr.out += with(s.csr, 0, scr.rows - 1);
    forget_position();
    if (direction > 0) {
        std::memmove(&scr.shown[SCROLL_TOP], &scr.shown[SCROLL_TOP + 1],
                     sizeof scr.shown[0] * (bottom - SCROLL_TOP));
        std::memmove(&scr.known[SCROLL_TOP], &scr.known[SCROLL_TOP + 1],
                     sizeof scr.known[0] * (bottom - SCROLL_TOP));
    } else {
        std::memmove(&scr.shown[SCROLL_TOP + 1], &scr.shown[SCROLL_TOP],
                     sizeof scr.shown[0] * (bottom - SCROLL_TOP));
        std::memmove(&scr.known[SCROLL_TOP + 1], &scr.known[SCROLL_TOP],
                     sizeof scr.known[0] * (bottom - SCROLL_TOP));
    }
    for (int x = 0; x < scr.drawn_cols; ++x) {
        scr.shown[fresh][x] = Cell{' ', static_cast<uint8_t>(blank)};
        scr.known[fresh][x] = erase_in_colour;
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
    if (visible == scr.visible) return;
    scr.visible = visible;
    const Sequences& s = scr.seq;
    if (visible == 0)
        emit(s.civis);
    else if (visible == 2 && s.cvvis)
        emit(s.cvvis);
    else
        emit(s.cnorm);
}

// Some terminals' DECRC also brings back the cursor's visibility and shape
// as DECSC found them: after a change of either, the saved place is not used.
void show_cursor_style(int style) {
    if (style == scr.shown_style) return;
    scr.shown_style = style;
    scr.saved_x = -1;
    if (style == STYLE_HIDDEN) {
        set_visibility(0);
    } else if (scr.seq.set_style) {
        set_visibility(1);
        scr.out += with(scr.seq.set_style, style);
    } else {
        set_visibility(style == STYLE_BLOCK ? 2 : 1);  // very visible, where the terminal has one
    }
}

// ---- the screen ---------------------------------------------------------------------

void read_size() {
    winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        scr.rows = size.ws_row;
        scr.cols = size.ws_col;
    } else {
        scr.rows = tigetnum("lines") > 0 ? tigetnum("lines") : SCREEN_ROWS;
        scr.cols = tigetnum("cols") > 0 ? tigetnum("cols") : SCREEN_COLS;
    }
    scr.notice_shown = false;
}

// Blank, in the terminal's own colours, with nothing of ours known on it.
void clear_terminal() {
    scr.pen = -1;
    emit(scr.seq.sgr0);
    if (scr.seq.clear)
        put_cap(scr.seq.clear, scr.out, scr.rows);
    else
        scr.out += with(scr.seq.cup, 0, 0);
    scr.at_x = scr.at_y = 0;
    std::memset(scr.known, 0, sizeof scr.known);
    scr.saved_x = -1;
}

// The part of the screen that the terminal has room for.
void fit_drawn_size(const Console& screen) {
    int cols = screen.cols < scr.cols ? screen.cols : scr.cols;
    int rows = screen.rows < scr.rows ? screen.rows : scr.rows;
    if (cols != scr.drawn_cols || rows != scr.drawn_rows) scr.shown_valid = false;
    scr.drawn_cols = cols;
    scr.drawn_rows = rows;
}

bool notice_under_row_1() { return scr.rows >= NOTICE_ROW + 2; }

void show_size_notice(const Console& screen) {
    clear_terminal();
    if (notice_under_row_1()) scr.out += with(scr.seq.cup, NOTICE_ROW, 0);
    char size[160];
    std::snprintf(size, sizeof size, SIZE_NOTICE, screen.min_cols, screen.min_rows, scr.cols, scr.rows);
    // Each on the next row, also where the one before wrapped in a narrow terminal.
    scr.out += size;
    if (!screen.follows_host) scr.out += std::string("\r\n") + FIT_NOTICE;
    scr.out += std::string("\r\n") + KEYS_NOTICE;
    forget_position();
    scr.shown_style = STYLE_HIDDEN;
    set_visibility(0);
    flush_output();
    scr.notice_shown = true;
}

// The terminal's last cell: where writing it would scroll the screen (auto
// margins without the VT100's delayed wrap), margins go off for that cell.
bool write_last_cell(int x, int y, Cell cell) {
    const Sequences& s = scr.seq;
    if (y != scr.rows - 1 || x != scr.cols - 1 || !s.am || s.xenl) return false;
    if (s.rmam && s.smam) {
        emit(s.rmam);
        put_glyph(x, y, cell);
        emit(s.smam);
    } else {
        scr.shown[y][x] = cell;  // cannot be drawn; never tried again
        scr.known[y][x] = true;
    }
    forget_position();
    return true;
}

// Draws the cell where it belongs.
void draw_cell(const Console& screen, int x, int y) {
    Cell cell = screen.cells[y][x];
    if (scr.at_x != x || scr.at_y != y) move_to(screen, x, y, cell.attr);
    if (write_last_cell(x, y, cell)) return;
    put_glyph(x, y, cell);
}

// ---- erases -----------------------------------------------------------------------

bool is_blank(Cell cell) { return charset.glyph[cell.ch] == U' ' && charset.width[cell.ch] == CellWidth::One; }

// Whether an erase leaves cells that look as blanks in `attr` do. Erased
// cells take the pen's colours where terminfo says bce and the terminal's
// own colours elsewhere, and never bold or reverse. Columns past the
// screen's (a terminal wider than it) show the terminal's own colours and
// must keep them.
bool erase_looks_like(int attr, bool past_the_screen) {
    Look look = look_of(attr);
    if (look.bold || look.reverse) return false;
    if (look.fg < 0 && look.bg < 0) return true;
    return scr.seq.bce && !past_the_screen;
}

// What a row's drawing changes, to go back to when another way costs less.
struct RowMark {
    size_t out;
    int at_x, at_y, pen;
    Cell shown[MAX_SCREEN_COLS];
    bool known[MAX_SCREEN_COLS];
};

void mark_row(RowMark& mark, int y) {
    mark.out = scr.out.size();
    mark.at_x = scr.at_x;
    mark.at_y = scr.at_y;
    mark.pen = scr.pen;
    std::memcpy(mark.shown, scr.shown[y], sizeof mark.shown);
    std::memcpy(mark.known, scr.known[y], sizeof mark.known);
}

void back_to(const RowMark& mark, int y) {
    scr.out.resize(mark.out);
    scr.at_x = mark.at_x;
    scr.at_y = mark.at_y;
    scr.pen = mark.pen;
    std::memcpy(scr.shown[y], mark.shown, sizeof mark.shown);
    std::memcpy(scr.known[y], mark.known, sizeof mark.known);
}

// Where an erase in `attr` that is to begin at x on row y may begin: where
// the cursor already stands, when the cells between show blanks in `attr`.
int erase_start(const Console& screen, int x, int y, int attr) {
    const Cell* want = screen.cells[y];
    if (scr.at_y != y || scr.at_x < 0 || scr.at_x >= x) return x;
    for (int i = scr.at_x; i < x; ++i)
        if (!is_blank(want[i]) || want[i].attr != attr || changed(screen, y, i)) return x;
    return scr.at_x;
}

// The terminal's erase of the cells from `from` to `to` - 1 of a row in
// `attr`: to the row's end where that is where it goes and the columns past
// the screen may take the colour, else of a count of cells; empty when the
// terminal has neither that leaves the right look. `*covered` is the column
// after the last cell it erases.
std::string erase_sequence(int from, int to, bool to_the_end, int attr, int* covered) {
    const Sequences& s = scr.seq;
    if (to_the_end && s.el && erase_looks_like(attr, scr.drawn_cols < scr.cols)) {
        *covered = scr.drawn_cols;
        return padded(s.el);
    }
    if (s.ech && erase_looks_like(attr, false)) {
        *covered = to;
        return with(s.ech, to - from);
    }
    return {};
}

// Erases from `from` on row y; the cursor stays there. Cells that are to be
// blanks in `attr` then show what they should, the others a blank to draw over.
void erase_cells(const Console& screen, int from, int y, int attr, const std::string& erase, int covered) {
    const Cell* want = screen.cells[y];
    move_to(screen, from, y, attr);
    set_pen(attr);
    scr.out += erase;
    for (int i = from; i < covered; ++i) {
        bool same = is_blank(want[i]) && want[i].attr == attr;
        scr.shown[y][i] = same ? want[i] : Cell{' ', static_cast<uint8_t>(attr)};
        scr.known[y][i] = true;
    }
}

// A run of blanks in one colour that starts with a changed cell at x: erased
// when the erase, with the move to it and on to the row's next change, costs
// less than writing its changed cells. Returns the column after what was
// erased, or x when the cells are to be written.
int erase_run(const Console& screen, int x, int y) {
    const Cell* want = screen.cells[y];
    int attr = want[x].attr;
    int end = x + 1;
    while (end < scr.drawn_cols && is_blank(want[end]) && want[end].attr == attr) ++end;
    int last = end - 1;
    while (!changed(screen, y, last)) --last;
    int next = end;
    while (next < scr.drawn_cols && !changed(screen, y, next)) ++next;
    int from = erase_start(screen, x, y, attr);
    int covered = 0;
    std::string erase = erase_sequence(from, last + 1, end == scr.drawn_cols, attr, &covered);
    if (erase.empty()) return x;

    static RowMark mark;
    mark_row(mark, y);
    for (int i = x; i <= last; ++i)
        if (changed(screen, y, i)) draw_cell(screen, i, y);
    if (next < scr.drawn_cols) move_to(screen, next, y, want[next].attr);
    size_t written = scr.out.size() - mark.out;
    back_to(mark, y);

    erase_cells(screen, from, y, attr, erase, covered);
    if (next < scr.drawn_cols) move_to(screen, next, y, want[next].attr);
    if (scr.out.size() - mark.out < written) return covered;
    back_to(mark, y);
    return x;
}

// The changed cells of row y from column x on, run by run.
void draw_runs(const Console& screen, int x, int y) {
    for (; x < scr.drawn_cols; ++x) {
        if (!changed(screen, y, x)) continue;
        if (is_blank(screen.cells[y][x])) {
            int after = erase_run(screen, x, y);
            if (after > x) {
                x = after - 1;
                continue;
            }
        }
        draw_cell(screen, x, y);
    }
}

// A row drawn run by run, or, where that costs less, erased from its first
// change to its end in the colour its end has and drawn over: a row whose
// text changed throughout then skips its gaps instead of erasing each.
void draw_row(const Console& screen, int y) {
    int first = 0;
    while (first < scr.drawn_cols && !changed(screen, y, first)) ++first;
    if (first == scr.drawn_cols) return;
    // Erasing first helps only where blanks in the end's colour are to come.
    Cell end = screen.cells[y][scr.drawn_cols - 1];
    bool blanks_to_come = false;
    for (int x = first; is_blank(end) && x < scr.drawn_cols && !blanks_to_come; ++x) {
        Cell cell = screen.cells[y][x];
        blanks_to_come = changed(screen, y, x) && is_blank(cell) && cell.attr == end.attr;
    }
    int from = erase_start(screen, first, y, end.attr);
    int covered = 0;
    std::string erase;
    if (blanks_to_come) erase = erase_sequence(from, scr.drawn_cols, true, end.attr, &covered);
    static RowMark before;
    mark_row(before, y);
    draw_runs(screen, first, y);
    if (erase.empty()) return;
    size_t by_runs = scr.out.size() - before.out;
    back_to(before, y);
    erase_cells(screen, from, y, end.attr, erase, covered);
    draw_runs(screen, from, y);
    if (scr.out.size() - before.out < by_runs) return;
    back_to(before, y);
    draw_runs(screen, first, y);
}

void draw_changes(const Console& screen) {
    for (int y = 0; y < scr.drawn_rows; ++y) draw_row(screen, y);
}

// The notice, and row 1 above it as far as the terminal is wide, with the
// cursor where it stands on that row (at a question's answer), else hidden.
void render_notice(const Console& screen) {
    if (!scr.notice_shown) show_size_notice(screen);
    scr.shown_valid = false;
    if (!notice_under_row_1()) return;
    int width = scr.cols < screen.cols ? scr.cols : screen.cols;
    for (int x = 0; x < width; ++x) {
        if (!changed(screen, 0, x)) continue;
        if (scr.at_x != x || scr.at_y != 0) move_to(screen, x, 0, screen.cells[0][x].attr);
        put_glyph(x, 0, screen.cells[0][x]);
    }
    int style = style_of_shape(screen.cursor_shape);
    if (screen.cursor_y != 0 || screen.cursor_x >= width) style = STYLE_HIDDEN;
    if (style != STYLE_HIDDEN) move_to(screen, screen.cursor_x, 0, -1);
    show_cursor_style(style);
    flush_output();
}

void render(const Console& screen) {
    if (screen.small_screen) {
        render_notice(screen);
        return;
    }
    scr.notice_shown = false;
    fit_drawn_size(screen);
    int style = style_of_shape(screen.cursor_shape);
    // A cursor that the terminal has no room for is not shown.
    if (screen.cursor_x >= scr.drawn_cols || screen.cursor_y >= scr.drawn_rows) style = STYLE_HIDDEN;
    forget_redefined_cells();
    if (!scr.shown_valid) {
        clear_terminal();
    } else {
        scroll_if_moved(screen);
        if (style != STYLE_HIDDEN) save_if_coming_back(screen, screen.cursor_x, screen.cursor_y);
    }
    draw_changes(screen);
    scr.shown_valid = true;
    if (style != STYLE_HIDDEN) move_to(screen, screen.cursor_x, screen.cursor_y, -1);
    show_cursor_style(style);
    flush_output();
}

}  // namespace

TerminalFault screen_setup(bool utf8) {
    // terminfo would take an empty TERM for its "unknown" entry, which
    // cannot place the cursor; the cause is the missing name.
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == 0) return TerminalFault::UnknownType;
    int found = 0;
    if (setupterm(term, STDOUT_FILENO, &found) != OK) {
        screen_release();
        // 1: a hardcopy terminal; 0 and -1: no entry, or no database.
        return found == 1 ? TerminalFault::CannotMoveCursor : TerminalFault::UnknownType;
    }
    if (capability("cup") == nullptr) {
        screen_release();
        return TerminalFault::CannotMoveCursor;
    }
    read_sequences();
    scr.utf8 = utf8;
    scr.mouse = false;
    int colours = tigetnum("colors");
    scr.colors = colours >= 8 && scr.seq.setaf && scr.seq.setab;
    scr.bright = scr.colors && colours >= 16;
    scr.ansi_colors = scr.colors && plain_ansi(scr.seq.setaf, 30, scr.bright ? 16 : 8) &&
                      plain_ansi(scr.seq.setab, 40, scr.bright ? 16 : 8);
    scr.dec_save = scr.seq.sc && scr.seq.rc && std::strcmp(scr.seq.sc, "\x1b" "7") == 0 &&
                   std::strcmp(scr.seq.rc, "\x1b" "8") == 0;
    scr.out.clear();
    return TerminalFault::None;
}

void screen_release() {
    if (cur_term) del_curterm(cur_term);
}

const char* screen_key_sequence(const char* name) { return capability(name); }

void screen_read_size(int* cols, int* rows) {
    read_size();
    scr.shown_valid = false;
    *cols = scr.cols;
    *rows = scr.rows;
}

void screen_enter() {
    termios line;
    scr.lf_returns = tcgetattr(STDOUT_FILENO, &line) == 0 && (line.c_oflag & OPOST) && (line.c_oflag & ONLCR);
    emit(scr.seq.smcup);
    emit(scr.seq.paste_on);  // a paste comes marked as one, not as typed keys
    if (scr.mouse) scr.out += MOUSE_ON;
    scr.out += with(scr.seq.csr, 0, scr.rows - 1);
    scr.shown_valid = false;
    scr.shown_style = 0;
    scr.visible = -1;
    scr.pen = -1;
    scr.saved_x = -1;
    forget_position();
    flush_output();
}

std::string screen_leave_sequence() { return leave_sequence(); }

void screen_use_mouse() {
    scr.mouse = true;
    scr.out += MOUSE_ON;
    flush_output();
}

void screen_leave() {
    scr.out += leave_sequence();
    flush_output();
}

void screen_render(const Console& screen) { render(screen); }

bool screen_cursor_hidden(const Console& screen) {
    return style_of_shape(screen.cursor_shape) == STYLE_HIDDEN;
}
