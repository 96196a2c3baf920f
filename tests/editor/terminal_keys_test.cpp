// Key decoding: what terminals send, and the PC codes the editor must get.
// One table of sequences, then the cases where timing or a broken sequence
// decides: a lone Esc, keys split across reads, garbage that must not type.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/character_set.h"
#include "console/key_codes.h"
#include "console/key_decoder.h"
#include "editor_harness.h"

namespace {

std::vector<int> decode(const std::string& bytes) {
    Keys keys = decoded_keys(bytes);
    return std::vector<int>(keys.begin(), keys.end());
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
};

const std::vector<KeyCase> key_cases = {
    // Function keys, in the forms of xterm, VT220/rxvt and the Linux console.
    {"F1 xterm", "\x1bOP", {KEY_EXTENDED, SCAN_F1}},
    {"F4 xterm", "\x1bOS", {KEY_EXTENDED, SCAN_F4}},
    {"F5", "\x1b[15~", {KEY_EXTENDED, SCAN_F5}},
    {"F6", "\x1b[17~", {KEY_EXTENDED, SCAN_F6}},
    {"F10", "\x1b[21~", {KEY_EXTENDED, SCAN_F10}},
    {"F1 rxvt", "\x1b[11~", {KEY_EXTENDED, SCAN_F1}},
    {"F1 linux", "\x1b[[A", {KEY_EXTENDED, SCAN_F1}},
    {"F5 linux", "\x1b[[E", {KEY_EXTENDED, SCAN_F5}},
    {"Shift-F1", "\x1b[1;2P", {KEY_EXTENDED, SCAN_SHIFT_F1}},
    {"Ctrl-F10", "\x1b[21;5~", {KEY_EXTENDED, SCAN_CTRL_F1 + 9}},
    {"Alt-F3", "\x1b[1;3R", {KEY_EXTENDED, SCAN_ALT_F1 + 2}},
    {"F11", "\x1b[23~", {KEY_EXTENDED, SCAN_F11}},
    // Cursor keys, normal and application mode.
    {"Up", "\x1b[A", {KEY_EXTENDED, SCAN_UP}},
    {"Down", "\x1b[B", {KEY_EXTENDED, SCAN_DOWN}},
    {"Right", "\x1b[C", {KEY_EXTENDED, SCAN_RIGHT}},
    {"Left", "\x1b[D", {KEY_EXTENDED, SCAN_LEFT}},
    {"Up app", "\x1bOA", {KEY_EXTENDED, SCAN_UP}},
    {"Left app", "\x1bOD", {KEY_EXTENDED, SCAN_LEFT}},
    {"Home", "\x1b[H", {KEY_EXTENDED, SCAN_HOME}},
    {"End", "\x1b[F", {KEY_EXTENDED, SCAN_END}},
    {"Home app", "\x1bOH", {KEY_EXTENDED, SCAN_HOME}},
    {"Home vt220", "\x1b[1~", {KEY_EXTENDED, SCAN_HOME}},
    {"End vt220", "\x1b[4~", {KEY_EXTENDED, SCAN_END}},
    {"Home rxvt", "\x1b[7~", {KEY_EXTENDED, SCAN_HOME}},
    {"End rxvt", "\x1b[8~", {KEY_EXTENDED, SCAN_END}},
    {"PgUp", "\x1b[5~", {KEY_EXTENDED, SCAN_PGUP}},
    {"PgDn", "\x1b[6~", {KEY_EXTENDED, SCAN_PGDN}},
    {"Ins", "\x1b[2~", {KEY_EXTENDED, SCAN_INS}},
    {"Del", "\x1b[3~", {KEY_EXTENDED, SCAN_DEL}},
    {"Shift-Up is Up", "\x1b[1;2A", {KEY_EXTENDED, SCAN_UP}},
    {"Ctrl-Left", "\x1b[1;5D", {KEY_EXTENDED, SCAN_CTRL_LEFT}},
    {"Ctrl-Right rxvt", "\x1bOc", {KEY_EXTENDED, SCAN_CTRL_RIGHT}},
    // Ctrl-PgUp and Ctrl-PgDn: start and end of file.
    {"Ctrl-PgUp", "\x1b[5;5~", {KEY_EXTENDED, SCAN_CTRL_PGUP}},
    {"Ctrl-PgDn", "\x1b[6;5~", {KEY_EXTENDED, SCAN_CTRL_PGDN}},
    {"Ctrl-PgUp rxvt", "\x1b[5^", {KEY_EXTENDED, SCAN_CTRL_PGUP}},
    {"Ctrl-PgDn rxvt", "\x1b[6^", {KEY_EXTENDED, SCAN_CTRL_PGDN}},
    {"Shift-PgUp rxvt", "\x1b[5$", {KEY_EXTENDED, SCAN_PGUP}},
    {"Shift-Tab", "\x1b[Z", {KEY_EXTENDED, SCAN_SHIFT_TAB}},
    // Ctrl-Home and Ctrl-End, which go to the start and the end of the file too.
    {"Ctrl-Home", "\x1b[1;5H", {KEY_EXTENDED, SCAN_CTRL_HOME}},
    {"Ctrl-End", "\x1b[1;5F", {KEY_EXTENDED, SCAN_CTRL_END}},
    {"Ctrl-Home rxvt", "\x1b[7^", {KEY_EXTENDED, SCAN_CTRL_HOME}},
    {"Ctrl-End rxvt", "\x1b[8^", {KEY_EXTENDED, SCAN_CTRL_END}},
    // Alt-letters by Esc prefix, in either case, and by the meta bit.
    {"Alt-W", "\x1bw", {KEY_EXTENDED, SCAN_ALT_W}},
    {"Alt-R", "\x1br", {KEY_EXTENDED, SCAN_ALT_R}},
    {"Alt-S", "\x1bs", {KEY_EXTENDED, SCAN_ALT_S}},
    {"Alt-F", "\x1b" "f", {KEY_EXTENDED, SCAN_ALT_F}},
    {"Alt-X", "\x1bx", {KEY_EXTENDED, SCAN_ALT_X}},
    {"Alt-N", "\x1bn", {KEY_EXTENDED, SCAN_ALT_N}},
    {"Alt-Q", "\x1bq", {KEY_EXTENDED, alt_letter_scan('Q')}},
    {"Alt-A", "\x1b" "a", {KEY_EXTENDED, alt_letter_scan('A')}},
    {"Alt-Z", "\x1bz", {KEY_EXTENDED, alt_letter_scan('Z')}},
    {"Alt-M", "\x1bm", {KEY_EXTENDED, alt_letter_scan('M')}},
    {"Alt-shift-X", "\x1bX", {KEY_EXTENDED, SCAN_ALT_X}},
    {"Alt-1", "\x1b" "1", {KEY_EXTENDED, SCAN_ALT_1}},
    {"Alt-0", "\x1b" "0", {KEY_EXTENDED, SCAN_ALT_0}},
    {"Alt-Backspace", "\x1b\x7f", {KEY_EXTENDED, SCAN_ALT_BACKSPACE}},
    {"meta X", "\xf8", {KEY_EXTENDED, SCAN_ALT_X}},
    {"meta S", "\xf3", {KEY_EXTENDED, SCAN_ALT_S}},
    {"meta shifted F", "\xc6", {KEY_EXTENDED, SCAN_ALT_F}},
    // Ordinary keys: control codes pass raw, Backspace is 8 either way.
    {"letters", "aZ~", {'a', 'Z', '~'}},
    {"Enter", "\r", {KEY_ENTER}},
    {"Ctrl-J", "\n", {ctrl_key('J')}},
    {"Tab", "\t", {KEY_TAB}},
    {"Backspace DEL", "\x7f", {KEY_BACKSPACE}},
    {"Backspace ^H", "\x08", {KEY_BACKSPACE}},
    {"Ctrl-S Ctrl-Q", "\x13\x11", {ctrl_key('S'), ctrl_key('Q')}},
    {"Ctrl-Z Ctrl-C", "\x1a\x03", {ctrl_key('Z'), ctrl_key('C')}},
    {"Ctrl-K Ctrl-Y", "\x0b\x19", {ctrl_key('K'), ctrl_key('Y')}},
    {"Ctrl-@ is never a lone 0", std::string("\0", 1), {KEY_EXTENDED, SCAN_CTRL_AT}},
    {"keypad Enter", "\x1bOM", {KEY_ENTER}},
    {"keypad digit", "\x1bOq", {'1'}},
    // Typed non-ASCII characters become their code page 437 byte.
    {"e acute", "\xc3\xa9", {0x82}},
    {"pound", "\xc2\xa3", {0x9C}},
    {"box corner", "\xe2\x94\x8c", {0xDA}},
    {"shade", "\xe2\x96\x91", {0xB0}},
    {"beta as sharp s", "\xce\xb2", {0xE1}},
    {"no-break space is a blank, not tab fill", "\xc2\xa0", {' '}},
    // ... and characters without one are ignored.
    {"euro sign", "\xe2\x82\xac", {}},
    {"CJK", "a\xe4\xb8\xad" "b", {'a', 'b'}},
    {"emoji", "\xf0\x9f\x98\x80", {}},
    // Glyph pictures of control codes would arrive as commands: refused.
    {"section sign", "\xc2\xa7", {}},
    {"left arrow glyph", "\xe2\x86\x90", {}},
    // Unknown and broken sequences vanish whole; the next key survives.
    {"focus report", "\x1b[Ix", {'x'}},
    {"mouse report", "\x1b[<0;12;5Mx", {'x'}},
    {"unknown tilde key", "\x1b[99~x", {'x'}},
    {"Alt-arrow", "\x1b\x1b[Ax", {'x'}},
    {"Alt with accented letter", "\x1b\xc3\xa9x", {'x'}},
    {"broken UTF-8", "\xe2\x82x", {'x'}},
    {"stray continuation", "\x80\xbfx", {'x'}},
    {"overlong UTF-8", "\xe0\x80\xafx", {'x'}},
    {"surrogate", "\xed\xa0\x80x", {'x'}},
    {"sequence cut by Esc", "\x1b[1;\x1b[A", {KEY_EXTENDED, SCAN_UP}},
    // A marked paste is its text between its two marks: no key sequence, no
    // Esc and no control code inside it but Tab, CR and LF; characters as typed.
    {"paste", "\x1b[200~a\tb\r\nc\x1b[201~x",
     {KEY_EXTENDED, SCAN_PASTE_BEGIN, 'a', KEY_TAB, 'b', KEY_ENTER, '\n', 'c', KEY_EXTENDED, SCAN_PASTE_END, 'x'}},
    {"keys inside a paste are text", "\x1b[200~\x1b[A\x1bx\x19\x0b\x7f\x1b[201~\x1b[A",
     {KEY_EXTENDED, SCAN_PASTE_BEGIN, '[', 'A', 'x', KEY_EXTENDED, SCAN_PASTE_END, KEY_EXTENDED, SCAN_UP}},
    {"characters inside a paste", "\x1b[200~\xc3\xa9\xe2\x82\xac\xc2\xa7\xf8\x1b[201~",
     {KEY_EXTENDED, SCAN_PASTE_BEGIN, 0x82, KEY_EXTENDED, SCAN_PASTE_END}},
    {"an Esc just before the paste's end", "\x1b[200~a\x1b\x1b[201~b",
     {KEY_EXTENDED, SCAN_PASTE_BEGIN, 'a', KEY_EXTENDED, SCAN_PASTE_END, 'b'}},
};

TEST(KeyDecoder, TerminalSequencesBecomePcCodes) {
    charset_reset(false);  // the PC's own keyboard, as in the default mode
    for (const KeyCase& c : key_cases) EXPECT_EQ(decode(c.bytes), c.codes) << c.name;
}

TEST(KeyDecoder, AltLettersFollowThePcKeyboardRows) {
    // Scan codes run along the keyboard's rows, from Q, A and Z.
    const struct {
        const char* letters;
        int first_scan;
    } rows[] = {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}};
    for (const auto& row : rows) {
        for (int i = 0; row.letters[i]; ++i) {
            std::string lower = std::string("\x1b") + row.letters[i];
            std::string meta(1, static_cast<char>(row.letters[i] | 0x80));
            std::vector<int> expected = {KEY_EXTENDED, row.first_scan + i};
            EXPECT_EQ(decode(lower), expected) << row.letters[i];
            EXPECT_EQ(decode(meta), expected) << "meta " << row.letters[i];
        }
    }
}

