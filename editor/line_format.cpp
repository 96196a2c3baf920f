// The line format's conversions. Most text is neither tab nor blank, so the
// bytes between tabs go across in one copy, and the text's end is looked
// for sixteen columns at a time where the processor can.
#include "line_format.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

int expand_tabs(const uint8_t* bytes, int length, uint8_t* text) {
    int index = 0;
    for (int i = 0; i < length && index < LINE_WIDTH;) {
        if (bytes[i] == TAB) {
            int stop = tab_end(index);
            std::memset(text + index, TAB_FILL, static_cast<size_t>(stop - index));
            index = stop;
            ++i;
            continue;
        }
        // The bytes up to the next TAB go across as they are.
        const void* tab = std::memchr(bytes + i, TAB, static_cast<size_t>(length - i));
        int n = (tab ? static_cast<int>(static_cast<const uint8_t*>(tab) - bytes) : length) - i;
        if (n > LINE_WIDTH - index) n = LINE_WIDTH - index;
        std::memcpy(text + index, bytes + i, static_cast<size_t>(n));
        index += n;
        i += n;
    }
    std::memset(text + index, ' ', static_cast<size_t>(LINE_WIDTH - index));
    return index;
}

int compress_tabs(const uint8_t* text, uint8_t* bytes) { return compress_columns(text, text_length(text), bytes); }

int compress_columns(const uint8_t* text, int n, uint8_t* bytes) {
    int out = 0;
    for (int i = 0; i < n;) {
        if (text[i] != TAB_FILL) {
            // The bytes up to the next tab fill go across as they are.
            const void* fill = std::memchr(text + i, TAB_FILL, static_cast<size_t>(n - i));
            int stretch = (fill ? static_cast<int>(static_cast<const uint8_t*>(fill) - text) : n) - i;
            std::memcpy(bytes + out, text + i, static_cast<size_t>(stretch));
            out += stretch;
            i += stretch;
            continue;
        }
        int run = 0;
        while (i < n && text[i] == TAB_FILL) ++i, ++run;
        for (int tabs = (run + TAB_WIDTH - 1) / TAB_WIDTH; tabs > 0; --tabs) bytes[out++] = TAB;
    }
    return out;
}

int text_length(const uint8_t* text) {
    int n = LINE_WIDTH;
#if defined(__SSE2__)
    // Sixteen columns at a time from the end, while they are all blank or tab fill.
    const __m128i blank = _mm_set1_epi8(' '), fill = _mm_set1_epi8(static_cast<char>(TAB_FILL));
    for (; n >= 16; n -= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n - 16));
        auto empty = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(v, fill))));
        unsigned kept = ~empty & 0xFFFFu;
        if (kept) return n - 16 + (32 - __builtin_clz(kept));
    }
#endif
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == TAB_FILL)) --n;
    return n;
}
