// Fuzz target: any bytes as PC key codes typed into the editor over a small
// file with tabs, with few line records to spare, the invariants of the list,
// window, cursor, tab runs and block checked after every key. Keys that leave
// are dropped; those that name a file get one of three in a private folder.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>

#include "console/console.h"
#include "console/key_codes.h"
#include "editor_harness.h"
#include "editor_main.h"
#include "fuzz_targets.h"
#include "keymap.h"
#include "editor_state.h"
#include "line_store.h"
#include "test_hooks.h"

namespace {

const char* const TEXT =
    "alpha\tbeta\tgamma\r\n\tindented\r\nshort\r\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\tafter\r\n"
    "\t\tdouble\tend \r\n"
    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq"
    "qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq\t\tz\r\nlast";
const char* const OTHER = "read\tin\r\n\r\n\t\tx\r\n";
// The names a file command may reach: the edited file, another file and one
// that does not exist until a command makes it.
const char* const NAMES[3] = {"edit.txt", "other.txt", "gone.txt"};

const TempDir& folder() {
    static TempDir dir;
    return dir;
}

uint8_t upper(uint8_t key) { return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 32) : key; }

// Puts a whole command back in front of the queue.
void push_front(const std::string& keys) {
    console.keys.insert(console.keys.begin(), keys.begin(), keys.end());
}

// Looks at the key the loop is about to read and, for a command that leaves
// or names a file, takes it off the queue. A leaving key is dropped; a file
// command goes back with the next byte turned into a name in the private
// folder (and the answer to the save question of F3). False when nothing is
// left to dispatch.
bool make_safe() {
    std::deque<uint8_t>& keys = console.keys;
    for (;;) {
        if (keys.empty()) return false;
        uint8_t first = keys[0];
        uint8_t second = keys.size() > 1 ? keys[1] : 0;
        bool ctrl_k = first == ctrl_key('K');
        bool leaves = first == KEY_ESC || (first == KEY_EXTENDED && second == SCAN_ALT_X) ||
                      (ctrl_k && (upper(second) == 'D' || upper(second) == 'Q' || upper(second) == 'X'));
        if (!leaves) break;
        keys.erase(keys.begin(), keys.begin() + (first == KEY_ESC ? 1 : std::min<size_t>(2, keys.size())));
    }
    uint8_t first = keys[0];
    uint8_t second = keys.size() > 1 ? keys[1] : 0;
    bool extended = first == KEY_EXTENDED, ctrl_k = first == ctrl_key('K');
    bool load = extended && second == SCAN_F3;
    bool read_in = (extended && second == SCAN_ALT_R) || (ctrl_k && upper(second) == 'R');
    bool write = (extended && second == SCAN_ALT_W) || (ctrl_k && upper(second) == 'W');
    if (!load && !read_in && !write) return true;
    std::string command(keys.begin(), keys.begin() + 2);
    keys.erase(keys.begin(), keys.begin() + 2);
    if (keys.empty()) return false;
    uint8_t choice = keys.front();
    keys.pop_front();
    // Only where the command goes on to ask for a name does a name follow.
    bool asks = load || (read_in && !editor.read_only) || (write && editor.block_marked);
    std::string reply;
    if (load && editor.changed && !editor.read_only) reply += (choice & 4) ? 'y' : 'n';
    if (asks) reply += folder().file(NAMES[choice % 3]) + "\r";
    push_front(command + reply);
    return true;
}

}  // namespace

std::string fuzz_editor_keys(const uint8_t* data, size_t size) {
    if (size == 0) return "";
    write_file(folder().file(NAMES[0]), TEXT);
    write_file(folder().file(NAMES[1]), OTHER);
    std::remove(folder().file(NAMES[2]).c_str());

    run_editor({folder().file(NAMES[0])}, {});
    std::string fault = check_invariants();
    if (!fault.empty()) return "after the load: " + fault;
    // Few records to spare, so that the out-of-memory paths run as well; up
    // to a window and more, so that the window scrolls too.
    set_line_limit(4 + data[0] % 40);
    push_keys(data + 1, static_cast<int>(size - 1));
    long keys_done = 0;
    while (fault.empty() && !editor.exit_requested && make_safe()) {
        dispatch_key(read_key());
        ++keys_done;
        fault = check_invariants();
        if (!fault.empty()) fault = "after command " + std::to_string(keys_done) + ": " + fault;
    }
    set_line_limit(0);
    console_reset_queue();
    return fault;
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_editor_keys(data, size));
}
#endif