TEST(KeyDecoder, KeysSplitAcrossReadsDecodeWhole) {
    for (const KeyCase& c : key_cases) {
        KeyDecoder decoder;
        key_decoder_reset(decoder);
        std::deque<uint8_t> out;
        for (char ch : c.bytes) {
            uint8_t b = static_cast<uint8_t>(ch);
            key_decoder_feed(decoder, &b, 1, out);
        }
        key_decoder_flush(decoder, out);
        EXPECT_EQ(std::vector<int>(out.begin(), out.end()), c.codes) << c.name;
    }
}

TEST(KeyDecoder, EscWaitsForThePauseThenIsEsc) {
    KeyDecoder decoder;
    key_decoder_reset(decoder);
    std::deque<uint8_t> out;
    const uint8_t esc = 27;
    key_decoder_feed(decoder, &esc, 1, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(key_decoder_pending(decoder));
    key_decoder_flush(decoder, out);
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{KEY_ESC});
    EXPECT_FALSE(key_decoder_pending(decoder));
}

TEST(KeyDecoder, CompleteKeysDoNotWaitForThePause) {
    // A finished sequence must be there at once, not after the Esc delay.
    for (std::string bytes : {"\x1b[A", "\x1bOP", "\x1bx", "\x1b[5;5~", "\xc3\xa9", "q"}) {
        KeyDecoder decoder;
        key_decoder_reset(decoder);
        std::deque<uint8_t> out;
        key_decoder_feed(decoder, reinterpret_cast<const uint8_t*>(bytes.data()),
                         static_cast<int>(bytes.size()), out);
        EXPECT_FALSE(out.empty()) << bytes;
        EXPECT_FALSE(key_decoder_pending(decoder)) << bytes;
    }
}

TEST(KeyDecoder, PausesResolveWhatWasCutShort) {
    struct Cut {
        std::string bytes;
        std::vector<int> codes;
    };
    const Cut cuts[] = {
        {"\x1b\x1b", {KEY_ESC, KEY_ESC}},       // Esc pressed twice
        {"\x1b[", {KEY_EXTENDED, SCAN_ALT_LEFT_BRACKET}},           // Alt-[
        {"\x1bO", {KEY_EXTENDED, alt_letter_scan('O')}},           // Alt-O
        {"\x1b[1;5", {}},             // a sequence that never finished
        {"\xe1", {KEY_EXTENDED, alt_letter_scan('A')}},            // meta-bit Alt-A, not a UTF-8 lead after all
        {"\xdf", {}},                 // half a character, and no letter
    };
    for (const Cut& cut : cuts) EXPECT_EQ(decode(cut.bytes), cut.codes) << cut.bytes;
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotKept) {
    std::string bytes = "\x1b[" + std::string(200, '1') + "~x";
    EXPECT_EQ(decode(bytes), std::vector<int>{'x'});
}

}  // namespace
