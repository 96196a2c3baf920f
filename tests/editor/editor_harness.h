// Test harness for the editor in-process: PC key codes into the console's
// queue, the editor run until the queue is empty, and readers for the
// emulated screen. Also temporary folders and file helpers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/key_codes.h"
#include "line_store.h"
#include "text_format.h"

// Key sequences: ordinary keys are their code, extended keys 0 + scan code.
using Keys = std::vector<uint8_t>;
Keys text_keys(const std::string& text);
inline Keys ext(uint8_t scan) { return {KEY_EXTENDED, scan}; }
Keys operator+(Keys a, const Keys& b);
// The keys by their names in console/key_codes.h.
namespace key {
inline const Keys F1 = ext(SCAN_F1), F2 = ext(SCAN_F2), F3 = ext(SCAN_F3), F4 = ext(SCAN_F4),
                  F5 = ext(SCAN_F5), F6 = ext(SCAN_F6), F7 = ext(SCAN_F7), F8 = ext(SCAN_F8),
                  F9 = ext(SCAN_F9), F10 = ext(SCAN_F10), Home = ext(SCAN_HOME), Up = ext(SCAN_UP),
                  PgUp = ext(SCAN_PGUP), Left = ext(SCAN_LEFT), Right = ext(SCAN_RIGHT),
                  End = ext(SCAN_END), Down = ext(SCAN_DOWN), PgDn = ext(SCAN_PGDN), Ins = ext(SCAN_INS),
                  Del = ext(SCAN_DEL), CtrlPgDn = ext(SCAN_CTRL_PGDN), CtrlPgUp = ext(SCAN_CTRL_PGUP),
                  CtrlHome = ext(SCAN_CTRL_HOME), CtrlEnd = ext(SCAN_CTRL_END),
                  CtrlLeft = ext(SCAN_CTRL_LEFT), CtrlRight = ext(SCAN_CTRL_RIGHT),
                  AltF = ext(SCAN_ALT_F), AltN = ext(SCAN_ALT_N), AltR = ext(SCAN_ALT_R),
                  AltS = ext(SCAN_ALT_S), AltW = ext(SCAN_ALT_W), AltX = ext(SCAN_ALT_X),
                  AltU = ext(SCAN_ALT_U), AltY = ext(SCAN_ALT_Y),
                  Esc = {KEY_ESC}, Enter = {KEY_ENTER}, Tab = {KEY_TAB}, Backspace = {KEY_BACKSPACE};
inline Keys ctrl(char letter) { return {ctrl_key(letter)}; }
// The mouse: a click on the cell at col, row (1-based), and the wheel.
inline Keys click(int col, int row) {
    return {KEY_EXTENDED, SCAN_MOUSE_CLICK, static_cast<uint8_t>(col - 1), static_cast<uint8_t>(row - 1)};
}
inline const Keys WheelUp = ext(SCAN_WHEEL_UP), WheelDown = ext(SCAN_WHEEL_DOWN);
}  // namespace key

// Starts the editor on a fresh console with the given arguments (argv[0] is
// added) and keys; returns its exit code. The state stays for inspection, and
// `more_keys` goes on from where the run stopped.
int run_editor(const std::vector<std::string>& args, const Keys& keys);
// A run ends when its keys do, which to the journal looks like an editor
// killed: run_editor and start_qme_in start as after a clean end, the
// journals of earlier runs in the run's own state folder gone. Tests of the
// journal give the editor a state folder of their own.
void forget_journals();
void more_keys(const Keys& keys);
// more_keys through the key loop's own end, as qme runs it: a changed text is
// kept when the input was closed (an ending signal). The exit code.
int keys_to_end(const Keys& keys);
// run_editor on a host (the terminal) of cols x rows, the size that --fit takes.
int run_editor_sized(int cols, int rows, const std::vector<std::string>& args, const Keys& keys);
// The host takes a new size, and the editor lays the screen out as it does between two keys.
void resize_host(int cols, int rows);
// more_keys while no file may grow past `bytes` (a full disk): a write past
// it fails instead of raising its signal.
void more_keys_with_size_limit(const Keys& keys, long bytes);

