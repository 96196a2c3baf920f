// The emulated DOS layer keeps every name in its DOS form and turns it into
// its host form only to reach the host.
#include "dos/dos_names.h"

#include <cstring>

namespace {

// Longer parts are cut to these lengths, not refused: installer.text becomes INSTALLE.TEX.
constexpr size_t NAME_MAX_CHARS = 8;
constexpr size_t EXTENSION_MAX_CHARS = 3;

// Code page 437 from 0x80 to 0xFF as Unicode code points; 0x7F is the house.
const char32_t UPPER_HALF[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// UPPER_HALF starts at 0x80, so this one character below it needs its own case in both directions
// of the conversion.
constexpr char32_t HOUSE = 0x2302;

// Bytes below 0x7F stand for themselves. Upper bytes index the table from 0x80: 0x8E is entry 14,
// U+00C4.
char32_t code_point(unsigned char c)
{
    if (c == 0x7F) return HOUSE;
    return c < 0x80 ? c : UPPER_HALF[c - 0x80];
}

// Three bytes are enough, since the largest code point in the table is 0x25A0. U+00C4 goes out as
// C3 84.
void put_utf8(char32_t cp, std::string* out)
{
    if (cp < 0x80) {
        *out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        *out += static_cast<char>(0xC0 | (cp >> 6));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *out += static_cast<char>(0xE0 | (cp >> 12));
        *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The next code point of UTF-8 text at *at; -1 when the bytes are not UTF-8.
long next_code_point(const std::string& text, size_t* at)
{
    unsigned char lead = static_cast<unsigned char>(text[*at]);
    // The lead byte tells how many bytes follow it; a stray continuation byte or any other
    // impossible lead gives -1.
    int more = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    // A sequence cut off by the end of the text is refused here, before the loop reads past it.
    if (more < 0 || *at + static_cast<size_t>(more) >= text.size()) return -1;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
    // For C3 84 that leaves 3, and the loop makes (3 << 6) | 4 = 0xC4.
    long cp = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        unsigned char c = static_cast<unsigned char>(text[*at + static_cast<size_t>(i)]);
        if ((c & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (c & 0x3F);
    }
    // The smallest code point that needs each length. Without this check C0 AF would decode to
    // 0x2F, a second spelling of the slash.
    static const long SHORTEST[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < SHORTEST[more]) return -1;  // an overlong form
    *at += static_cast<size_t>(more) + 1;
    return cp;
}

// The comparison with the blank must come first: it also catches a zero byte, which strchr would
// find at the end of the list. The byte is unsigned, so accented letters don't count as control
// characters. The dot is left to dos_name.
bool refused(unsigned char c) { return c <= ' ' || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr; }

// Independent of the locale, and bytes from 0x80 up pass unchanged, so it serves code page 437 and
// UTF-8 text alike.
char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// DOS's character devices: a name that is one of them, with any extension,
// is the device in every directory, never a file or a directory of the disk.
const char* const DEVICE_NAMES[] = {"CON",  "NUL",  "AUX",  "PRN",  "COM1", "COM2",  "COM3",
                                    "COM4", "LPT1", "LPT2", "LPT3", "CLOCK$"};

// Expects the base in capitals and without its extension. The match is exact, so COM10 is an
// ordinary name.
bool device_name(const std::string& upper_base)
{
    for (const char* device : DEVICE_NAMES) {
        if (upper_base == device) return true;
    }
    return false;
}

}  // namespace

// Splits at the first dot, checks, cuts, then capitalises; *out is written only on success.
bool dos_name(const std::string& raw, std::string* out)
{
    size_t dot = raw.find('.');
    std::string base = raw.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : raw.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string::npos) return false;
    // The whole raw name is checked before the cut, so a refused character counts even beyond the
    // eighth place.
    for (char c : raw) {
        if (c != '.' && refused(static_cast<unsigned char>(c))) return false;
    }
    if (base.size() > NAME_MAX_CHARS) base.resize(NAME_MAX_CHARS);
    if (extension.size() > EXTENSION_MAX_CHARS) extension.resize(EXTENSION_MAX_CHARS);
    std::string name = extension.empty() ? base : base + "." + extension;  // "QM." is QM
    for (char& c : name) c = ascii_upper(c);
    // The base is capitalised separately because the device check needs it without the extension:
    // con.txt is refused as CON.
    for (char& c : base) c = ascii_upper(c);
    if (device_name(base)) return false;
    *out = name;
    return true;
}

std::string dos_to_host_text(const std::string& dos_text)
{
    std::string host;
    for (char c : dos_text) put_utf8(code_point(static_cast<unsigned char>(c)), &host);
    return host;
}

// One character without a byte in the code page fails the whole text; nothing is substituted, and
// *out then keeps its old value.
bool dos_from_host_text(const std::string& host_text, std::string* out)
{
    std::string dos;
    for (size_t at = 0; at < host_text.size();) {
        long cp = next_code_point(host_text, &at);
        if (cp < 0) return false;
        if (cp < 0x80) {
            dos += static_cast<char>(cp);
            continue;
        }
        // Here -1 means not found yet, and the search stops at the first match: U+00C4 is found at
        // entry 14 and becomes 0x8E.
        int byte = cp == HOUSE ? 0x7F : -1;
        for (int i = 0; i < 128 && byte < 0; ++i) {
            if (UPPER_HALF[i] == static_cast<char32_t>(cp)) byte = 0x80 + i;
        }
        if (byte < 0) return false;
        dos += static_cast<char>(byte);
    }
    *out = dos;
    return true;
}

// Folding byte by byte can't damage UTF-8, as every byte of a longer sequence is 0x80 or above. An
// accented letter matches only when its bytes are the same, so a letter followed by a combining
// accent differs from the single accented character.
bool dos_host_name_matches(const char* entry, const std::string& host_form)
{
    size_t n = std::strlen(entry);
    if (n != host_form.size()) return false;
    for (size_t i = 0; i < n; ++i) {
        if (ascii_upper(entry[i]) != ascii_upper(host_form[i])) return false;
    }
    return true;
}
