// The editor test harness: runs the editor over the console's key queue.
#include "editor_state.h"
#include "editor_harness.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>

#include "console/key_decoder.h"
#include "console/utf8.h"
#include "editor_main.h"
#include "window.h"
#include "test_hooks.h"

Keys text_keys(const std::string& text) { return Keys(text.begin(), text.end()); }
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

namespace {
// Kept at namespace scope because the argv pointers given to qme_run point into these strings;
// they stay valid after the run returns, until the next run replaces them.
std::vector<std::string> saved_args;
}

int run_editor(const std::vector<std::string>& args, const Keys& keys) {
    return run_editor_sized(SCREEN_COLS, SCREEN_ROWS, args, keys);
}

namespace {
// Stays empty until the constructor of run_state_home fills it in. It is defined ahead of that
// object, so it is constructed before it is assigned.
std::string run_state_path;

}  // namespace

// Deletes the journals earlier runs left, so one run cannot affect the next. It acts only while
// XDG_STATE_HOME still names this run's own folder; a test that points the variable elsewhere
// keeps its files.
void forget_journals() {
    const char* state = getenv("XDG_STATE_HOME");
    if (!state || run_state_path != state) return;
    std::string folder = run_state_path + "/qme";
    for (const std::string& name : folder_entries(folder)) {
        // The length test wants at least nine characters: "a.journal" and "abcd.base" qualify,
        // while a bare ".journal" or "abc.base" stays.
        bool journal = name.size() > 8 && (name.ends_with(".journal") || name.ends_with(".base"));
        if (journal) unlink((folder + "/" + name).c_str());
    }
}

// The queue is reset and the screen size set before the keys go in, so the editor starts with just
// this run's input. Afterwards the global editor and console keep their final state, which the
// query functions below read and more_keys continues from.
int run_editor_sized(int cols, int rows, const std::vector<std::string>& args, const Keys& keys) {
    forget_journals();
    console_reset_queue();
    console_host_resized(cols, rows);
    push_keys(keys.data(), static_cast<int>(keys.size()));
    saved_args = args;
    saved_args.insert(saved_args.begin(), "qme");
    std::vector<char*> argv;
    // Pointers are taken only once the program name is inserted, since inserting moves the strings
    // and would leave earlier pointers dangling.
    for (auto& a : saved_args) argv.push_back(a.data());
    // The closing null follows the argv convention and is not counted in the argument count.
    argv.push_back(nullptr);
    return qme_run(static_cast<int>(saved_args.size()), argv.data());
}

// Continues the editor left in memory by the last run, without resetting or reopening anything. It
// stops as soon as an exit is requested, even if keys are left, or when the input runs out.
void more_keys(const Keys& keys) {
    push_keys(keys.data(), static_cast<int>(keys.size()));
    extern void dispatch_key(uint8_t);
    while (!editor.exit_requested && !input_ended()) dispatch_key(read_key());
}

// A snapshot by value, so states taken before and after an edit can be compared. Block ends are
// stored as line numbers rather than pointers, with 0 for an end that matches no line.
TextState text_state() {
    return {all_lines(), cursor_line_number(), text_col(), block_flags(), number_of(editor.block_begin),
            number_of(editor.block_end), editor.block_marked, editor.changed};
}

std::string shown(const TextState& s) {
    std::string out;
    for (const std::string& line : s.lines) out += line + "|";
    return out + " cursor " + std::to_string(s.line) + ":" + std::to_string(s.col) + " flags " + s.flags +
           " block " + std::to_string(s.begin) + "-" + std::to_string(s.end) + " marked " +
           std::to_string(s.marked) + " changed " + std::to_string(s.changed);
}

// Unlike more_keys, this hands control to the editor's own key loop and passes on its result.
int keys_to_end(const Keys& keys) {
    push_keys(keys.data(), static_cast<int>(keys.size()));
    return run_key_loop();
}

