// A 64-bit hash of a stream of bytes, fed in pieces of any size: the same
// bytes give the same value however they were cut. Eight bytes a step, so
// that hashing a file while it loads costs little beside reading it. Not for
// secrets: it tells one text from another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ByteHash {
    uint64_t state = 0x243F6A8885A308D3u;
    uint64_t length = 0;
    uint8_t tail[8];
    unsigned held = 0;  // bytes in tail
};

inline uint64_t mix_word(uint64_t state, uint64_t word) {
    state = (state ^ word) * 0x9E3779B97F4A7C15u;
    return state ^ (state >> 29);
}

inline void hash_bytes(ByteHash* hash, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    hash->length += count;
    while (hash->held && count) {
        hash->tail[hash->held++] = *p++;
        --count;
        if (hash->held == 8) {
            uint64_t word;
            std::memcpy(&word, hash->tail, 8);
            hash->state = mix_word(hash->state, word);
            hash->held = 0;
        }
    }
    uint64_t state = hash->state;
    for (; count >= 8; p += 8, count -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        state = mix_word(state, word);
    }
    hash->state = state;
    if (count) std::memcpy(hash->tail, p, count);
    hash->held = static_cast<unsigned>(count);
}

inline uint64_t hash_value(const ByteHash& hash) {
    uint8_t last[8] = {};
    std::memcpy(last, hash.tail, hash.held);
    uint64_t word;
    std::memcpy(&word, last, 8);
    uint64_t state = mix_word(mix_word(hash.state, word), hash.length);
    return mix_word(state, 0x452821E638D01377u);
}

inline uint64_t hash_of(const void* bytes, size_t count) {
    ByteHash hash;
    hash_bytes(&hash, bytes, count);
    return hash_value(hash);
}
