// Every look at the queue is a polling pass's input check, so a program that
// waits for a key lets the host and the script go on.
#include "ui/keyboard.h"

#include "ui/host.h"
#include "ui/key_queue.h"

int key_waiting() {
    host_poll_input();
    return keyboard_pending() == 0 ? 0 : 1;
}

int read_bios_key() {
    while (keyboard_pending() == 0) {
        if (host_input_ended()) return 0;
        host_poll_input();
    }
    return keyboard_take();
}
