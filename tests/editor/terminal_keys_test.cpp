// Key decoding: what terminals send, and the PC codes the editor must get.
// One table of sequences, then the cases where timing or a broken sequence
// decides: a lone Esc, keys split across reads, garbage that must not type.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/key_decoder.h"

namespace {

// Feeds bytes in one go and flushes, as after the Esc delay.
std::vector<int> decode(const std::string& bytes) {
    KeyDecoder decoder;
    key_decoder_reset(decoder);
    std::deque<uint8_t> out;
    key_decoder_feed(decoder, reinterpret_cast<const uint8_t*>(bytes.data()),
                     static_cast<int>(bytes.size()), out);
    key_decoder_flush(decoder, out);
    return std::vector<int>(out.begin(), out.end());
}

struct KeyCase {
    const char* name;
    std::string bytes;
    std::vector<int> codes;
};

const std::vector<KeyCase> key_cases = {
    // Function keys, in the forms of xterm, VT220/rxvt and the Linux console.
    {"F1 xterm", "\x1bOP", {0, 59}},
    {"F4 xterm", "\x1bOS", {0, 62}},
    {"F5", "\x1b[15~", {0, 63}},
    {"F6", "\x1b[17~", {0, 64}},
    {"F10", "\x1b[21~", {0, 68}},
    {"F1 rxvt", "\x1b[11~", {0, 59}},
    {"F1 linux", "\x1b[[A", {0, 59}},
    {"F5 linux", "\x1b[[E", {0, 63}},
    {"Shift-F1", "\x1b[1;2P", {0, 84}},
    {"Ctrl-F10", "\x1b[21;5~", {0, 103}},
    {"Alt-F3", "\x1b[1;3R", {0, 106}},
    {"F11", "\x1b[23~", {0, 133}},
    // Cursor keys, normal and application mode.
    {"Up", "\x1b[A", {0, 72}},
    {"Down", "\x1b[B", {0, 80}},
    {"Right", "\x1b[C", {0, 77}},
    {"Left", "\x1b[D", {0, 75}},
    {"Up app", "\x1bOA", {0, 72}},
    {"Left app", "\x1bOD", {0, 75}},
    {"Home", "\x1b[H", {0, 71}},
    {"End", "\x1b[F", {0, 79}},
    {"Home app", "\x1bOH", {0, 71}},
    {"Home vt220", "\x1b[1~", {0, 71}},
    {"End vt220", "\x1b[4~", {0, 79}},
    {"Home rxvt", "\x1b[7~", {0, 71}},
    {"End rxvt", "\x1b[8~", {0, 79}},
    {"PgUp", "\x1b[5~", {0, 73}},
    {"PgDn", "\x1b[6~", {0, 81}},
    {"Ins", "\x1b[2~", {0, 82}},
    {"Del", "\x1b[3~", {0, 83}},
    {"Shift-Up is Up", "\x1b[1;2A", {0, 72}},
    {"Ctrl-Left", "\x1b[1;5D", {0, 115}},
    {"Ctrl-Right rxvt", "\x1bOc", {0, 116}},
    // Ctrl-PgUp and Ctrl-PgDn: start and end of file.
    {"Ctrl-PgUp", "\x1b[5;5~", {0, 132}},
    {"Ctrl-PgDn", "\x1b[6;5~", {0, 118}},
    {"Ctrl-PgUp rxvt", "\x1b[5^", {0, 132}},
    {"Ctrl-PgDn rxvt", "\x1b[6^", {0, 118}},
    {"Shift-PgUp rxvt", "\x1b[5$", {0, 73}},
    {"Shift-Tab", "\x1b[Z", {0, 15}},
    // Alt-letters by Esc prefix, in either case, and by the meta bit.
    {"Alt-W", "\x1bw", {0, 17}},
    {"Alt-R", "\x1br", {0, 19}},
    {"Alt-S", "\x1bs", {0, 31}},
    {"Alt-F", "\x1b" "f", {0, 33}},
    {"Alt-X", "\x1bx", {0, 45}},
    {"Alt-N", "\x1bn", {0, 49}},
    {"Alt-Q", "\x1bq", {0, 16}},
    {"Alt-A", "\x1b" "a", {0, 30}},
    {"Alt-Z", "\x1bz", {0, 44}},
    {"Alt-M", "\x1bm", {0, 50}},
    {"Alt-shift-X", "\x1bX", {0, 45}},
    {"Alt-1", "\x1b" "1", {0, 120}},
    {"Alt-0", "\x1b" "0", {0, 129}},
    {"Alt-Backspace", "\x1b\x7f", {0, 14}},
    {"meta X", "\xf8", {0, 45}},
    {"meta S", "\xf3", {0, 31}},
    {"meta shifted F", "\xc6", {0, 33}},
    // Ordinary keys: control codes pass raw, Backspace is 8 either way.
    {"letters", "aZ~", {'a', 'Z', '~'}},
    {"Enter", "\r", {13}},
    {"Ctrl-J", "\n", {10}},
    {"Tab", "\t", {9}},
    {"Backspace DEL", "\x7f", {8}},
    {"Backspace ^H", "\x08", {8}},
    {"Ctrl-S Ctrl-Q", "\x13\x11", {19, 17}},
    {"Ctrl-Z Ctrl-C", "\x1a\x03", {26, 3}},
    {"Ctrl-K Ctrl-Y", "\x0b\x19", {11, 25}},
    {"Ctrl-@ is never a lone 0", std::string("\0", 1), {0, 3}},
    {"keypad Enter", "\x1bOM", {13}},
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
    {"sequence cut by Esc", "\x1b[1;\x1b[A", {0, 72}},
};

TEST(KeyDecoder, TerminalSequencesBecomePcCodes) {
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
            std::vector<int> expected = {0, row.first_scan + i};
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
    EXPECT_EQ(std::vector<int>(out.begin(), out.end()), std::vector<int>{27});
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
        {"\x1b\x1b", {27, 27}},       // Esc pressed twice
        {"\x1b[", {0, 26}},           // Alt-[
        {"\x1bO", {0, 24}},           // Alt-O
        {"\x1b[1;5", {}},             // a sequence that never finished
        {"\xe1", {0, 30}},            // meta-bit Alt-A, not a UTF-8 lead after all
        {"\xdf", {}},                 // half a character, and no letter
    };
    for (const Cut& cut : cuts) EXPECT_EQ(decode(cut.bytes), cut.codes) << cut.bytes;
}

TEST(KeyDecoder, EndlessSequenceIsDroppedNotKept) {
    std::string bytes = "\x1b[" + std::string(200, '1') + "~x";
    EXPECT_EQ(decode(bytes), std::vector<int>{'x'});
}

}  // namespace