void resize_host(int cols, int rows) {
    console_host_resized(cols, rows);
    follow_host_size();
}

// Makes writes fail part way, as on a full disk, while the keys are handled. The limit covers the
// whole process, so it is put back before returning.
void more_keys_with_size_limit(const Keys& keys, long bytes) {
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit limit = saved;
    // Only the soft limit is lowered; the hard limit stays, which lets the old value be restored
    // without privileges.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default SIGXFSZ ends the process. Ignored, a write beyond the limit fails with an error
    // the editor can handle.
    void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
    more_keys(keys);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);
}

// Rows and columns count from 1, the cell array from 0. Reading stops at the right edge, so the
// result can be short: on 80 columns, col 78 with length 10 gives 3 characters. The row is not
// checked.
std::string screen_text(int row, int col, int length) {
    std::string s;
    for (int i = 0; i < length && col - 1 + i < console.cols; ++i)
        s += static_cast<char>(console.cells[row - 1][col - 1 + i].ch);
    return s;
}
std::string row_at_end(int row) {
    std::string s;
    for (int i = 0; i < console.cols; ++i) s += static_cast<char>(console.cells_at_end[row - 1][i].ch);
    return s;
}
std::string screen_row(int row) { return screen_text(row, 1, console.cols); }
// Takes the column first, unlike screen_text, which takes the row first.
uint8_t attr_at(int col, int row) { return console.cells[row - 1][col - 1].attr; }
int cursor_col_on_screen() { return console.cursor_x + 1; }
int cursor_row_on_screen() { return console.cursor_y + 1; }

namespace {

// A line's text as "~" for tab fill, without trailing blanks.
std::string shown_text(const uint8_t* text) {
    // Line text is a fixed array padded to LINE_WIDTH, so its visible length is found by scanning
    // back from the end. Trailing tab fill goes too, so a line ending in a tab looks the same as
    // one without it.
    int n = LINE_WIDTH;
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == TAB_FILL)) --n;
    std::string s;
    for (int i = 0; i < n; ++i) s += text[i] == TAB_FILL ? '~' : static_cast<char>(text[i]);
    return s;
}

}  // namespace

std::string line_text(const TextLine* line) { return shown_text(line->text); }

// The do loop relies on the list holding at least one line. One scratch buffer serves every line,
// as shown_text copies the text before the next spot_text call can overwrite it.
std::vector<std::string> all_lines() {
    std::vector<std::string> out;
    uint8_t scratch[LINE_WIDTH];
    LineSpot spot = spot_of(editor.first_line);
    do out.push_back(shown_text(spot_text(spot, scratch)));
    while (spot_next(&spot));
    return out;
}

// The index counts from 0. An index the walk cannot reach in full gives null, which line_text must
// not be passed.
TextLine* line_at(long index) {
    long moved = 0;
    TextLine* line = step_lines(editor.first_line, index, &moved);
    return moved == index ? line : nullptr;
}

// Walks lines rather than nodes, so a packed run counts once for each line it holds.
long packed_line_count() {
    long n = 0;
    for (LineSpot spot = spot_of(editor.first_line);; ) {
        n += is_packed_run(spot.node);
        if (!spot_next(&spot)) return n;
    }
}

void place(long line, int row, int col) {
    editor.cursor_row = row;
    editor.top_line_index = line - (row - 1);
    editor.top_line = line_at(editor.top_line_index);
    editor.current_line = line_at(line - 1);
    editor.scroll_col = 0;
    editor.cursor_col = col;
}

// Both parts add up to a column counted from 1: cursor column 1 with a scroll of 40 is text column
// 41.
int text_col() { return editor.cursor_col + editor.scroll_col; }

std::string block_flags() {
    std::string out;
    LineSpot spot = spot_of(editor.first_line);
    do out += spot_in_block(spot) ? '1' : '0';
    while (spot_next(&spot));
    return out;
}

