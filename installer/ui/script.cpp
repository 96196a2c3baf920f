// The script language.
//
// A script is a text file, one command per line (LF or CR LF). Blank lines and
// lines whose first non-blank character is '#' are ignored. Command names, key
// names and button names are not case-sensitive. Coordinates are pixels of
// the 640 x 350 screen, (0, 0) top left, whatever the window's scale.
//
//   key NAME [COUNT]     presses a key COUNT times (default 1). NAME is one
//                        character, taken as it is (key a, key A, key \, key #),
//                        or one of ENTER, ESC (ESCAPE), BACKSPACE, TAB, SPACE,
//                        UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN,
//                        INS (INSERT), DEL (DELETE), F1 to F12, SHIFT-TAB,
//                        CTRL-A to CTRL-Z.
//   text STRING          types STRING: every byte after the one space that
//                        follows "text", to the end of the line, spaces and
//                        backslashes included (text D:\QM\NEW). Letters keep
//                        their case; the installer's fields upper-case them.
//   code N [N ...]       puts raw BIOS key codes (0 to 255, decimal or 0x..)
//                        into the keyboard queue; an extended key is 0 and
//                        its scan code (code 0 83 is Del).
//   move X Y             moves the mouse pointer to (X, Y).
//   press [X Y] [BUTTON] presses a mouse button and holds it, after moving to
//                        (X, Y) when given. BUTTON is left (the default),
//                        right or middle.
//   release [X Y] [BUTTON]
//                        releases the button, after moving when given.
//   click X Y [BUTTON]   moves to (X, Y), presses and releases. The program
//                        sees the button held for the whole polling pass that
//                        follows, so a click is never lost.
//   wait MS              lets MS milliseconds pass before the next command:
//                        virtual time headless (it costs nothing), real time
//                        in a window.
//   screenshot FILE.png  writes the screen as it is at that moment to a PNG
//                        (640 x 350, 16-colour palette; the mouse pointer is
//                        not part of the screen). A screenshot that cannot be
//                        written ends the run as the end of the script does.
//
// Timing: the script never runs ahead of the program. A command runs only when
// the program checks for input and has read every key given so far, and each
// check runs at most one command that gives input (key, text, code, move,
// press, release, click), after any screenshots and finished waits before it.
// So "text D:\QM" then "key ENTER" reaches a field as typed, a click lands on
// the screen that waits after the keys before it were read, and a screenshot
// shows the screen that is waiting for the next command. While the program
// waits for a held button to be released, the script goes on even if keys it
// gave are still unread, so "press" ... "release" cannot hang.
//
// End: headless, when the script has run out and the program waits for input
// that can no longer come, the run ends: every wait gives up, qminst writes
// the --screenshot file, says on standard error that the script ended while
// the program was waiting for input, and exits with code 2. A headless run
// needs a script; an empty one ends at the first wait for input (a way to
// take a screenshot of the first screen). In a window, input simply goes on coming
// from the user after the last command; closing the window ends the run.
#include "ui/script.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "outside_text.h"

#include "ui/host.h"
#include "ui/key_queue.h"
#include "ui/mouse_driver.h"
#include "ui/text_case.h"

Script script;

