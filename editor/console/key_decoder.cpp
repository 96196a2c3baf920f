// What is decoded: xterm, VT220, rxvt and Linux console sequences, Esc as a
// prefix for Alt, the meta bit, and UTF-8 text mapped to code page 437.
#include "console/key_decoder.h"

#include <cstring>

#include "console/character_set.h"
#include "console/cp437.h"
#include "console/key_codes.h"

namespace {

constexpr uint8_t ESC = 27;  // the terminal's escape byte

// A decoded key as the BIOS gives it: scan code in the high byte and
// character in the low byte; an extended key has character 0.
using PcKey = uint16_t;
constexpr PcKey NO_KEY = 0xFFFF;
constexpr PcKey extended(int scan) { return static_cast<PcKey>(scan << 8); }

// The PC codes of one cursor or editing key: plain (and shifted), with Ctrl, with Alt.
struct NamedKey {
    uint8_t plain, ctrl, alt;
};

enum KeyName {
    K_HOME, K_UP, K_PGUP, K_LEFT, K_RIGHT, K_END, K_DOWN, K_PGDN, K_INS, K_DEL,
    K_F1, K_F2, K_F3, K_F4, K_F5, K_F6, K_F7, K_F8, K_F9, K_F10, K_F11, K_F12,
    K_NONE,
};

const NamedKey named_keys[] = {
    {SCAN_HOME, SCAN_CTRL_HOME, SCAN_ALT_HOME},
    {SCAN_UP, SCAN_CTRL_UP, SCAN_ALT_UP},
    {SCAN_PGUP, SCAN_CTRL_PGUP, SCAN_ALT_PGUP},
    {SCAN_LEFT, SCAN_CTRL_LEFT, SCAN_ALT_LEFT},
    {SCAN_RIGHT, SCAN_CTRL_RIGHT, SCAN_ALT_RIGHT},
    {SCAN_END, SCAN_CTRL_END, SCAN_ALT_END},
    {SCAN_DOWN, SCAN_CTRL_DOWN, SCAN_ALT_DOWN},
    {SCAN_PGDN, SCAN_CTRL_PGDN, SCAN_ALT_PGDN},
    {SCAN_INS, SCAN_CTRL_INS, SCAN_ALT_INS},
    {SCAN_DEL, SCAN_CTRL_DEL, SCAN_ALT_DEL},
};

// Modifier bits as xterm encodes them in its second parameter, less one.
constexpr int MOD_SHIFT = 1, MOD_ALT = 2, MOD_CTRL = 4, MOD_META = 8;

PcKey named_code(KeyName key, int modifiers) {
    if (key == K_NONE) return NO_KEY;
    bool alt = modifiers & (MOD_ALT | MOD_META);
    bool ctrl = modifiers & MOD_CTRL;
    if (key >= K_F1 && key <= K_F10) {
        int n = key - K_F1;
        if (alt) return extended(SCAN_ALT_F1 + n);
        if (ctrl) return extended(SCAN_CTRL_F1 + n);
        if (modifiers & MOD_SHIFT) return extended(SCAN_SHIFT_F1 + n);
        return extended(SCAN_F1 + n);
    }
    if (key == K_F11 || key == K_F12) {
        int n = key - K_F11;
        if (alt) return extended(SCAN_ALT_F11 + n);
        if (ctrl) return extended(SCAN_CTRL_F11 + n);
        if (modifiers & MOD_SHIFT) return extended(SCAN_SHIFT_F11 + n);
        return extended(SCAN_F11 + n);
    }
    const NamedKey& codes = named_keys[key];
    return extended(alt ? codes.alt : ctrl ? codes.ctrl : codes.plain);
}

// Alt with an ASCII key, by the PC's scan codes; NO_KEY where the PC has none.
PcKey alt_code(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return extended(alt_letter_scan(static_cast<char>(c)));
    if (c >= '1' && c <= '9') return extended(SCAN_ALT_1 + (c - '1'));
    switch (c) {
    case '0': return extended(SCAN_ALT_0);
    case '-': return extended(SCAN_ALT_MINUS);
    case '=': return extended(SCAN_ALT_EQUALS);
    case '[': return extended(SCAN_ALT_LEFT_BRACKET);
    case ']': return extended(SCAN_ALT_RIGHT_BRACKET);
    case ';': return extended(SCAN_ALT_SEMICOLON);
    case '\'': return extended(SCAN_ALT_QUOTE);
    case '`': return extended(SCAN_ALT_BACKQUOTE);
    case '\\': return extended(SCAN_ALT_BACKSLASH);
    case ',': return extended(SCAN_ALT_COMMA);
    case '.': return extended(SCAN_ALT_PERIOD);
    case '/': return extended(SCAN_ALT_SLASH);
    case 8:
    case 127: return extended(SCAN_ALT_BACKSPACE);
    case 9: return extended(SCAN_ALT_TAB);
    case 13: return extended(SCAN_ALT_ENTER);
    default: return NO_KEY;
    }
}

// A plain byte below 0x80. Backspace is 8 whichever byte the terminal sends,
// and Ctrl-@ (a 0 byte) is the PC's extended 0,3 so that it cannot pose as
// the lead byte of an extended key.
PcKey plain_code(uint8_t b) {
    if (b == 0) return extended(SCAN_CTRL_AT);
    if (b == 127) return KEY_BACKSPACE;
    return b;
}

// A typed character as the byte of its glyph. In an exact character set
// only a byte's own character types it, and one that no byte stands for gets
// a free byte, if one is left and a cell can show it. On the PC's keyboard
// characters whose byte is a control code (the pictures of 1-31 and 127) are
// refused: typed as codes they would run commands, and a pasted "§" would
// undo a line. The no-break space is a blank there: its byte 0xFF is the
// editor's tab fill, and a pasted one would be saved as a TAB.
PcKey character_code(char32_t code_point) {
    if (charset.exact) {
        int byte = charset_byte_of(code_point);
        if (byte < 0) byte = charset_give(code_point);
        if (byte < 0) return NO_KEY;
        charset_keep(static_cast<uint8_t>(byte));
        return static_cast<PcKey>(byte);
    }
    int byte = unicode_to_cp437(code_point);
    if (byte < 0x20 || byte == 0x7F) return NO_KEY;
    if (byte == 0xFF) return ' ';
    return static_cast<PcKey>(byte);
}

struct Step {
    int consumed;  // 0: the bytes so far may still grow into a key
    PcKey key;
    bool overflow = false;  // a sequence longer than any key: skip to its end
    int cell_count = 0;  // a click's cell, after its key: 0 or 2 bytes
    uint8_t cell[2] = {0, 0};
};

constexpr Step need_more{0, NO_KEY};
constexpr Step too_long{KEY_DECODER_MAX_PENDING, NO_KEY, true};

int number_at(const uint8_t* p, int len, int& i) {
    int n = 0;
    while (i < len && p[i] >= '0' && p[i] <= '9') {
        if (n < 10000) n = n * 10 + (p[i] - '0');
        ++i;
    }
    return n;
}

// Splits the parameter bytes of a sequence into up to two numbers; absent
// ones stay at their defaults.
void read_params(const uint8_t* p, int len, int& first, int& second) {
    int i = 0;
    if (i < len && p[i] != ';') first = number_at(p, len, i);
    if (i < len && p[i] == ';') {
        ++i;
        second = number_at(p, len, i);
    }
}

KeyName tilde_key(int n) {
    switch (n) {
    case 1:
    case 7: return K_HOME;
    case 2: return K_INS;
    case 3: return K_DEL;
    case 4:
    case 8: return K_END;
    case 5: return K_PGUP;
    case 6: return K_PGDN;
    case 11: case 12: case 13: case 14: case 15: return static_cast<KeyName>(K_F1 + n - 11);
    case 17: case 18: case 19: case 20: case 21: return static_cast<KeyName>(K_F6 + n - 17);
    case 23: return K_F11;
    case 24: return K_F12;
    default: return K_NONE;
    }
}

KeyName letter_key(uint8_t final_byte) {
    switch (final_byte) {
    case 'A': return K_UP;
    case 'B': return K_DOWN;
    case 'C': return K_RIGHT;
    case 'D': return K_LEFT;
    case 'H': return K_HOME;
    case 'F': return K_END;
    case 'P': return K_F1;
    case 'Q': return K_F2;
    case 'R': return K_F3;
    case 'S': return K_F4;
    default: return K_NONE;
    }
}

int xterm_modifiers(int param) { return param > 1 ? param - 1 : 0; }

// A mouse report: button code b (xterm's: 0-2 the buttons, 64 and 65 the
// wheel, plus 4, 8 and 16 for Shift, Meta and Ctrl, plus 32 for a motion),
// at the 1-based column and row. Only a press of the left button and the
// wheel's notches are keys.
Step mouse_step(int consumed, int b, int col, int row, bool press) {
    int button = b & ~(4 | 8 | 16);
    if (press && button == 64) return Step{consumed, extended(SCAN_WHEEL_UP)};
    if (press && button == 65) return Step{consumed, extended(SCAN_WHEEL_DOWN)};
    if (!press || button != 0 || col < 1 || row < 1 || col > 256 || row > 256) return Step{consumed, NO_KEY};
    Step step{consumed, extended(SCAN_MOUSE_CLICK)};
    step.cell_count = 2;
    step.cell[0] = static_cast<uint8_t>(col - 1);
    step.cell[1] = static_cast<uint8_t>(row - 1);
    return step;
}

// ESC [ < b ; x ; y M (a press) or m (a release), the SGR form: a private
// sequence, whose parameters from the '<' on are `params`. Any other shape
// of it is no key.
Step sgr_mouse(int consumed, const uint8_t* params, int len, bool press) {
    int i = 1;
    int numbers[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && (i >= len || params[i++] != ';')) return Step{consumed, NO_KEY};
        numbers[k] = number_at(params, len, i);
    }
    if (i != len) return Step{consumed, NO_KEY};
    return mouse_step(consumed, numbers[0], numbers[1], numbers[2], press);
}

