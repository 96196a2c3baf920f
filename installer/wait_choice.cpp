// The choice loop shared by the welcome, dialog and AUTOEXEC.BAT screens.
// It polls without pauses; the host's input check decides how long a pass
// with nothing new waits, so the loop never spins a core.
#include "wait_choice.h"

#include "installer_state.h"
#include "ui/host.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"

#include <cctype>

void pointer(int on)
{
    if (installer.mouse_present) mouse_pointer(on);
}

int wait_choice(const HotRect* rects, int rect_count, const HotKey* keys, int key_count)
{
    for (;;) {
        if (host_input_ended()) return -1;
        for (int i = 0; i < rect_count; ++i) {
            const HotRect& h = rects[i];
            if (mouse_pressed_in(h.l, h.t, h.r, h.b, MOUSE_LEFT)) return h.choice;
        }
        if (!key_waiting()) continue;
        int key = read_bios_key();
        if (key == 0) {
            read_bios_key();  // the scan code of an extended key
            continue;
        }
        key = std::toupper(key);
        for (int i = 0; i < key_count; ++i) {
            if (keys[i].key == key) return keys[i].choice;
        }
    }
}
