// console_probe: a known screen drawn through the emulated console, for the
// end-to-end tests of the terminal side. It shows every byte's glyph, every
// attribute, and on row 24 the PC codes of the keys it reads. Ctrl-] and a
// letter give it a command (cursor shapes, changed cells, cursor moves, the
// ways out). Started as "console_probe mouse" it asks for the mouse.
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"

namespace {

constexpr uint8_t COMMAND_KEY = 29;  // Ctrl-]

void draw_known_screen() {
    for (auto& row : console.cells)
        for (auto& cell : row) cell = Cell{' ', 0x07};
    // Row 1: a title in white on blue.
    const char* title = "PROBE";
    for (int x = 0; x < SCREEN_COLS; ++x) console.cells[0][x] = Cell{' ', 0x1F};
    for (int x = 0; title[x]; ++x) console.cells[0][x] = Cell{static_cast<uint8_t>(title[x]), 0x1F};
    // Rows 2 to 9: the 256 bytes, 32 to a row, light grey on black.
    for (int b = 0; b < 256; ++b)
        console.cells[1 + b / 32][b % 32] = Cell{static_cast<uint8_t>(b), 0x07};
    // Rows 11 to 18: every attribute; background 0-7 on the left half,
    // 8-15 on the right, foreground f as the letter 'A' + f in columns 2f+1.
    for (int attr = 0; attr < 256; ++attr) {
        int fg = attr & 15;
        int bg = attr >> 4;
        int y = 10 + (bg & 7);
        int x = (bg >= 8 ? 40 : 0) + fg * 2;
        console.cells[y][x] = Cell{static_cast<uint8_t>('A' + fg), static_cast<uint8_t>(attr)};
    }
    // The bottom-right cell: a full block, the hardest cell for a terminal.
    console.cells[SCREEN_ROWS - 1][SCREEN_COLS - 1] = Cell{0xDB, 0x0E};
}

void show_keys(const std::string& codes) {
    std::string line = "keys:" + codes;
    if (line.size() > 79) line = "keys:" + line.substr(line.size() - 74);
    for (int x = 0; x < SCREEN_COLS; ++x) {
        uint8_t ch = x < static_cast<int>(line.size()) ? static_cast<uint8_t>(line[x]) : ' ';
        console.cells[SCREEN_ROWS - 2][x] = Cell{ch, 0x07};
    }
}

// A crash on purpose should leave no core file behind.
void no_core() {
    rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// A column or row given after a command, as the byte 32 + its number.
int read_place() { return read_key() - 32; }

// Returns an exit code to end with, or -1 to carry on.
int run_command(uint8_t command, std::string& codes) {
    switch (command) {
    case 'm': {  // the cursor to column, row (1-based)
        int col = read_place();
        move_cursor(col, read_place());
        break;
    }
    case 'p': {  // the next byte into the cell at column, row, the cursor staying
        int col = read_place();
        int row = read_place();
        uint8_t ch = read_key();
        if (col >= 1 && col <= SCREEN_COLS && row >= 1 && row <= SCREEN_ROWS)
            console.cells[row - 1][col - 1] = Cell{ch, 0x07};
        break;
    }
    case 'h': set_cursor_shape(CURSOR_HIDDEN); break;
    case 'i': set_cursor_shape(CURSOR_INSERT); break;
    case 'o': set_cursor_shape(CURSOR_OVERWRITE); break;
    case 'k': codes.clear(); break;
    case 'c': {  // one cell changes: the next present should send little
        Cell& cell = console.cells[11][70];
        cell = Cell{static_cast<uint8_t>(cell.ch == '*' ? '+' : '*'), 0x0C};
        break;
    }
    case 'q': console_close(); return 0;
    case 'e': std::exit(1);  // no close: the exit path must restore
    case 's':
        no_core();
        std::raise(SIGSEGV);
        break;
    case 'a':
        no_core();
        std::abort();
    default: break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "nohup") == 0) std::signal(SIGHUP, SIG_IGN);
    if (!console_open_terminal()) {
        std::fprintf(stderr, "console_probe: no terminal\n");
        return 2;
    }
    if (argc > 1 && std::strcmp(argv[1], "mouse") == 0) console_use_mouse();
    draw_known_screen();
    move_cursor(6, 21);
    std::string codes;
    show_keys(codes);
    for (;;) {
        if (!wait_key_available()) {  // the input has closed
            console_close();
            if (int sig = terminal_quit_signal()) {
                std::signal(sig, SIG_DFL);
                std::raise(sig);
            }
            return 3;
        }
        uint8_t key = read_key();
        if (key == COMMAND_KEY) {
            int code = run_command(read_key(), codes);
            if (code >= 0) return code;
        } else {
            codes += " " + std::to_string(key);
        }
        show_keys(codes);
    }
}