// The screen: rows and columns 1-based as the editor counts them.
std::string screen_row(int row);
std::string screen_text(int row, int col, int length);
uint8_t attr_at(int col, int row);
// Row text as it stood when the keys ran out inside a wait (a message or prompt).
std::string row_at_end(int row);
int cursor_col_on_screen();
int cursor_row_on_screen();

// The text of a line record without trailing blanks, tab fill shown as '~';
// all_lines gives every line so, packed ones too, without making records.
std::string line_text(const TextLine* line);
std::vector<std::string> all_lines();
// The record of line `index` (0-based), made now when the line was packed;
// null past the end.
TextLine* line_at(long index);
// How many lines are still packed.
long packed_line_count();

// Puts the cursor on line `line` (1-based) at screen row `row`, text column
// `col`, with the window scrolled fully left.
void place(long line, int row, int col = 1);
// The cursor's text column.
int text_col();
// The in_block flags of the text, one digit per line.
std::string block_flags();
// 1-based line number of a record, 0 for null.
long number_of(const TextLine* line);

// A temporary folder removed with the object.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(const std::string& name) const;
};
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);
// The names in a folder, hidden ones included, but for . and .., sorted.
std::vector<std::string> folder_entries(const std::string& folder);
// A screen attribute: background * 16 + foreground.
constexpr uint8_t attr(int fg, int bg) { return static_cast<uint8_t>(bg * 16 + fg); }
// Lines prefix1 to prefixN joined with CR LF.
std::string numbered(long n, const std::string& prefix = "");
// F4 with the line number and Enter.
Keys go(long line);
// Lines joined with CR LF, no line end after the last.
std::string crlf(const std::vector<std::string>& lines);
struct TempDir;
// Writes bytes to t.txt in dir and runs the editor on it with keys.
void open_text(const TempDir& dir, const std::string& bytes, const Keys& keys);

// Starts the real qme on `name` inside dir in an 80 x 25 pseudo-terminal and
// waits for its first screen. False (with the screen in the failure) otherwise.
struct PtyRun;
bool start_qme_in(PtyRun& run, const TempDir& dir, const std::string& name);

// What a change of the text leaves behind and an undo must give back: the
// lines, the cursor, the block and the change flag. `shown` writes it out.
struct TextState {
    std::vector<std::string> lines;
    long line;
    int col;
    std::string flags;
    long begin, end;
    int marked, changed;
    bool operator==(const TextState&) const = default;
};
TextState text_state();
std::string shown(const TextState& s);

// Checks every relation that must hold between commands: the list's links,
// the window (current_line after top_line, top_line_index), the cursor's
// limits, scroll_col, tab runs, each line's own end, and the block. Returns "" or what is wrong.
std::string check_invariants();

// The key sequence `keys` n times over.
Keys repeat_keys(const Keys& keys, int n);
// The PC codes that a terminal's bytes decode to, fed in one go and flushed
// as after the Esc delay: the keys the real qme gets for them.
Keys decoded_keys(const std::string& bytes);
// A character in UTF-8, as a terminal sends it and a Linux file holds it.
std::string utf8_char(char32_t c);
// The command-line options that pick the format, from the lists of line ends
// and codecs; and those of every format, DOS text first.
std::vector<std::string> format_options(TextFormat format);
std::vector<std::vector<std::string>> every_format_options();
// Checks that the screen shows the state: the window's rows hold the lines from
// top_line at scroll_col in their colours (blank cyan rows after the end), the
// position field reads the cursor (unless row 1 shows a notice instead of the
// status line), and the console cursor stands on it.
// Returns "" or what is wrong.
std::string check_window();