// Counts from 1, which leaves 0 free to mean that the line is not in the list.
long number_of(const TextLine* line) {
    long n = 1;
    for (LineSpot spot = spot_of(editor.first_line);; ++n) {
        if (spot_is(spot, line)) return n;
        if (!spot_next(&spot)) return 0;
    }
}

// Line ends go only between lines: 3 with prefix "a" gives "a1", "a2" and "a3" with no line end
// after the last. Zero gives an empty string.
std::string numbered(long n, const std::string& prefix) {
    std::string out;
    for (long i = 1; i <= n; ++i) out += prefix + std::to_string(i) + (i < n ? "\r\n" : "");
    return out;
}

Keys go(long line) { return key::F4 + text_keys(std::to_string(line)) + key::Enter; }

// Joins without a final line end; a last empty element is how to get one, as {"a", ""} yields "a"
// plus CR LF.
std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    return out;
}

void open_text(const TempDir& dir, const std::string& bytes, const Keys& keys) {
    write_file(dir.file("t.txt"), bytes);
    run_editor({dir.file("t.txt")}, keys);
}

// The process id keeps parallel test runs apart and the counter keeps folders within one run
// apart.
TempDir::TempDir() {
    // Lower case only: the editor shows and matches names in lower case.
    static unsigned counter = 0;
    for (;;) {
        char name[64];
        std::snprintf(name, sizeof name, "/tmp/qme-test-%d-%u-%x", getpid(), counter++,
                      static_cast<unsigned>(std::rand()));
        // mkdir checks and claims the name in one step, so a name already taken just leads to
        // another try with the next counter.
        if (mkdir(name, 0755) == 0) {
            path = name;
            return;
        }
    }
}
TempDir::~TempDir() {
    // Tests may leave folders read-only, and rm cannot remove entries from a folder it may not
    // write, so write permission is restored first.
    std::string cmd = "chmod -R u+w '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) std::perror("rm");
}
std::string TempDir::file(const std::string& name) const { return path + "/" + name; }

namespace {
// Copies that saves and ending editors keep where a file's folder takes none
// go to a state folder of the run's own, never the user's; anyone may write
// it, as some tests run as another user.
struct RunStateHome {
    TempDir dir;
    // Runs before main, as the object is global, so the editor sees the new state folder from the
    // first run. The folder is removed when the object is destroyed at exit.
    RunStateHome() {
        // A separate chmod is needed because the umask trims the mode given to mkdir. The sticky
        // bit lets other users add files but not delete each other's.
        chmod(dir.path.c_str(), 01777);
        setenv("XDG_STATE_HOME", dir.path.c_str(), 1);
        run_state_path = dir.path;
    }
} run_state_home;
}  // namespace

