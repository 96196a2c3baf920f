// A double-ended queue of bytes: pushed at the back, taken from the front.
#include "ui/key_queue.h"

#include <deque>

namespace {

std::deque<uint8_t> queue;

}  // namespace

void keyboard_push(uint8_t code) { queue.push_back(code); }

void keyboard_push_extended(uint8_t scan) {
    queue.push_back(0);
    queue.push_back(scan);
}

int keyboard_pending() { return static_cast<int>(queue.size()); }

void keyboard_clear() { queue.clear(); }

int keyboard_take() {
    int code = queue.front();
    queue.pop_front();
    return code;
}
