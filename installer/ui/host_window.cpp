// The SDL2 side: the window, its texture of the framebuffer, and the turning of
// SDL events into BIOS key codes and mouse driver state. Key presses of
// characters arrive as text input (so the keyboard layout is honoured); keys
// without a character arrive as key-down events and become 0 + scan code.
#include "ui/host_window.h"

#include <SDL.h>

#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/keyboard.h"
#include "ui/mouse_driver.h"

namespace {

SDL_Window* window;
SDL_Renderer* renderer;
SDL_Texture* texture;
bool cursor_shown = true;
uint32_t drawn_changes;
bool drawn_once;
uint64_t last_present;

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

void key_down(const SDL_KeyboardEvent& k) {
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
    // Ctrl and Alt with a letter give no text input; the BIOS still has codes.
    if (key >= SDLK_a && key <= SDLK_z) {
        if (alt) keyboard_push_extended(LETTER_SCAN[key - SDLK_a]);
        else if (ctrl) keyboard_push(static_cast<uint8_t>(key - SDLK_a + 1));
    }
}

void text_input(const char* utf8) {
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

// Starts SDL's video on a real display. Left to itself SDL would fall back to
// its off-screen driver, and the program would wait for a user who cannot see
// it; so unless SDL_VIDEODRIVER names a driver, only a display named by the
// environment (X11, Wayland) or a kernel mode-setting console is tried.
bool start_video() {
    const char* forced = SDL_getenv("SDL_VIDEODRIVER");
    if (forced && *forced) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    const char* candidates[3];
    int n = 0;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11) candidates[n++] = "x11";
    if (wayland && *wayland) candidates[n++] = "wayland";
    if (n == 0) candidates[n++] = "KMSDRM";
    for (int i = 0; i < n; ++i) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, candidates[i]);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    }
    return false;
}

}  // namespace

bool window_open(int scale, bool aspect) {
    if (!start_video()) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // sharp pixels at any scale
    int w = SCREEN_WIDTH * scale, h = (aspect ? 480 : SCREEN_HEIGHT) * scale;
    window = SDL_CreateWindow("qminst", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, 0);
    if (window) renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer)
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                    SCREEN_WIDTH, SCREEN_HEIGHT);
    if (!texture) {
        window_close();
        return false;
    }
    SDL_StartTextInput();
    cursor_shown = true;
    drawn_once = false;
    window_present(true);
    return true;
}

void window_close() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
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
    if (!renderer) return;
    bool want_cursor = mouse_driver_pointer_shown();
    if (want_cursor != cursor_shown) {
        SDL_ShowCursor(want_cursor ? SDL_ENABLE : SDL_DISABLE);
        cursor_shown = want_cursor;
    }
    uint64_t now = SDL_GetTicks64();
    if (drawn_once && screen.changes == drawn_changes) return;
    if (!force && drawn_once && now - last_present < 16) return;  // one frame at 60 Hz
    void* pixels;
    int pitch;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(pixels) + y * pitch);
        for (int x = 0; x < SCREEN_WIDTH; ++x) row[x] = EGA_PALETTE[screen.pixels[y][x]];
    }
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    drawn_changes = screen.changes;
    drawn_once = true;
    last_present = now;
}

uint64_t window_ticks_ms() { return SDL_GetTicks64(); }
