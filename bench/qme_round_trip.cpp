// Loads each file named on standard input (one name a line) through the
// editor's own load, with the given options (--unix, --utf8), edits every
// line and takes the edit back by hand (in insert mode a letter typed at the
// line's start and behind its text, each taken out by Backspace, through
// the key loop), saves a copy of it and compares the bytes. A line of 159
// columns, where a letter cannot go, is left as it is. Prints one line per
// file:
//   same NAME       the saved bytes are the file's
//   trimmed NAME    they are the file's but for the blanks and tabs that
//                   ended lines, which a save of DOS text cuts
//   differs NAME    anything else
//   read-only NAME: what row 1 said after the load
//   unreadable NAME
// The files themselves are never written: each is copied into a temporary
// folder first. Run by bench/utf8_round_trip.py, or by hand:
//   find /usr/include -name '*.h' | build/qme_round_trip --unix --utf8
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "console/console.h"
#include "console/key_codes.h"
#include "editor_main.h"
#include "editor_state.h"
#include "keymap.h"
#include "line_store.h"
#include "load_save.h"
#include "window.h"

namespace {

bool read_all(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *bytes = s.str();
    return !in.bad();
}

bool write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// Row 1 as it stood at the first wait: the load's message, if it gave one.
std::string first_message() {
    if (!console.end_seen) return "";
    std::string row;
    for (int x = 0; x < SCREEN_COLS; ++x) row += static_cast<char>(console.cells_at_end[0][x].ch);
    size_t end = row.find_last_not_of(' ');
    return end == std::string::npos ? "" : row.substr(1, end);
}

// The bytes with every line's trailing blanks and tabs cut, as a save does.
std::string trimmed(const std::string& bytes) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = bytes.find('\n', start);
        std::string line = bytes.substr(start, end == std::string::npos ? std::string::npos : end - start);
        bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        size_t keep = line.find_last_not_of(" \t");
        line.resize(keep == std::string::npos ? 0 : keep + 1);
        out += line;
        if (cr) out += '\r';
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

// The keys run through the key loop's own dispatch, as a test's do.
void run_keys(const uint8_t* keys, int count) {
    push_keys(keys, count);
    while (!editor.exit_requested && !input_ended()) dispatch_key(read_key());
}

// The edit of each line and its taking back, from the first line down.
// False when the editor asked for a key, which no edit here should make it do.
bool edit_and_take_back() {
    static const uint8_t insert[] = {KEY_EXTENDED, SCAN_INS};
    static const uint8_t each_line[] = {'x', KEY_BACKSPACE, KEY_EXTENDED, SCAN_END, 'x', KEY_BACKSPACE,
                                        KEY_EXTENDED, SCAN_HOME};
    static const uint8_t down[] = {KEY_EXTENDED, SCAN_DOWN};
    run_keys(insert, 2);
    for (;;) {
        TextLine* line = editor.current_line;
        if (line->end < LINE_WIDTH - 1) run_keys(each_line, sizeof each_line);
        if (console.end_seen) return false;
        if (!line->next) return true;
        run_keys(down, 2);
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool unix_lines = false, utf8_text = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--unix") == 0) unix_lines = true;
        else if (std::strcmp(argv[i], "--utf8") == 0) utf8_text = true;
        else {
            std::fprintf(stderr, "usage: qme_round_trip [--unix] [--utf8] < names\n");
            return 2;
        }
    }
    char folder[] = "/tmp/qme-round-trip-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string copy = std::string(folder) + "/copy";
    std::string name;
    while (std::getline(std::cin, name)) {
        std::string bytes;
        if (!read_all(name, &bytes) || !write_all(copy, bytes)) {
            std::printf("unreadable %s\n", name.c_str());
            continue;
        }
        console_reset_queue();
        reset_editor();
        if (unix_lines) editor.format.line_ends = LineEnds::CrLfOrLf;
        if (utf8_text) editor.format.encoding = Encoding::Utf8;
        std::snprintf(editor.file_name, sizeof editor.file_name, "%s", copy.c_str());
        load_file();
        if (editor.read_only) {
            std::printf("read-only %s: %s\n", name.c_str(), first_message().c_str());
        } else {
            bool quiet = edit_and_take_back();
            set_changed(true);
            std::string saved;
            bool written = quiet && save_file() == 0 && read_all(copy, &saved);
            const char* outcome = !written ? "differs" : saved == bytes ? "same"
                                : saved == trimmed(bytes) ? "trimmed" : "differs";
            std::printf("%s %s\n", outcome, name.c_str());
        }
        release_list();
        editor.first_line = list_head();
        window_release();
        editor.file_loaded = 0;
    }
    unlink(copy.c_str());
    rmdir(folder);
    return 0;
}