// Binary mode keeps CR LF and other bytes exactly as given. The stream closes on return, so the
// file is complete before the editor opens it.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}
// A file that cannot be opened reads as an empty string, just like an empty file; file_exists
// tells the two apart.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
bool file_exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Sorted because readdir promises no order. A folder that cannot be opened gives an empty list,
// which forget_journals relies on when no state folder exists yet.
std::vector<std::string> folder_entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Returns every broken rule as text, or an empty string if all hold. Only an empty list ends the
// check early, since the rest walks from the first line.
std::string check_invariants() {
    std::ostringstream err;
    if (!editor.first_line) return "empty list";
    if (editor.first_line->prev) err << "first_line has a prev; ";
    // Every line the state names is a record; only walks see packed lines.
    const TextLine* named[] = {editor.first_line, editor.top_line, editor.current_line, editor.block_begin,
                               editor.block_end};
    for (const TextLine* line : named)
        if (is_packed_run(line)) err << "the state names a packed run; ";
    // An index of -1 means the walk has not met that line, which is reported after the loop.
    long index = 0, top_index = -1, current_index = -1;
    bool in_marked = false, seen_begin = false, seen_end = false;
    uint8_t scratch[LINE_WIDTH];
    for (LineSpot spot = spot_of(editor.first_line);; ++index) {
        const LineNode* node = spot.node;
        if (node->next && node->next->prev != node) err << "broken link after line " << index << "; ";
        const TextLine* record = spot_as_record(spot);
        if (record && record->terminator != 0) err << "terminator on line " << index << "; ";
        if (spot_is(spot, editor.top_line)) top_index = index;
        if (spot_is(spot, editor.current_line)) current_index = index;
        int end = 0;
        const uint8_t* text = spot_text(spot, scratch, &end);
        // The line's own columns hold all its text; the record's are blanks.
        if (end < text_length(text) || end > LINE_WIDTH) err << "own end " << end << " on line " << index << "; ";
        for (int i = 0; i < LINE_WIDTH; ++i) {
            if (text[i] == 0) err << "0 byte on line " << index << "; ";
            if (i >= end && text[i] != ' ') err << "byte past the own end on line " << index << "; ";
            // Finds the last cell of a tab run, which must sit just before a tab stop: with a
            // TAB_WIDTH of 8, at index 7, 15 and so on.
            bool run_ends = text[i] == TAB_FILL && (i + 1 == LINE_WIDTH || text[i + 1] != TAB_FILL);
            if (run_ends && i % TAB_WIDTH != TAB_WIDTH - 1)
                err << "tab run not on a stop, line " << index << " col " << i + 1 << "; ";
        }
        if (editor.block_marked) {
            if (spot_is(spot, editor.block_begin)) in_marked = true, seen_begin = true;
            if (in_marked != (spot_in_block(spot) != 0))
                err << "block flag " << spot_in_block(spot) << " on line " << index << "; ";
            if (spot_is(spot, editor.block_end)) {
                if (!seen_begin) err << "block end before begin; ";
                in_marked = false;
                seen_end = true;
            }
        }
        if (!spot_next(&spot)) break;
    }
    if (editor.block_marked && (!seen_begin || !seen_end)) err << "block end not in the list; ";
    if (!editor.block_marked) {
        // Block ends may outlive the mark, but each must be null or still match a node in the
        // list.
        bool begin_ok = !editor.block_begin, end_ok = !editor.block_end;
        for (const LineNode* l = editor.first_line; l; l = l->next) {
            begin_ok = begin_ok || l == editor.block_begin;
            end_ok = end_ok || l == editor.block_end;
        }
        if (!begin_ok || !end_ok) err << "a remembered block end names no line; ";
    }
    // The loop leaves index at the last line, counted from 0, hence the 1 added for the line
    // count.
    if (index + 1 != live_line_count()) err << "live_line_count " << live_line_count() << " for " << index + 1 << " lines; ";
    if (top_index < 0) err << "top_line not in the list; ";
    if (current_index < 0) err << "current_line not in the list; ";
    if (top_index >= 0 && top_index != editor.top_line_index)
        err << "top_line_index " << editor.top_line_index << " but top_line is " << top_index << "; ";
    if (current_index - top_index != editor.cursor_row - 2)
        err << "current_line is not cursor_row - 2 after top_line; ";
    if (editor.cursor_row < 2 || editor.cursor_row > text_bottom()) err << "cursor_row " << editor.cursor_row << "; ";
    if (editor.cursor_col < 1 || editor.cursor_col > editor.text_cols) err << "cursor_col " << editor.cursor_col << "; ";
    int text_col = editor.cursor_col + editor.scroll_col;
    if (text_col < 1 || text_col > 160) err << "text column " << text_col << "; ";
    // As far as shows column 160 in whole shifts: 80 on the PC's screen.
    int widest_scroll = (LINE_WIDTH - editor.text_cols + SHIFT_COLS - 1) / SHIFT_COLS * SHIFT_COLS;
    if (editor.scroll_col % SHIFT_COLS != 0 || editor.scroll_col < 0 || editor.scroll_col > widest_scroll)
        err << "scroll_col " << editor.scroll_col << "; ";
    if (editor.fit_window && (console.cols != editor.text_cols || console.rows != editor.text_rows + 2))
        err << "a screen of " << console.cols << " x " << console.rows << " for a window of "
            << editor.text_cols << " x " << editor.text_rows << "; ";
    return err.str();
}

