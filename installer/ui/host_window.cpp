// The framebuffer is scaled into the window's surface, and only the rectangle
// that changed since the last frame is drawn and sent, so a blinking cursor
// costs an 8 x 8 cell, not a frame. Key presses of characters arrive as text
// input (so the keyboard layout is honoured); keys without a character arrive
// as key-down events and become 0 + scan code.
#include "ui/host_window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <string>

#include "outside_text.h"

#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/key_queue.h"
#include "ui/mouse_driver.h"

namespace {

SDL_Window* window;
std::string failure;  // why the last window_open failed
bool cursor_shown = true;
// The framebuffer as the window shows it, and the surface it was drawn into.
uint8_t shown[SCREEN_HEIGHT][SCREEN_WIDTH];
SDL_Surface* shown_surface;
int shown_w, shown_h;
uint32_t drawn_changes;
bool drawn_once;
uint64_t last_present;
uint32_t warped_moves;  // the driver's program_moves that the host pointer has followed

struct ScanKey {
    SDL_Keycode key;
    uint8_t scan, shift_scan, ctrl_scan, alt_scan;  // 0 = no code for that combination
};

// Extended keys: plain, with Shift, with Ctrl, with Alt, as the BIOS codes them.
const ScanKey SCAN_KEYS[] = {
    {SDLK_UP, 72, 72, 141, 152},      {SDLK_DOWN, 80, 80, 145, 160},
    {SDLK_LEFT, 75, 75, 115, 155},    {SDLK_RIGHT, 77, 77, 116, 157},
    {SDLK_HOME, 71, 71, 119, 151},    {SDLK_END, 79, 79, 117, 159},
    {SDLK_PAGEUP, 73, 73, 132, 153},  {SDLK_PAGEDOWN, 81, 81, 118, 161},
    {SDLK_INSERT, 82, 82, 146, 162},  {SDLK_DELETE, 83, 83, 147, 163},
    {SDLK_F1, 59, 84, 94, 104},       {SDLK_F2, 60, 85, 95, 105},
    {SDLK_F3, 61, 86, 96, 106},       {SDLK_F4, 62, 87, 97, 107},
    {SDLK_F5, 63, 88, 98, 108},       {SDLK_F6, 64, 89, 99, 109},
    {SDLK_F7, 65, 90, 100, 110},      {SDLK_F8, 66, 91, 101, 111},
    {SDLK_F9, 67, 92, 102, 112},      {SDLK_F10, 68, 93, 103, 113},
    {SDLK_F11, 133, 135, 137, 139},   {SDLK_F12, 134, 136, 138, 140},
    {SDLK_KP_8, 72, 0, 0, 0},         {SDLK_KP_2, 80, 0, 0, 0},
    {SDLK_KP_4, 75, 0, 0, 0},         {SDLK_KP_6, 77, 0, 0, 0},
    {SDLK_KP_7, 71, 0, 0, 0},         {SDLK_KP_1, 79, 0, 0, 0},
    {SDLK_KP_9, 73, 0, 0, 0},         {SDLK_KP_3, 81, 0, 0, 0},
    {SDLK_KP_0, 82, 0, 0, 0},         {SDLK_KP_PERIOD, 83, 0, 0, 0},
};

// Scan codes of the letter keys, for Alt + letter.
const uint8_t LETTER_SCAN[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                 49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

// The key whose Ctrl or Alt code went into the queue: SDL may still send its
// character as text input, which the BIOS would not have given. 0 = none.
SDL_Keycode coded_key;

// The BIOS codes of Ctrl and Alt with a character key: Alt + letter or digit
// is an extended key, Ctrl + letter or bracket a control code. False when the
// BIOS gives no code for the combination.
bool push_modified(SDL_Keycode key, bool ctrl, bool alt) {
    if (alt) {
        if (key >= SDLK_a && key <= SDLK_z) keyboard_push_extended(LETTER_SCAN[key - SDLK_a]);
        else if (key >= SDLK_1 && key <= SDLK_9) keyboard_push_extended(static_cast<uint8_t>(120 + key - SDLK_1));
        else if (key == SDLK_0) keyboard_push_extended(129);
        else return false;
        return true;
    }
    if (!ctrl) return false;
    if (key >= SDLK_a && key <= SDLK_z) keyboard_push(static_cast<uint8_t>(key - SDLK_a + 1));
    else if (key == SDLK_LEFTBRACKET) keyboard_push(27);
    else if (key == SDLK_BACKSLASH) keyboard_push(28);
    else if (key == SDLK_RIGHTBRACKET) keyboard_push(29);
    else return false;
    return true;
}

void key_down(const SDL_KeyboardEvent& k) {
    coded_key = 0;
    SDL_Keycode key = k.keysym.sym;
    Uint16 mod = k.keysym.mod;
    bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT;
    bool numlock = mod & KMOD_NUM;
    switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: keyboard_push(ctrl ? 10 : 13); return;
    case SDLK_ESCAPE: keyboard_push(27); return;
    case SDLK_BACKSPACE: keyboard_push(ctrl ? 127 : 8); return;
    case SDLK_TAB:
        if (shift) keyboard_push_extended(15);
        else keyboard_push(9);
        return;
    default: break;
    }
    bool keypad = key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;
    if (!(keypad && numlock))
        for (const ScanKey& s : SCAN_KEYS)
            if (s.key == key) {
                uint8_t scan = alt ? s.alt_scan : ctrl ? s.ctrl_scan : shift ? s.shift_scan : s.scan;
                if (scan) keyboard_push_extended(scan);
                return;
            }
    if (push_modified(key, ctrl, alt)) coded_key = key;
}

void text_input(const char* utf8) {
    // The key's own character after its Ctrl or Alt code is dropped; any
    // other text (AltGr on some layouts reports itself as Alt) is typed.
    bool own = coded_key != 0 && utf8[0] != '\0' && utf8[1] == '\0' &&
               std::tolower(static_cast<unsigned char>(utf8[0])) == static_cast<int>(coded_key);
    coded_key = 0;
    if (own) return;
    // Only the ASCII characters reach the program; the screen font is code
    // page 437 and the installer asks for nothing beyond ASCII.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p; ++p)
        if (*p >= 32 && *p < 127) keyboard_push(*p);
}

// Window pixels to screen pixels, at whatever size the window has now.
void to_screen(int wx, int wy, int& x, int& y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    x = wx * SCREEN_WIDTH / (w > 0 ? w : 1);
    y = wy * SCREEN_HEIGHT / (h > 0 ? h : 1);
}

int button_bit(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// True when the event was input for the program.
bool take(const SDL_Event& e) {
    int x, y;
    switch (e.type) {
    case SDL_QUIT:
        host_end_input("the window was closed");
        return true;
    case SDL_KEYDOWN: key_down(e.key); return true;
    case SDL_TEXTINPUT: text_input(e.text.text); return true;
    case SDL_MOUSEMOTION:
        to_screen(e.motion.x, e.motion.y, x, y);
        mouse_driver_move(x, y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int bit = button_bit(e.button.button);
        if (bit < 0) return false;
        to_screen(e.button.x, e.button.y, x, y);
        mouse_driver_move(x, y);
        mouse_driver_button(bit, e.type == SDL_MOUSEBUTTONDOWN);
        return true;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            drawn_once = false;
        return false;
    default: return false;
    }
}

// SDL wakes its event wait by sending an event to the window through a second
// display connection. When the window is closed, the server may take our
// destruction of the window before that event, and Xlib's default answer to
// the error, read when SDL closes that connection, is to end the process:
// before the stop message and --last-dir are written. An event for a window
// that is gone is harmless, so that one error is let pass; every other goes
// on to Xlib's default handler, as before.
XErrorHandler xlib_default_handler;

int let_stale_window_pass(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return xlib_default_handler ? xlib_default_handler(display, error) : 0;
}

// Installed before SDL starts, so that SDL's own handler passes errors on to
// this one and puts it back when it stops. SDL loads Xlib itself: the setter
// is looked up, not linked, and Xlib stays loaded once it has been.
void guard_x11_errors() {
    static bool guarded;
    if (guarded) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
    if (!xlib) return;
    auto set_handler = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"));
    if (!set_handler) return;
    xlib_default_handler = set_handler(let_stale_window_pass);
    guarded = true;
}

// Starts SDL's video on a real display. Left to itself SDL would fall back to
// its off-screen driver, and the program would wait for a user who cannot see
// it; so unless SDL_VIDEODRIVER names a driver, only a display named by the
// environment (X11, Wayland) or a kernel mode-setting console is tried.
bool start_video() {
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (forced && *forced) {
        if (std::strcmp(forced, "x11") == 0) guard_x11_errors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
        failure = "no display was found for SDL_VIDEODRIVER=" + shown_text(forced);
        return false;
    }
    const char* candidates[3];
    int n = 0;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) candidates[n++] = "x11";
    if (wayland && *wayland) candidates[n++] = "wayland";
    if (n == 0) candidates[n++] = "KMSDRM";
    for (int i = 0; i < n; ++i) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, candidates[i]);
        if (std::strcmp(candidates[i], "x11") == 0) guard_x11_errors();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    if (x11 && *x11) failure = "no display was found at DISPLAY=" + shown_text(x11);
    else if (wayland && *wayland) failure = "no display was found at WAYLAND_DISPLAY=" + shown_text(wayland);
    else failure = "no display was found (DISPLAY is not set)";
    return false;
}

// The largest scale, up to the one asked for, at which the window fits the
// usable area of the display it opens on.
int fitting_scale(int scale, int height, int* display_w, int* display_h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return scale;
    *display_w = usable.w;
    *display_h = usable.h;
    while (scale > 1 && (SCREEN_WIDTH * scale > usable.w || height * scale > usable.h)) --scale;
    return scale;
}

// The rows and columns [left, right) x [top, bottom) of the framebuffer
// that differ from what the window shows; false when nothing does.
bool changed_area(int& left, int& top, int& right, int& bottom) {
    top = 0;
    while (top < SCREEN_HEIGHT && std::memcmp(shown[top], screen.pixels[top], SCREEN_WIDTH) == 0) ++top;
    if (top == SCREEN_HEIGHT) return false;
    bottom = SCREEN_HEIGHT;
    while (std::memcmp(shown[bottom - 1], screen.pixels[bottom - 1], SCREEN_WIDTH) == 0) --bottom;
    left = SCREEN_WIDTH;
    right = 0;
    for (int y = top; y < bottom; ++y) {
        int l = 0, r = SCREEN_WIDTH;
        while (l < left && shown[y][l] == screen.pixels[y][l]) ++l;
        while (r > right && r > l && shown[y][r - 1] == screen.pixels[y][r - 1]) --r;
        if (l < left) left = l;
        if (r > right) right = r;
    }
    if (right <= left) right = left + 1;
    return true;
}

// The first window pixel along a side of n pixels that shows screen pixel
// `at` or a later one, of `count` screen pixels (nearest pixel, any size).
int window_edge(int at, int count, int n) { return (at * n + count - 1) / count; }

// Scales the framebuffer's area into the surface; `area` is the window
// rectangle it covers.
bool draw_area(SDL_Surface* surface, int left, int top, int right, int bottom, SDL_Rect& area) {
    int w = surface->w, h = surface->h;
    int x0 = window_edge(left, SCREEN_WIDTH, w), x1 = window_edge(right, SCREEN_WIDTH, w);
    int y0 = window_edge(top, SCREEN_HEIGHT, h), y1 = window_edge(bottom, SCREEN_HEIGHT, h);
    area = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
    if (area.w <= 0 || area.h <= 0) return false;
    int bytes = surface->format->BytesPerPixel;
    Uint32 colour[16];
    for (int i = 0; i < 16; ++i)
        colour[i] = SDL_MapRGB(surface->format, (EGA_PALETTE[i] >> 16) & 255, (EGA_PALETTE[i] >> 8) & 255,
                               EGA_PALETTE[i] & 255);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    for (int wy = y0; wy < y1; ++wy) {
        const uint8_t* from = screen.pixels[wy * SCREEN_HEIGHT / h];
        Uint8* row = static_cast<Uint8*>(surface->pixels) + wy * surface->pitch;
        for (int wx = x0; wx < x1; ++wx) {
            Uint32 c = colour[from[wx * SCREEN_WIDTH / w]];
            if (bytes == 4)
                reinterpret_cast<Uint32*>(row)[wx] = c;
            else if (bytes == 2)
                reinterpret_cast<Uint16*>(row)[wx] = static_cast<Uint16>(c);
            else
                std::memcpy(row + wx * bytes, &c, static_cast<size_t>(bytes));  // little-endian hosts
        }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
}

// The program moved the driver's pointer: the host's pointer goes there too,
// to the middle of the window pixels that show that screen pixel.
void follow_program_move() {
    if (mouse_driver.program_moves == warped_moves) return;
    warped_moves = mouse_driver.program_moves;
    int w = 1, h = 1;
    SDL_GetWindowSize(window, &w, &h);
    SDL_WarpMouseInWindow(window, (2 * mouse_driver.x + 1) * w / (2 * SCREEN_WIDTH),
                          (2 * mouse_driver.y + 1) * h / (2 * SCREEN_HEIGHT));
}

}  // namespace

bool window_open(int* scale, bool aspect, int* display_w, int* display_h) {
    failure.clear();
    if (!start_video()) return false;
    // The display's own framebuffer (shared memory on X11) takes the changed
    // rectangle alone; SDL's default would send whole frames through a renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int height = aspect ? 480 : SCREEN_HEIGHT;
    *scale = fitting_scale(*scale, height, display_w, display_h);
    window = SDL_CreateWindow("qminst", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * *scale,
                              height * *scale, 0);
    if (!window || !SDL_GetWindowSurface(window)) {
        failure = "no window could be opened on the display: " + shown_text(SDL_GetError());
        window_close();
        return false;
    }
    SDL_StartTextInput();
    cursor_shown = true;
    drawn_once = false;
    warped_moves = mouse_driver.program_moves;
    window_present(true);
    return true;
}

void window_close() {
    if (window) SDL_DestroyWindow(window);  // its surface goes with it
    window = nullptr;
    shown_surface = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool window_pump() {
    bool input = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) input |= take(e);
    return input;
}

bool window_wait(int ms) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, ms)) return false;
    bool input = take(e);
    return window_pump() || input;
}

