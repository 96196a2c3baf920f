// The host side of the emulated screen, keyboard and mouse: options from the
// command line, graphics start and close, the clock, and the one input check
// that every polling pass makes. Plain data picks the host: an SDL window, or
// headless with a virtual clock; a script can feed input to either.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
    int scale;                    // --scale N: window pixels per screen pixel
    bool aspect;                  // --aspect: stretch to 4:3 as an EGA monitor did
    bool headless;                // --headless: no window, virtual clock
    bool no_mouse;                // --no-mouse: no mouse driver is loaded
    std::string script_file;      // --script FILE
    std::string screenshot_file;  // --screenshot FILE.png, written when graphics close
};

struct Host {
    HostOptions options;
    bool graphics_on;
    bool window_open;
    bool input_ended;             // no input will ever come: every wait gives up
    std::string end_reason;
    int64_t virtual_ms;           // the headless clock
    uint32_t polls_after_end;     // a loop that ignores input_ended is cut off
    uint32_t presented_changes;   // screen.changes when the window was last drawn
    uint64_t last_present_ms;
    uint64_t last_pass_ms;        // when the window's last input check ended
    int window_scale;             // the scale in use: --scale, or less when it did not fit
    int display_w, display_h;     // the display's usable size (0 when unknown)
    std::string graphics_failure; // why graphics_open failed
};

extern Host host;

// Exit code of a run whose input ended while the program waited for it.
constexpr int HOST_INPUT_ENDED_EXIT = 2;

// Default options: scale 2, window, mouse, no script, no screenshot.
HostOptions default_host_options();

// Takes the host options out of argv[1..argc-1] into host.options and loads
// the script. consumed[i] tells which arguments (values included) were taken;
// the caller handles the others. 0, or -1 with a message in `error`.
int parse_host_options(int argc, char** argv, std::vector<bool>& consumed, std::string& error);

// Switches to the 640 x 350 graphics mode: opens the window (or the headless
// screen), clears it and installs the mouse driver (none with --no-mouse).
// 0, or -1 when no graphics mode is available (no display, not headless).
int graphics_open();
// Back to "text mode": writes the --screenshot file, closes the window.
// 0, or -1 when the screenshot could not be written.
int graphics_close();

// For the program's messages: why graphics_open failed, the --screenshot
// file, and, when the window's scale had to be lowered to fit the display,
// what was asked and what is used (empty otherwise).
const char* host_graphics_failure();
const char* host_screenshot_file();
std::string host_scale_note();

// Waits ms milliseconds: real time in a window, virtual time headless.
void delay_ms(int ms);
// Milliseconds since the start, on the clock that delays and script waits use.
int64_t host_now_ms();

// The input check of one polling pass: ends the pass for the mouse driver,
// takes new host events and the script's next step, and when nothing new came
// waits for the next event, at most until 100 ms after the previous check
// (headless: advances the virtual clock by one millisecond).
void host_poll_input();
// One wait for new input inside a wait that reads no keys (the release wait
// of the mouse): the pass goes on, and the script steps on even while keys it
// gave earlier are still waiting to be read.
void host_wait_for_input();

// One pass of long work that checks no input (a file copy): every few
// milliseconds it takes the window's events, so that a closed window is
// noticed, and shows the screen as it is now (at most once per frame).
void host_work_pass();

// True once no more input can come: the script ended while the program waited
// for input (headless), the window was closed, or a stop signal came
// (host_signals.h). Every wait checks it.
bool host_input_ended();
// Why the input ended, for the message on standard error.
const char* host_end_reason();
// The exit code of a run that stops because its input ended:
// HOST_INPUT_ENDED_EXIT when a headless script ran out, 1 when the window was
// closed or a stop signal came.
int host_end_exit_code();
// Marks the input as ended (used by the script runner and the window).
void host_end_input(const char* reason);

// Writes the screen to a PNG file; 0, or -1 when it cannot be written.
int host_screenshot(const char* path);