namespace {

struct NamedKey {
    const char* name;
    uint8_t code;  // 0 = extended, scan code follows
    uint8_t scan;
};

const NamedKey NAMED_KEYS[] = {
    {"ENTER", 13, 0},   {"ESC", 27, 0},     {"ESCAPE", 27, 0},   {"BACKSPACE", 8, 0},
    {"TAB", 9, 0},      {"SPACE", 32, 0},   {"UP", 0, 72},       {"DOWN", 0, 80},
    {"LEFT", 0, 75},    {"RIGHT", 0, 77},   {"HOME", 0, 71},     {"END", 0, 79},
    {"PGUP", 0, 73},    {"PGDN", 0, 81},    {"INS", 0, 82},      {"INSERT", 0, 82},
    {"DEL", 0, 83},     {"DELETE", 0, 83},  {"F1", 0, 59},       {"F2", 0, 60},
    {"F3", 0, 61},      {"F4", 0, 62},      {"F5", 0, 63},       {"F6", 0, 64},
    {"F7", 0, 65},      {"F8", 0, 66},      {"F9", 0, 67},       {"F10", 0, 68},
    {"F11", 0, 133},    {"F12", 0, 134},    {"SHIFT-TAB", 0, 15},
};

// Appends the codes of one key name; false when the name is unknown.
bool key_codes(const std::string& name, std::vector<uint8_t>& out) {
    if (name.size() == 1) {
        out.push_back(static_cast<uint8_t>(name[0]));
        return true;
    }
    std::string n = upper(name);
    for (const NamedKey& k : NAMED_KEYS)
        if (n == k.name) {
            out.push_back(k.code);
            if (k.code == 0) out.push_back(k.scan);
            return true;
        }
    if (n.size() == 6 && n.compare(0, 5, "CTRL-") == 0 && n[5] >= 'A' && n[5] <= 'Z') {
        out.push_back(static_cast<uint8_t>(n[5] - 'A' + 1));
        return true;
    }
    return false;
}

bool to_int(const std::string& s, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long n = strtol(s.c_str(), &end, 0);
    if (*end != '\0' || n < -100000 || n > 100000) return false;
    v = static_cast<int>(n);
    return true;
}

int button_bit(const std::string& s) {
    std::string n = upper(s);
    if (n == "LEFT") return 0;
    if (n == "RIGHT") return 1;
    if (n == "MIDDLE") return 2;
    return -1;
}

// The pointer arguments of press, release and click: [X Y] [BUTTON].
bool mouse_args(const std::vector<std::string>& w, bool need_xy, ScriptCommand& c, std::string& why) {
    size_t i = 1;
    c.x = c.y = -1;
    c.button = 0;
    if (w.size() >= 3 && to_int(w[1], c.x)) {
        if (!to_int(w[2], c.y)) {
            why = "bad y coordinate";
            return false;
        }
        i = 3;
    } else if (need_xy) {
        why = "needs X and Y";
        return false;
    }
    if (i < w.size()) {
        c.button = button_bit(w[i]);
        if (c.button < 0) {
            why = "unknown button '" + shown_text(w[i]) + "'";
            return false;
        }
        ++i;
    }
    if (i != w.size()) {
        why = "too many arguments";
        return false;
    }
    return true;
}

bool parse_line(const std::string& raw, ScriptCommand& c, std::string& why) {
    std::istringstream in(raw);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    std::string op = upper(w[0]);
    c.x = c.y = -1;
    c.button = 0;
    c.ms = 0;
    if (op == "TEXT") {
        size_t at = raw.find_first_not_of(" \t");
        at += 4;  // past the name
        if (at >= raw.size()) {
            why = "text needs a string";
            return false;
        }
        c.op = ScriptOp::Keys;
        for (char ch : raw.substr(at + 1)) c.keys.push_back(static_cast<uint8_t>(ch));
        return true;
    }
    if (op == "KEY") {
        int count = 1;
        if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && (!to_int(w[2], count) || count < 1))) {
            why = "use: key NAME [COUNT]";
            return false;
        }
        std::vector<uint8_t> one;
        if (!key_codes(w[1], one)) {
            why = "unknown key '" + shown_text(w[1]) + "'";
            return false;
        }
        c.op = ScriptOp::Keys;
        for (int i = 0; i < count; ++i) c.keys.insert(c.keys.end(), one.begin(), one.end());
        return true;
    }
    if (op == "CODE") {
        c.op = ScriptOp::Keys;
        for (size_t i = 1; i < w.size(); ++i) {
            int v;
            if (!to_int(w[i], v) || v < 0 || v > 255) {
                why = "bad key code '" + shown_text(w[i]) + "'";
                return false;
            }
            c.keys.push_back(static_cast<uint8_t>(v));
        }
        if (c.keys.empty()) {
            why = "code needs at least one number";
            return false;
        }
        return true;
    }
    if (op == "MOVE") {
        c.op = ScriptOp::Move;
        if (w.size() != 3 || !to_int(w[1], c.x) || !to_int(w[2], c.y)) {
            why = "use: move X Y";
            return false;
        }
        return true;
    }
    if (op == "PRESS" || op == "RELEASE" || op == "CLICK") {
        c.op = op == "PRESS" ? ScriptOp::Press : op == "RELEASE" ? ScriptOp::Release : ScriptOp::Click;
        return mouse_args(w, c.op == ScriptOp::Click, c, why);
    }
    if (op == "WAIT") {
        c.op = ScriptOp::Wait;
        if (w.size() != 2 || !to_int(w[1], c.ms) || c.ms < 0) {
            why = "use: wait MS";
            return false;
        }
        return true;
    }
    if (op == "SCREENSHOT") {
        c.op = ScriptOp::Screenshot;
        if (w.size() != 2) {
            why = "use: screenshot FILE.png";
            return false;
        }
        c.path = w[1];
        return true;
    }
    why = "unknown command '" + shown_text(w[0]) + "'";
    return false;
}

}  // namespace

int script_parse(const std::string& text, Script& out, std::string& error) {
    out.commands.clear();
    out.next = 0;
    out.waiting = false;
    out.wait_until = 0;
    std::istringstream in(text);
    int number = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == '#') continue;
        ScriptCommand c{};
        c.line = number;
        std::string why;
        if (!parse_line(raw, c, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return -1;
        }
        out.commands.push_back(c);
    }
    return 0;
}

int script_load(const char* path, std::string& error) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        error = "cannot read script " + shown_text(path, SHOWN_PATH_MAX);
        return -1;
    }
    std::string text;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    fclose(f);
    std::string why;
    if (script_parse(text, script, why) != 0) {
        error = shown_text(path, SHOWN_PATH_MAX) + ": " + why;
        return -1;
    }
    return 0;
}

void script_clear() {
    script.commands.clear();
    script.next = 0;
    script.waiting = false;
}

bool script_finished() { return script.next >= script.commands.size(); }

bool script_step() {
    while (!script_finished()) {
        const ScriptCommand& c = script.commands[script.next];
        switch (c.op) {
        case ScriptOp::Wait:
            if (!script.waiting) {
                script.waiting = true;
                script.wait_until = host_now_ms() + c.ms;
            }
            if (host_now_ms() < script.wait_until) return false;
            script.waiting = false;
            ++script.next;
            continue;
        case ScriptOp::Screenshot:
            ++script.next;
            // A run that was asked for a picture and cannot make it must not
            // look like a success.
            if (host_screenshot(c.path.c_str()) != 0) {
                host_end_input(("cannot write the screenshot " + shown_text(c.path, SHOWN_PATH_MAX)).c_str());
                return false;
            }
            continue;
        case ScriptOp::Keys:
            for (uint8_t k : c.keys) keyboard_push(k);
            break;
        case ScriptOp::Move:
            mouse_driver_move(c.x, c.y);
            break;
        case ScriptOp::Press:
        case ScriptOp::Release:
        case ScriptOp::Click:
            if (c.x >= 0) mouse_driver_move(c.x, c.y);
            if (c.op != ScriptOp::Release) mouse_driver_button(c.button, true);
            if (c.op != ScriptOp::Press) mouse_driver_button(c.button, false);
            break;
        }
        ++script.next;
        return true;
    }
    return false;
}