void window_present(bool force) {
    if (!window) return;
    follow_program_move();
    bool want_cursor = mouse_driver_pointer_shown();
    if (want_cursor != cursor_shown) {
        SDL_ShowCursor(want_cursor ? SDL_ENABLE : SDL_DISABLE);
        cursor_shown = want_cursor;
    }
    uint64_t now = SDL_GetTicks64();
    if (drawn_once && screen.changes == drawn_changes) return;
    if (!force && drawn_once && now - last_present < 16) return;  // one frame at 60 Hz
    // A new or resized window has a new surface, drawn whole.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    if (surface != shown_surface || surface->w != shown_w || surface->h != shown_h) drawn_once = false;
    int left = 0, top = 0, right = SCREEN_WIDTH, bottom = SCREEN_HEIGHT;
    if (drawn_once && !changed_area(left, top, right, bottom)) {
        drawn_changes = screen.changes;
        return;
    }
    SDL_Rect area;
    if (!draw_area(surface, left, top, right, bottom, area)) return;
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
    for (int y = top; y < bottom; ++y)
        std::memcpy(&shown[y][left], &screen.pixels[y][left], static_cast<size_t>(right - left));
    shown_surface = surface;
    shown_w = surface->w;
    shown_h = surface->h;
    drawn_changes = screen.changes;
    drawn_once = true;
    last_present = now;
}

uint64_t window_ticks_ms() { return SDL_GetTicks64(); }

const char* window_failure() { return failure.c_str(); }