// ESC [ M b x y, the first form, each number a byte of 32 more; for a
// terminal that takes the mouse but not the SGR form. A release is button 3.
Step decode_x10_mouse(const uint8_t* p, int len, bool final) {
    if (len < 6) return final ? Step{len, NO_KEY} : need_more;
    int b = p[3] - 32;
    return mouse_step(6, b, p[4] - 32, p[5] - 32, (b & 3) != 3 || (b & 64));
}

// ESC [ ...: a control sequence, the most common form of function and cursor keys.
Step decode_csi(const KeyDecoder& decoder, const uint8_t* p, int len, bool final) {
    if (decoder.mouse && len >= 3 && p[2] == 'M') return decode_x10_mouse(p, len, final);
    if (len >= 3 && p[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
        if (len == 3) return final ? Step{3, NO_KEY} : need_more;
        uint8_t c = p[3];
        PcKey key = (c >= 'A' && c <= 'E') ? extended(SCAN_F1 + (c - 'A')) : NO_KEY;
        return Step{4, key};
    }
    int i = 2;
    while (i < len && p[i] >= 0x30 && p[i] <= 0x3F) ++i;
    int params_end = i;
    // rxvt ends shifted keys with '$', which is an intermediate byte elsewhere.
    bool rxvt_shift = i < len && p[i] == '$' && params_end > 2;
    if (!rxvt_shift)
        while (i < len && p[i] >= 0x20 && p[i] <= 0x2F) ++i;
    if (i >= len) {
        if (len >= KEY_DECODER_MAX_PENDING) return too_long;
        if (!final) return need_more;
        return len == 2 ? Step{2, alt_code('[')} : Step{len, NO_KEY};
    }
    uint8_t last = p[i];
    if (last < 0x40 || last > 0x7E) {
        if (!rxvt_shift) return Step{i, NO_KEY};  // broken off; the byte starts anew
    }
    int consumed = i + 1;
    int first = 1, second = 1;
    read_params(p + 2, params_end - 2, first, second);
    if (params_end > 2 && p[2] >= 0x3C) {  // private: not a key, but for a mouse report
        if (decoder.mouse && p[2] == '<' && (last == 'M' || last == 'm') && i == params_end)
            return sgr_mouse(consumed, p + 2, params_end - 2, last == 'M');
        return Step{consumed, NO_KEY};
    }
    switch (last) {
    case '~':
        if (first == 200) return Step{consumed, extended(SCAN_PASTE_BEGIN)};
        if (first == 201) return Step{consumed, extended(SCAN_PASTE_END)};
        return Step{consumed, named_code(tilde_key(first), xterm_modifiers(second))};
    case '^': return Step{consumed, named_code(tilde_key(first), MOD_CTRL)};  // rxvt
    case '@': return Step{consumed, named_code(tilde_key(first), MOD_CTRL | MOD_SHIFT)};
    case '$': return Step{consumed, named_code(tilde_key(first), MOD_SHIFT)};
    case 'Z': return Step{consumed, extended(SCAN_SHIFT_TAB)};
    case 'a': return Step{consumed, named_code(K_UP, MOD_SHIFT)};  // rxvt shifted arrows
    case 'b': return Step{consumed, named_code(K_DOWN, MOD_SHIFT)};
    case 'c': return Step{consumed, named_code(K_RIGHT, MOD_SHIFT)};
    case 'd': return Step{consumed, named_code(K_LEFT, MOD_SHIFT)};
    default: break;
    }
    // ESC [ A and its modified form ESC [ 1 ; 5 A.
    int modifiers = params_end > 2 ? xterm_modifiers(second) : 0;
    return Step{consumed, named_code(letter_key(last), modifiers)};
}

// ESC O ...: the keypad's application mode and VT100 function keys.
Step decode_ss3(const uint8_t* p, int len, bool final) {
    int i = 2;
    while (i < len && ((p[i] >= '0' && p[i] <= '9') || p[i] == ';')) ++i;
    if (i >= len) {
        if (len >= KEY_DECODER_MAX_PENDING) return too_long;
        if (!final) return need_more;
        return len == 2 ? Step{2, alt_code('O')} : Step{len, NO_KEY};
    }
    uint8_t last = p[i];
    if (last < 0x40 || last > 0x7E) return Step{i, NO_KEY};
    int consumed = i + 1;
    // Modifiers come as ESC O 5 P or ESC O 1 ; 5 P: the last number counts.
    int first = 1, second = 1;
    read_params(p + 2, i - 2, first, second);
    int modifiers = xterm_modifiers(i - 2 > 0 && second == 1 ? first : second);
    switch (last) {
    case 'a': return Step{consumed, named_code(K_UP, MOD_CTRL)};  // rxvt Ctrl-arrows
    case 'b': return Step{consumed, named_code(K_DOWN, MOD_CTRL)};
    case 'c': return Step{consumed, named_code(K_RIGHT, MOD_CTRL)};
    case 'd': return Step{consumed, named_code(K_LEFT, MOD_CTRL)};
    case 'M': return Step{consumed, KEY_ENTER};  // keypad Enter
    case 'X': return Step{consumed, '='};
    case 'j': return Step{consumed, '*'};
    case 'k': return Step{consumed, '+'};
    case 'l': return Step{consumed, ','};
    case 'm': return Step{consumed, '-'};
    case 'n': return Step{consumed, '.'};
    case 'o': return Step{consumed, '/'};
    default: break;
    }
    if (last >= 'p' && last <= 'y') return Step{consumed, static_cast<PcKey>('0' + (last - 'p'))};
    return Step{consumed, named_code(letter_key(last), modifiers)};
}

// A byte of 0x80 or more that is not UTF-8: a letter with the meta bit is
// Alt and that letter. Anything else is a broken character and goes.
PcKey meta_code(uint8_t b) {
    uint8_t c = b & 0x7F;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return letter ? alt_code(c) : NO_KEY;
}

// Bytes from a UTF-8 lead: the character, or (when they are not UTF-8) a
// meta-bit Alt key.
Step decode_utf8(const uint8_t* p, int len, bool final) {
    Utf8Char c = utf8_decode(p, static_cast<size_t>(len));
    switch (c.status) {
    case Utf8Status::Valid: return Step{c.length, character_code(c.code_point)};
    case Utf8Status::Invalid: return Step{c.length, NO_KEY};
    case Utf8Status::Short:
        if (!final) return need_more;
        break;
    case Utf8Status::NoLead:
    case Utf8Status::Broken: break;
    }
    // A lead followed at once by something else was a meta-bit key; one cut
    // off after some of its continuation bytes was a broken character.
    return c.length == 1 ? Step{1, meta_code(p[0])} : Step{c.length, NO_KEY};
}

// A sequence the decoder learned: the key, or the wait for the rest of it.
bool decode_learned(const KeyDecoder& decoder, const uint8_t* p, int len, bool final, Step* step) {
    for (int k = 0; k < decoder.learned_count; ++k) {
        const LearnedKey& learned = decoder.learned[k];
        int n = len < learned.length ? len : learned.length;
        if (std::memcmp(p, learned.bytes, n) != 0) continue;
        if (n == learned.length) {
            *step = Step{n, extended(learned.scan)};
            return true;
        }
        if (!final) {
            *step = need_more;
            return true;
        }
    }
    return false;
}

// Decodes one key from the front of p.
Step decode_one(const KeyDecoder& decoder, const uint8_t* p, int len, bool final) {
    uint8_t b = p[0];
    Step learned;
    if (b == ESC && decode_learned(decoder, p, len, final, &learned)) return learned;
    if (b >= 0x80) return decode_utf8(p, len, final);
    if (b != ESC) return Step{1, plain_code(b)};
    if (len == 1) return final ? Step{1, KEY_ESC} : need_more;
    uint8_t c = p[1];
    if (c == '[') return decode_csi(decoder, p, len, final);
    if (c == 'O') return decode_ss3(p, len, final);
    if (c == ESC) {
        // Either Esc pressed twice, or Alt with a cursor or function key (ESC ESC [ A):
        // the PC has no code for the latter, so it goes whole.
        if (len == 2) return final ? Step{1, KEY_ESC} : need_more;
        if (p[2] == '[' || p[2] == 'O') {
            Step inner = decode_one(decoder, p + 1, len - 1, final);
            if (inner.consumed == 0) return need_more;
            return Step{inner.consumed + 1, NO_KEY, inner.overflow};
        }
        return Step{1, KEY_ESC};
    }
    if (c < 0x80) return Step{2, alt_code(c)};
    // Alt with a non-ASCII character: no PC code; drop the character whole.
    Step inner = decode_utf8(p + 1, len - 1, final);
    if (inner.consumed == 0) return need_more;
    return Step{inner.consumed + 1, NO_KEY};
}

// Inside a paste: the end of the paste, or the pasted text's characters.
// Control bytes but for Tab, CR and LF go: as keys they would run commands.
Step decode_pasted(const uint8_t* p, int len, bool final) {
    static const uint8_t paste_end[] = {ESC, '[', '2', '0', '1', '~'};
    constexpr int END_LENGTH = sizeof paste_end;
    uint8_t b = p[0];
    if (b == ESC) {
        int n = len < END_LENGTH ? len : END_LENGTH;
        if (std::memcmp(p, paste_end, n) != 0) return Step{1, NO_KEY};
        if (n == END_LENGTH) return Step{END_LENGTH, extended(SCAN_PASTE_END)};
        return final ? Step{1, NO_KEY} : need_more;
    }
    if (b >= 0x80) {
        Step step = decode_utf8(p, len, final);
        if (step.key != NO_KEY && (step.key & 0xFF) == 0) step.key = NO_KEY;  // no Alt keys in a paste
        return step;
    }
    if (b == KEY_TAB || b == KEY_ENTER || b == '\n') return Step{1, b};
    if (b < 0x20 || b == 127) return Step{1, NO_KEY};
    return Step{1, b};
}

void emit(const Step& step, std::deque<uint8_t>& out) {
    PcKey key = step.key;
    if (key == NO_KEY) return;
    uint8_t ch = key & 0xFF;
    if (ch != 0) {
        out.push_back(ch);
    } else {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(key >> 8));
        out.insert(out.end(), step.cell, step.cell + step.cell_count);
    }
}

