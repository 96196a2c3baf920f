// Makes the README's picture of the editor: runs the real qme in an 80 x 25
// pseudo-terminal through the test harness, types a few keys, and paints the
// cells the terminal shows, in their PC colours, with an 8 x 16 VGA console
// font into a 640 x 400 PNG. The file is edited in a scratch copy, never in place.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "pty_harness.h"
#include "psf_font.h"

namespace {

constexpr int COLS = 80, ROWS = 25, CELL_W = 8;

// The VGA text-mode palette, in PC colour order.
const uint8_t PALETTE[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

struct Step {
    const char* bytes;
    int repeat;
};

// Down to the list of keys, mark four of its lines as the block (F5, F6),
// then leave the cursor inside the tab table below.
const Step STEPS[] = {
    {"\x1b[B", 4}, {"\x1b[15~", 1}, {"\x1b[B", 3}, {"\x1b[17~", 1},
    {"\x1b[B", 7}, {"\x1b[C", 9},
};

char32_t first_code_point(const std::string& s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    if (s.empty()) return U' ';
    size_t len = p[0] < 0x80 ? 1 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    if (len > s.size()) return U'?';
    char32_t cp = len == 1 ? p[0] : (p[0] & (0x7F >> len));
    for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// Palette indices, one byte per pixel.
void paint(const PtyRun& run, const PsfFont& font, std::vector<uint8_t>& pixels) {
    const int width = COLS * CELL_W, h = font.height;
    pixels.assign(static_cast<size_t>(width) * ROWS * h, 0);
    const uint8_t* fallback = psf_glyph(font, U'?');
    for (int row = 1; row <= ROWS; ++row)
        for (int col = 1; col <= COLS; ++col) {
            PtyCell cell = pty_cell(run, row, col);
            int fg = cell.fg < 0 ? 7 : cell.fg, bg = cell.bg < 0 ? 0 : cell.bg;
            if (cell.bold && fg < 8) fg += 8;  // how an 8-colour terminal is told "bright"
            const uint8_t* glyph = psf_glyph(font, first_code_point(cell.text));
            if (!glyph) glyph = fallback;
            for (int y = 0; y < h; ++y) {
                uint8_t bits = glyph ? glyph[y] : 0;
                uint8_t* out = &pixels[static_cast<size_t>(((row - 1) * h + y) * width + (col - 1) * CELL_W)];
                for (int x = 0; x < CELL_W; ++x) out[x] = static_cast<uint8_t>((bits & (0x80 >> x)) ? fg : bg);
            }
        }
    PtyCursor cursor = pty_cursor(run);
    if (!cursor.visible || cursor.row < 1 || cursor.row > ROWS || cursor.col < 1 || cursor.col > COLS) return;
    PtyCell cell = pty_cell(run, cursor.row, cursor.col);
    uint8_t colour = static_cast<uint8_t>(cell.fg < 0 ? 7 : cell.fg);
    // The VGA's own cursor: two scan lines near the bottom, or the whole cell.
    int top = cursor.shape == PtyCursorShape::Block ? 0 : h - 3, bottom = cursor.shape == PtyCursorShape::Block ? h : h - 1;
    int left = (cursor.col - 1) * CELL_W, right = cursor.shape == PtyCursorShape::Bar ? left + 2 : left + CELL_W;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels[static_cast<size_t>(((cursor.row - 1) * h + y) * width + x)] = colour;
}

// A 4-bit palette PNG: the picture has 16 colours, so it stays small.
bool write_png(const std::string& path, const std::vector<uint8_t>& pixels, int width, int height) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = {PALETTE[i][0], PALETTE[i][1], PALETTE[i][2]};
    png_set_PLTE(png, info, colours, 16);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    std::vector<uint8_t> packed(static_cast<size_t>(width + 1) / 2);
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = &pixels[static_cast<size_t>(y) * width];
        for (int x = 0; x < width; x += 2)
            packed[x / 2] = static_cast<uint8_t>((in[x] << 4) | (x + 1 < width ? in[x + 1] : 0));
        png_write_row(png, packed.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

int usage() {
    std::fprintf(stderr, "usage: qme_screenshot [--font FONT.psf.gz] QME TEXT-FILE OUT.png\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string font_path = QME_SCREENSHOT_FONT;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--font") == 0 && i + 1 < argc) font_path = argv[++i];
        else args.push_back(argv[i]);
    }
    if (args.size() != 3) return usage();
    const std::string qme = std::filesystem::absolute(args[0]).string(), out = args[2];
    std::filesystem::path text(args[1]);

    PsfFont font;
    if (!psf_load(font_path, font)) {
        std::fprintf(stderr, "qme_screenshot: %s is no 8-pixel-wide PSF font with a Unicode table\n",
                     font_path.c_str());
        return 1;
    }
    char scratch[] = "/tmp/qme-screenshot-XXXXXX";
    if (!mkdtemp(scratch)) {
        std::perror("qme_screenshot: mkdtemp");
        return 1;
    }
    std::error_code error;
    std::filesystem::copy_file(text, std::filesystem::path(scratch) / text.filename(), error);
    if (error) {
        std::fprintf(stderr, "qme_screenshot: cannot copy %s: %s\n", args[1].c_str(), error.message().c_str());
        std::filesystem::remove_all(scratch, error);
        return 1;
    }

    int code = 1;
    {
        PtyRun run;
        PtyOptions options;
        options.cwd = scratch;
        if (!pty_start(run, {qme, text.filename().string()}, options)) {
            std::fprintf(stderr, "qme_screenshot: cannot run %s\n", qme.c_str());
        } else if (!pty_wait_text(run, "F1")) {
            std::fprintf(stderr, "qme_screenshot: qme showed no screen:\n%s", pty_screen(run).c_str());
        } else {
            for (const Step& step : STEPS)
                for (int i = 0; i < step.repeat; ++i) {
                    pty_send(run, step.bytes);
                    pty_settle(run, 30, 1000);
                }
            pty_settle(run, 200, 3000);
            std::vector<uint8_t> pixels;
            paint(run, font, pixels);
            if (write_png(out, pixels, COLS * CELL_W, ROWS * font.height)) code = 0;
            else std::fprintf(stderr, "qme_screenshot: cannot write %s\n", out.c_str());
            pty_send(run, "\x1bx");  // Alt-X: leave; the text is unchanged
            if (pty_wait_exit(run, 3000) < 0) pty_stop(run);
        }
    }
    std::filesystem::remove_all(scratch, error);
    return code;
}
