// Turns the bytes a terminal sends into PC key codes: an ordinary key is its
// character code, an extended key 0 followed by its scan code. Pure code, no
// clock and no terminal: the caller says when a pause ended a sequence.
// A sequence that means no PC key is dropped whole, never typed as text.
// A marked paste (bracketed paste) comes between SCAN_PASTE_BEGIN and
// SCAN_PASTE_END as its text alone: no byte of it is read as a key sequence.
#pragma once

#include <cstdint>
#include <deque>

constexpr int KEY_DECODER_MAX_PENDING = 32;
constexpr int KEY_DECODER_MAX_LEARNED = 4;
constexpr int LEARNED_KEY_MAX = 16;

// A sequence the terminal's description names for a key, beside the forms
// that are decoded anyway.
struct LearnedKey {
    uint8_t bytes[LEARNED_KEY_MAX];
    int length;
    uint8_t scan;
};

struct KeyDecoder {
    uint8_t pending[KEY_DECODER_MAX_PENDING];  // bytes of a key not yet complete
    int pending_count;
    bool skipping;  // inside a sequence too long to be a key, until its end
    bool pasting;   // inside a marked paste, until its end
    LearnedKey learned[KEY_DECODER_MAX_LEARNED];
    int learned_count;
    // Mouse reports become keys: a press of the left button SCAN_MOUSE_CLICK
    // with its cell, the wheel's notches SCAN_WHEEL_UP and _DOWN; every other
    // report goes. Off, they go whole as any sequence that is no key.
    bool mouse;
};

// Forgets what is pending and what was learned; the mouse off.
void key_decoder_reset(KeyDecoder& decoder);
// The extended key `scan` comes as `sequence` too. Only a sequence that
// starts with Esc and has more after it is taken, so that no typed text is
// ever read as the key.
void key_decoder_learn(KeyDecoder& decoder, const char* sequence, uint8_t scan);
// Decodes what can be decoded and appends the PC codes to out; bytes that may
// still grow into a longer key stay pending.
void key_decoder_feed(KeyDecoder& decoder, const uint8_t* bytes, int count,
                      std::deque<uint8_t>& out);
// True while bytes wait for the rest of their key (a lone Esc, for one).
bool key_decoder_pending(const KeyDecoder& decoder);
// The pause after the pending bytes was long enough: nothing more belongs to
// them. A lone Esc becomes the Esc key; an unfinished sequence is dropped.
void key_decoder_flush(KeyDecoder& decoder, std::deque<uint8_t>& out);