void drain(KeyDecoder& decoder, bool final, std::deque<uint8_t>& out) {
    while (decoder.pending_count > 0) {
        Step step = decoder.pasting ? decode_pasted(decoder.pending, decoder.pending_count, final)
                                    : decode_one(decoder, decoder.pending, decoder.pending_count, final);
        if (step.consumed == 0 && decoder.pending_count == KEY_DECODER_MAX_PENDING)
            step = too_long;
        if (step.consumed == 0) return;
        if (step.overflow) decoder.skipping = true;
        emit(step, out);
        if (step.key == extended(SCAN_PASTE_BEGIN)) decoder.pasting = true;
        if (step.key == extended(SCAN_PASTE_END)) decoder.pasting = false;
        decoder.pending_count -= step.consumed;
        std::memmove(decoder.pending, decoder.pending + step.consumed, decoder.pending_count);
    }
}

}  // namespace

void key_decoder_reset(KeyDecoder& decoder) {
    decoder.pending_count = 0;
    decoder.skipping = false;
    decoder.pasting = false;
    decoder.learned_count = 0;
    decoder.mouse = false;
}

void key_decoder_learn(KeyDecoder& decoder, const char* sequence, uint8_t scan) {
    int length = sequence ? static_cast<int>(std::strlen(sequence)) : 0;
    if (length < 2 || length > LEARNED_KEY_MAX || sequence[0] != ESC) return;
    if (decoder.learned_count == KEY_DECODER_MAX_LEARNED) return;
    LearnedKey& learned = decoder.learned[decoder.learned_count++];
    std::memcpy(learned.bytes, sequence, length);
    learned.length = length;
    learned.scan = scan;
}

void key_decoder_feed(KeyDecoder& decoder, const uint8_t* bytes, int count,
                      std::deque<uint8_t>& out) {
    for (int i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (decoder.skipping) {
            // The rest of an overlong sequence: its parameters, then its end.
            if (b >= 0x20 && b <= 0x3F) continue;
            decoder.skipping = false;
            if (b >= 0x40 && b <= 0x7E) continue;
        }
        decoder.pending[decoder.pending_count++] = b;
        drain(decoder, false, out);
    }
}

bool key_decoder_pending(const KeyDecoder& decoder) { return decoder.pending_count > 0; }

void key_decoder_flush(KeyDecoder& decoder, std::deque<uint8_t>& out) {
    drain(decoder, true, out);
}
