// Build-time generator of the 8 x 8 code page 437 font: reads a console font
// in PSF format (version 1 or 2, with its Unicode table, gzipped or not, as
// console-setup ships them) and writes a C++
// source holding one glyph for each of the 256 byte values. The few glyphs
// that the console fonts lack are drawn here by hand.
#include <cstdint>
#include <cstdio>
#include <map>
#include <vector>

#include <zlib.h>

namespace {

// Code page 437 as Unicode; 0 is the empty glyph.
const char32_t CP437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Other code points that show the same sign, tried when the first is missing.
const std::map<char32_t, std::vector<char32_t>> ALTERNATES = {
    {0x25BA, {0x25B6, 0x25B8}}, {0x25C4, {0x25C0, 0x25C2}}, {0x2219, {0x00B7}},
    {0x00A0, {0x0020}},         {0x03B5, {0x2208}},         {0x03A9, {0x2126}},
};

struct HandGlyph {
    char32_t code_point;
    uint8_t rows[8];
};

// Drawn here because the console fonts have no glyph for them.
const HandGlyph HAND_GLYPHS[] = {
    {0x20A7, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // peseta
    {0x2310, {0x00, 0x00, 0x00, 0xFC, 0xC0, 0xC0, 0x00, 0x00}},  // reversed not
    {0x221E, {0x00, 0x00, 0x7E, 0xDB, 0xDB, 0x7E, 0x00, 0x00}},  // infinity
    {0x2229, {0x78, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x00}},  // intersection
    {0x2261, {0x00, 0xFC, 0x00, 0x00, 0xFC, 0x00, 0xFC, 0x00}},  // identical to
};

struct Font {
    int height = 0;
    int glyph_bytes = 0;
    std::vector<uint8_t> glyphs;
    std::map<char32_t, int> by_code_point;
};

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

// Decodes one UTF-8 sequence at d[at]; returns its length (at least 1).
int utf8_at(const std::vector<uint8_t>& d, size_t at, char32_t& cp) {
    uint8_t c = d[at];
    int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    cp = len == 1 ? c : (c & (0x7F >> len));
    for (int i = 1; i < len && at + i < d.size(); ++i) cp = (cp << 6) | (d[at + i] & 0x3F);
    return len;
}

bool load_psf(const std::vector<uint8_t>& d, Font& font) {
    size_t count, table;
    if (d.size() > 4 && d[0] == 0x36 && d[1] == 0x04) {
        font.height = d[3];
        font.glyph_bytes = d[3];
        count = (d[2] & 1) ? 512 : 256;
        table = 4 + count * font.glyph_bytes;
        if (d.size() < table) return false;
        font.glyphs.assign(d.begin() + 4, d.begin() + static_cast<long>(table));
        size_t g = 0;
        for (size_t at = table; at + 1 < d.size() && g < count; at += 2) {
            char32_t v = d[at] | (d[at + 1] << 8);
            if (v == 0xFFFF) ++g;
            else if (v != 0xFFFE) font.by_code_point.emplace(v, static_cast<int>(g));
        }
        return true;
    }
    if (d.size() > 32 && le32(d, 0) == 0x864AB572) {
        uint32_t header = le32(d, 8), flags = le32(d, 12);
        count = le32(d, 16);
        font.glyph_bytes = static_cast<int>(le32(d, 20));
        font.height = static_cast<int>(le32(d, 24));
        if (le32(d, 28) != 8) return false;
        table = header + count * font.glyph_bytes;
        if (d.size() < table) return false;
        font.glyphs.assign(d.begin() + header, d.begin() + static_cast<long>(table));
        size_t g = 0;
        for (size_t at = table; (flags & 1) && at < d.size() && g < count;) {
            if (d[at] == 0xFF) {
                ++g;
                ++at;
            } else if (d[at] == 0xFE) {
                ++at;  // a sequence follows; only single code points are used
                while (at < d.size() && d[at] != 0xFF) ++at;
            } else {
                char32_t cp;
                at += utf8_at(d, at, cp);
                font.by_code_point.emplace(cp, static_cast<int>(g));
            }
        }
        return true;
    }
    return false;
}

bool find_glyph(const Font& font, char32_t cp, uint8_t out[8]) {
    auto use = [&](int g) {
        for (int r = 0; r < 8; ++r) out[r] = font.glyphs[static_cast<size_t>(g * font.glyph_bytes + r)];
        return true;
    };
    auto it = font.by_code_point.find(cp);
    if (it != font.by_code_point.end()) return use(it->second);
    auto alt = ALTERNATES.find(cp);
    if (alt != ALTERNATES.end())
        for (char32_t a : alt->second) {
            auto ia = font.by_code_point.find(a);
            if (ia != font.by_code_point.end()) return use(ia->second);
        }
    for (const HandGlyph& h : HAND_GLYPHS)
        if (h.code_point == cp) {
            for (int r = 0; r < 8; ++r) out[r] = h.rows[r];
            return true;
        }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: make_font FONT.psf OUTPUT.cpp\n");
        return 2;
    }
    gzFile in = gzopen(argv[1], "rb");  // reads plain files as they are
    if (!in) {
        fprintf(stderr, "make_font: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<uint8_t> data;
    uint8_t chunk[4096];
    for (int n; (n = gzread(in, chunk, sizeof chunk)) > 0;) data.insert(data.end(), chunk, chunk + n);
    gzclose(in);
    Font font;
    if (!load_psf(data, font) || font.height != 8 || font.by_code_point.empty()) {
        fprintf(stderr, "make_font: %s is no 8-pixel-high PSF font with a Unicode table\n", argv[1]);
        return 1;
    }
    FILE* out = fopen(argv[2], "w");
    if (!out) {
        fprintf(stderr, "make_font: cannot write %s\n", argv[2]);
        return 1;
    }
    fprintf(out, "// Generated by make_font from %s; do not edit.\n", argv[1]);
    fprintf(out, "#include \"ui/font.h\"\n\nconst uint8_t FONT_8X8[256][8] = {\n");
    int missing = 0;
    for (int i = 0; i < 256; ++i) {
        uint8_t rows[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        if (i != 0 && !find_glyph(font, CP437[i], rows)) {
            fprintf(stderr, "make_font: no glyph for byte %d (U+%04X)\n", i, static_cast<unsigned>(CP437[i]));
            ++missing;
        }
        fprintf(out, "    {0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X},  // %d\n", rows[0],
                rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7], i);
    }
    fprintf(out, "};\n");
    fclose(out);
    return missing ? 1 : 0;
}
