// Headless, time is virtual: a delay advances the clock at once and an input
// check that finds nothing advances it by one millisecond, so a whole
// installation runs in an instant and alike on every run.
#include "ui/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/graphics.h"
#include "ui/host_signals.h"
#include "ui/host_window.h"
#include "ui/key_queue.h"
#include "ui/mouse.h"
#include "ui/mouse_driver.h"
#include "ui/png_file.h"
#include "ui/script.h"

Host host = {default_host_options(), false, false, false, {}, 0, 0, 0, 0, 0, 0, 0, 0, {}};

namespace {

// Input checks that a program may still make after the input has ended before
// it is taken to be stuck in a loop that does not look at host_input_ended.
constexpr uint32_t STUCK_AFTER_POLLS = 200000;

constexpr int MAX_SCALE = 8;

// How soon a delay notices a stop signal, and how often long work without
// input checks takes the window's events.
constexpr uint64_t DELAY_STEP_MS = 50;
constexpr uint64_t WORK_PUMP_MS = 10;

uint64_t last_work_pump;

bool screenshot_written;

// A window pass that finds nothing new sleeps until the next event, but no
// longer than this after the previous pass: a screen that polls without
// pauses then costs next to nothing, while one that paces itself (the blink
// of the entry field) is not slowed; and a signal's flag or a script's wait
// is never left unseen for longer.
constexpr uint64_t IDLE_PASS_MS = 100;

int idle_wait_ms() {
    uint64_t now = window_ticks_ms();
    uint64_t until = host.last_pass_ms + IDLE_PASS_MS;
    if (script.waiting && script.wait_until >= 0 && static_cast<uint64_t>(script.wait_until) < until)
        until = static_cast<uint64_t>(script.wait_until);
    return until > now ? static_cast<int>(until - now) : 0;
}

// The last resort against a loop that never gives up: the run cannot hang.
void count_poll_after_end() {
    if (++host.polls_after_end < STUCK_AFTER_POLLS) return;
    if (!host.options.screenshot_file.empty() && !screenshot_written)
        host_screenshot(host.options.screenshot_file.c_str());
    fprintf(stderr, "qminst: %s\n", host.end_reason.c_str());
    fflush(nullptr);
    _Exit(host_stop_signal() ? 1 : HOST_INPUT_ENDED_EXIT);
}

// One input check. end_pass: quick clicks seen by the pass are dropped.
// any_queue: the script may step on while keys are still queued.
void poll(bool end_pass, bool any_queue) {
    if (host_input_ended()) {
        count_poll_after_end();
        return;
    }
    if (end_pass) mouse_driver_end_pass();
    bool news = host.window_open && window_pump();
    if ((any_queue || keyboard_pending() == 0) && script_step()) news = true;
    if (host.input_ended) return;
    if (!news) {
        if (host.window_open) {
            window_present(true);  // the user sees what waits, however long
            news = window_wait(idle_wait_ms());
        } else if (script_finished()) {
            host_end_input("the script ended while the program was waiting for input");
            return;
        } else {
            ++host.virtual_ms;
        }
    }
    if (host.window_open) {
        window_present(false);
        host.last_pass_ms = window_ticks_ms();
    }
}

int parse_scale(const char* s) {
    char* end = nullptr;
    long v = strtol(s, &end, 10);
    return (*s && *end == '\0' && v >= 1 && v <= MAX_SCALE) ? static_cast<int>(v) : 0;
}

}  // namespace

HostOptions default_host_options() { return HostOptions{2, false, false, false, {}, {}}; }

int parse_host_options(int argc, char** argv, std::vector<bool>& consumed, std::string& error) {
    host.options = default_host_options();
    consumed.assign(static_cast<size_t>(argc > 0 ? argc : 0), false);
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool takes_value = !strcmp(a, "--scale") || !strcmp(a, "--script") || !strcmp(a, "--screenshot");
        if (takes_value && i + 1 >= argc) {
            error = std::string(a) + " needs a value";
            return -1;
        }
        if (!strcmp(a, "--scale")) {
            host.options.scale = parse_scale(argv[i + 1]);
            if (!host.options.scale) {
                error = "--scale takes a whole number from 1 to 8";
                return -1;
            }
        } else if (!strcmp(a, "--script")) {
            host.options.script_file = argv[i + 1];
        } else if (!strcmp(a, "--screenshot")) {
            host.options.screenshot_file = argv[i + 1];
        } else if (!strcmp(a, "--aspect")) {
            host.options.aspect = true;
        } else if (!strcmp(a, "--headless")) {
            host.options.headless = true;
        } else if (!strcmp(a, "--no-mouse")) {
            host.options.no_mouse = true;
        } else {
            continue;
        }
        consumed[static_cast<size_t>(i)] = true;
        if (takes_value) consumed[static_cast<size_t>(++i)] = true;
    }
    if (host.options.headless && host.options.script_file.empty()) {
        error = "--headless needs --script FILE: without a window, the input comes from a script";
        return -1;
    }
    script_clear();
    if (!host.options.script_file.empty() && script_load(host.options.script_file.c_str(), error) != 0)
        return -1;
    return 0;
}

