// The host appends codes as key events arrive (or as the script types them);
// the program takes them one code at a time.
#include "ui/keyboard.h"

#include <deque>

#include "ui/host.h"

namespace {

std::deque<uint8_t> queue;

}  // namespace

int key_waiting() {
    host_poll_input();
    return queue.empty() ? 0 : 1;
}

int read_bios_key() {
    while (queue.empty()) {
        if (host_input_ended()) return 0;
        host_poll_input();
    }
    int code = queue.front();
    queue.pop_front();
    return code;
}

void keyboard_push(uint8_t code) { queue.push_back(code); }

void keyboard_push_extended(uint8_t scan) {
    queue.push_back(0);
    queue.push_back(scan);
}

int keyboard_pending() { return static_cast<int>(queue.size()); }

void keyboard_clear() { queue.clear(); }