Keys repeat_keys(const Keys& keys, int n) {
    Keys out;
    for (int i = 0; i < n; ++i) out = out + keys;
    return out;
}

Keys decoded_keys(const std::string& bytes) {
    KeyDecoder decoder;
    key_decoder_reset(decoder);
    std::deque<uint8_t> out;
    key_decoder_feed(decoder, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), out);
    // The flush after the last byte gives out whatever the decoder still holds back from an
    // unfinished sequence.
    key_decoder_flush(decoder, out);
    return Keys(out.begin(), out.end());
}

// Works out each text cell from the editor's state and compares it with the console, so a missed
// redraw shows up. An empty result means they agree.
std::string check_window() {
    std::ostringstream err;
    LineSpot spot = spot_of(editor.top_line);
    bool more = true;
    uint8_t scratch[LINE_WIDTH];
    for (int row = 2; row <= text_bottom(); ++row) {
        const uint8_t* text = more ? spot_text(spot, scratch) : nullptr;
        // Block lines are expected highlighted across the full window width, including the blanks
        // after their text. Rows below the last line must be blank in the normal colour.
        uint8_t attr = more && spot_in_block(spot) ? 0x20 : 0x03;
        for (int col = 1; col <= editor.text_cols; ++col) {
            int index = editor.scroll_col + col - 1;
            uint8_t ch = text && index < LINE_WIDTH ? text[index] : ' ';
            const Cell& cell = console.cells[row - 1][col - 1];
            if (cell.ch != ch || cell.attr != attr) {
                err << "row " << row << " col " << col << " shows " << int(cell.ch) << "/" << int(cell.attr)
                    << ", the text is " << int(ch) << "/" << int(attr) << "; ";
                // One difference per row is enough; the rest of the row would mostly repeat it.
                break;
            }
        }
        if (more) more = spot_next(&spot);
    }
    char position[32];
    std::snprintf(position, sizeof position, "%3d:%-4ld", editor.cursor_col + editor.scroll_col,
                  cursor_line_number());
    std::string shown = screen_text(1, 12, static_cast<int>(std::strlen(position)));
    // While row 1 shows a notice instead of the status line, there is no position field.
    bool status_shown = screen_text(1, 2, 10) == "QM Editor ";
    if (status_shown && shown != position) err << "position field '" << shown << "' for '" << position << "'; ";
    if (cursor_col_on_screen() != editor.cursor_col || cursor_row_on_screen() != editor.cursor_row)
        err << "console cursor at " << cursor_col_on_screen() << "," << cursor_row_on_screen()
            << " for " << editor.cursor_col << "," << editor.cursor_row << "; ";
    return err.str();
}

std::string utf8_char(char32_t c) {
    // The buffer gets no terminator; the length returned by utf8_encode bounds the string.
    uint8_t bytes[UTF8_MAX];
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(utf8_encode(c, bytes)));
}

// A null option adds nothing, so the result holds from none to two options, line ends before the
// codec.
std::vector<std::string> format_options(TextFormat format) {
    std::vector<std::string> options;
    if (const char* option = line_ends_of(format).option) options.push_back(option);
    if (const char* option = codec_of(format).option) options.push_back(option);
    return options;
}

std::vector<std::vector<std::string>> every_format_options() {
    std::vector<std::vector<std::string>> all;
    for (size_t i = 0; i < FORMAT_COUNT; ++i) all.push_back(format_options(format_at(i)));
    return all;
}