int graphics_open() {
    host.input_ended = false;
    host.end_reason.clear();
    host.polls_after_end = 0;
    host.virtual_ms = 0;
    screenshot_written = false;
    // Screen and driver first, so that the window's first frame shows the
    // cleared screen and its pointer follows this run's driver.
    graphics_reset();
    mouse_driver_install(!host.options.no_mouse, 2);
    host.window_scale = host.options.scale;
    host.display_w = host.display_h = 0;
    host.graphics_failure.clear();
    if (!host.options.headless) {
        if (!window_open(&host.window_scale, host.options.aspect, &host.display_w, &host.display_h)) {
            host.graphics_failure = window_failure();
            return -1;
        }
        host.window_open = true;
    }
    keyboard_clear();
    mouse.button_count = 0;
    mouse.pointer_visible = 0;
    host.graphics_on = true;
    return 0;
}

int graphics_close() {
    if (!host.graphics_on) return 0;
    int result = 0;
    if (!host.options.screenshot_file.empty() && !screenshot_written) {
        result = host_screenshot(host.options.screenshot_file.c_str());
        screenshot_written = result == 0;
    }
    if (host.window_open) window_close();
    host.window_open = false;
    host.graphics_on = false;
    return result;
}

const char* host_graphics_failure() { return host.graphics_failure.c_str(); }

const char* host_screenshot_file() { return host.options.screenshot_file.c_str(); }

std::string host_scale_note() {
    if (host.window_scale == host.options.scale) return std::string();
    char note[160];
    snprintf(note, sizeof note, "a window at scale %d does not fit the display (%d x %d); scale %d is used",
             host.options.scale, host.display_w, host.display_h, host.window_scale);
    return note;
}

void delay_ms(int ms) {
    if (ms <= 0) return;
    if (!host.window_open) {
        host.virtual_ms += ms;
        return;
    }
    // Keep the window alive and drawn while the program waits; a closed
    // window or a stop signal ends the wait, since the run ends with it. The
    // wait is cut into steps because a signal does not wake the window's wait.
    window_present(true);
    uint64_t end = window_ticks_ms() + static_cast<uint64_t>(ms);
    for (uint64_t now = window_ticks_ms(); now < end && !host_input_ended(); now = window_ticks_ms())
        window_wait(static_cast<int>(end - now < DELAY_STEP_MS ? end - now : DELAY_STEP_MS));
}

int64_t host_now_ms() {
    return host.window_open ? static_cast<int64_t>(window_ticks_ms()) : host.virtual_ms;
}

void host_poll_input() { poll(true, false); }

void host_wait_for_input() { poll(false, true); }

void host_work_pass() {
    if (!host.window_open || host.input_ended) return;
    uint64_t now = window_ticks_ms();
    if (now - last_work_pump < WORK_PUMP_MS) return;
    last_work_pump = now;
    window_pump();
    window_present(false);
}

bool host_input_ended() {
    if (!host.input_ended && host_stop_signal() != 0)
        host_end_input((std::string("stopped by ") + host_signal_name(host_stop_signal())).c_str());
    return host.input_ended;
}

const char* host_end_reason() { return host.end_reason.c_str(); }

int host_end_exit_code() {
    // Headless, only the script and a stop signal end the input.
    return host.options.headless && host_stop_signal() == 0 ? HOST_INPUT_ENDED_EXIT : 1;
}

void host_end_input(const char* reason) {
    if (host.input_ended) return;
    host.input_ended = true;
    host.end_reason = reason;
}

int host_screenshot(const char* path) {
    return png_write_screen(path, &screen.pixels[0][0]);
}
