// A 64-bit hash of a stream of bytes, fed in pieces of any size: the same
// bytes give the same value however they were cut. Four lanes of eight bytes
// a step, which the processor works on side by side, so that hashing a file
// while it loads costs little beside reading it. Not for secrets: it tells
// one text from another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t HASH_BLOCK = 32;

struct ByteHash {
    uint64_t lanes[4] = {0x243F6A8885A308D3u, 0x13198A2E03707344u, 0xA4093822299F31D0u, 0x082EFA98EC4E6C89u};
    uint64_t length = 0;
    uint8_t tail[HASH_BLOCK];
    size_t held = 0;  // bytes in tail
};

inline uint64_t mix_word(uint64_t state, uint64_t word) {
    state = (state ^ word) * 0x9E3779B97F4A7C15u;
    return state ^ (state >> 29);
}

inline void mix_block(uint64_t* lanes, const uint8_t* block) {
    uint64_t words[4];
    std::memcpy(words, block, HASH_BLOCK);
    for (int i = 0; i < 4; ++i) lanes[i] = mix_word(lanes[i], words[i]);
}

inline void hash_bytes(ByteHash* hash, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    hash->length += count;
    if (hash->held) {
        size_t take = HASH_BLOCK - hash->held < count ? HASH_BLOCK - hash->held : count;
        std::memcpy(hash->tail + hash->held, p, take);
        hash->held += take;
        p += take;
        count -= take;
        if (hash->held < HASH_BLOCK) return;
        mix_block(hash->lanes, hash->tail);
        hash->held = 0;
    }
    uint64_t lanes[4] = {hash->lanes[0], hash->lanes[1], hash->lanes[2], hash->lanes[3]};
    for (; count >= HASH_BLOCK; p += HASH_BLOCK, count -= HASH_BLOCK) mix_block(lanes, p);
    std::memcpy(hash->lanes, lanes, sizeof lanes);
    if (count) std::memcpy(hash->tail, p, count);
    hash->held = count;
}

inline uint64_t hash_value(const ByteHash& hash) {
    uint8_t last[HASH_BLOCK] = {};
    if (hash.held) std::memcpy(last, hash.tail, hash.held);
    uint64_t lanes[4] = {hash.lanes[0], hash.lanes[1], hash.lanes[2], hash.lanes[3]};
    mix_block(lanes, last);
    uint64_t state = mix_word(lanes[0], hash.length);
    for (int i = 1; i < 4; ++i) state = mix_word(state, lanes[i]);
    return mix_word(state, 0x452821E638D01377u);
}

inline uint64_t hash_of(const void* bytes, size_t count) {
    ByteHash hash;
    hash_bytes(&hash, bytes, count);
    return hash_value(hash);
}
