// Each format has its reader, made from one template by the format's rules,
// so that the default one stays as plain as it was; the format is picked
// once for the rest of a load, and once for each line read on its own.
// Ordinary bytes go across in stretches, found sixteen at a time where the
// processor can. Every line is read from bytes at hand: at its start more
// bytes stand ready than any line takes, or else the rest of the file.
#include "text_reader.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console.h"

namespace {

// More than any line takes: at most UTF8_MAX bytes a column, and a line end.
constexpr size_t LOOKAHEAD = 8 * LINE_WIDTH;
// Bytes read at a time into the line store, few enough that a line is still
// in the cache when the store closes the gap before it.
constexpr size_t READ_CHUNK = 64u << 10;

// Reads on after the unread bytes, which move to the start of the room.
size_t read_more(TextReader* reader) {
    size_t unread = reader->len - reader->pos;
    uint8_t* to = nullptr;
    size_t room = 0;
    if (reader->into_store) to = packed_space(unread + LOOKAHEAD, &room);
    if (!to) {
        to = reader->buffer;
        room = sizeof reader->buffer;
    }
    std::memmove(to, reader->bytes + reader->pos, unread);
    size_t asked = room - unread < READ_CHUNK ? room - unread : READ_CHUNK;
    size_t got = read_stream(&reader->file, to + unread, asked);
    reader->ended = got < asked;
    reader->bytes = to;
    reader->pos = 0;
    reader->len = unread + got;
    return reader->len;
}

// Makes at least `want` unread bytes stand at hand, fewer only where the file
// ends; the number at hand. The unread bytes may move.
inline size_t read_ahead(TextReader* reader, size_t want) {
    size_t unread = reader->len - reader->pos;
    if (unread >= want || reader->ended) return unread;
    return read_more(reader);
}

// The next byte, or -1 at the end of the file.
int next_byte(TextReader* reader) {
    if (reader->pos == reader->len && read_ahead(reader, 1) == 0) return -1;
    return reader->bytes[reader->pos++];
}

inline void note_problem(TextScan* scan, TextProblem problem, int index) {
    if (scan->problem != TextProblem::None) return;
    scan->problem = problem;
    scan->problem_line = scan->line;
    scan->problem_col = index + 1;
}

void note_line_end(TextScan* scan, bool lf) {
    if (!scan->lf && !scan->crlf) scan->lf_first = lf;
    (lf ? scan->lf : scan->crlf) = true;
}

inline __attribute__((always_inline)) void store_byte(TextLine* line, int* index, int byte, TextScan* scan) {
    if (byte == TAB || byte == TAB_FILL) {
        if (byte == TAB_FILL) note_problem(scan, TextProblem::FillByte, *index);
        int stop = tab_end(*index);
        std::memset(line->text + *index, TAB_FILL, static_cast<size_t>(stop - *index));
        *index = stop;
    } else if (byte == 0) {
        note_problem(scan, TextProblem::ZeroByte, *index);
        line->text[(*index)++] = ' ';
    } else {
        line->text[(*index)++] = static_cast<uint8_t>(byte);
    }
}

// The bytes that a reader does not copy as they are: TAB, tab fill, 0 and CR;
// LF too where it ends lines, and every byte of 0x80 or more where the codec
// decodes them.
template <TextFormat F>
struct SpecialBytes {
    bool is[256] = {};
    constexpr SpecialBytes() {
        is[TAB] = is[TAB_FILL] = is[0] = is[13] = true;
        if (lf_ends_lines(F)) is[10] = true;
        if (decodes_high_bytes(F))
            for (int b = 0x80; b < 256; ++b) is[b] = true;
    }
};
template <TextFormat F>
constexpr SpecialBytes<F> special;

// The number of ordinary bytes at the start of bytes[0 .. limit): sixteen
// bytes are tested at a time where the processor can, eight elsewhere.
template <TextFormat F>
inline __attribute__((always_inline)) size_t ordinary_run(const uint8_t* bytes, size_t limit) {
    constexpr bool unix_lines = lf_ends_lines(F), decoded = decodes_high_bytes(F);
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8(TAB), cr = _mm_set1_epi8(13), fill = _mm_set1_epi8(-1);
    const __m128i lf = _mm_set1_epi8(10), zero = _mm_setzero_si128();
    for (; n + 16 <= limit; n += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, fill), _mm_cmpeq_epi8(v, zero)));
        if (unix_lines) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(hit);
        if (decoded) mask |= _mm_movemask_epi8(v);  // the high bit of every byte
        if (mask) return n + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#else
    // A byte of x is zero exactly where x - 1 borrows into a clear high bit.
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    auto has_zero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    for (uint64_t w; n + 8 <= limit; n += 8) {
        std::memcpy(&w, bytes + n, 8);
        if (has_zero(w) | has_zero(w ^ (ones * TAB)) | has_zero(w ^ (ones * 13)) | has_zero(~w)) break;
        if (unix_lines && has_zero(w ^ (ones * 10))) break;
        if (decoded && (w & highs)) break;
    }
#endif
    while (n < limit && !special<F>.is[bytes[n]]) ++n;
    return n;
}

// Stores one character that starts with byte, just taken; where the codec
// decodes high bytes, one of 0x80 or more starts a character that is read whole.
template <TextFormat F>
inline __attribute__((always_inline)) void store_char(TextReader* reader, TextLine* line, int* index, int byte,
                                                      TextScan* scan) {
    constexpr TextCodec codec = codec_of(F);
    if (!decodes_high_bytes(F) || byte < 0x80) {
        store_byte(line, index, byte, scan);
        return;
    }
    const uint8_t* at = reader->bytes + reader->pos - 1;
    size_t left = reader->len - reader->pos + 1;
    uint8_t kept;
    if (int n = codec.decode_kept(at, left, &kept)) {
        reader->pos += static_cast<size_t>(n - 1);
        line->text[(*index)++] = kept;
        return;
    }
    DecodedChar c = codec.decode_char(at, left, true);
    reader->pos += static_cast<size_t>(c.length - 1);
    if (c.problem != TextProblem::None) note_problem(scan, c.problem, *index);
    // The raw bytes of a broken sequence go in as far as the line has room:
    // such a file is read-only, so nothing cut off here can be lost.
    for (int i = 0; i < c.count && *index < LINE_WIDTH; ++i) store_byte(line, index, c.bytes[i], scan);
}

#if defined(__SSE2__)
// Text whose codec decodes high bytes, sixteen bytes at a time: ASCII that
// takes no rule goes across as it is, a tab becomes its fill, and each common
// character that a byte
// keeps becomes that byte. Stops before any other byte, and where fewer than
// sixteen bytes are left at hand or in the record. A store may copy up to
// fifteen bytes ahead of the text; those are blanked again at the stop, so
// that the record holds blanks behind its text as before.
template <TextFormat F>
void decoded_stretch(TextReader* reader, TextLine* line, int* index) {
    constexpr TextCodec codec = codec_of(F);
    const __m128i tab = _mm_set1_epi8(TAB), cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10);
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* bytes = reader->bytes;
    size_t pos = reader->pos, len = reader->len;
    int at = *index;
    while (at + 16 <= LINE_WIDTH && pos + 16 <= len) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + pos));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)),
                                   _mm_cmpeq_epi8(v, zero));
        if (lf_ends_lines(F)) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(hit) | _mm_movemask_epi8(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line->text + at), v);
        int k = mask ? __builtin_ctz(static_cast<unsigned>(mask)) : 16;
        at += k;
        pos += static_cast<size_t>(k);
        if (k == 16) continue;
        if (bytes[pos] == TAB && at + 16 <= LINE_WIDTH) {
            // A tab: fill to the next stop; the fill stored past it lies ahead of the text.
            std::memset(line->text + at, TAB_FILL, 8);
            at = tab_end(at);
            ++pos;
            continue;
        }
        uint8_t byte;
        int n = bytes[pos] >= 0x80 ? codec.decode_kept(bytes + pos, len - pos, &byte) : 0;
        if (n == 0) break;
        line->text[at++] = byte;
        pos += static_cast<size_t>(n);
        // Characters that follow at once (a line of box drawing, say) need no new stretch.
        while (at < LINE_WIDTH && pos < len && bytes[pos] >= 0x80 &&
               (n = codec.decode_kept(bytes + pos, len - pos, &byte)) != 0) {
            line->text[at++] = byte;
            pos += static_cast<size_t>(n);
        }
    }
    // Every store started at or before the stop: at most fifteen bytes ahead.
    std::memset(line->text + at, ' ', static_cast<size_t>(LINE_WIDTH - at < 16 ? LINE_WIDTH - at : 16));
    reader->pos = pos;
    *index = at;
}
#endif

template <TextFormat F>
LineEnd read_line_as(TextReader* reader, TextLine* line, TextScan* scan) {
    constexpr bool unix_lines = lf_ends_lines(F), decoded = decodes_high_bytes(F);
    int index = 0;
    while (index < LINE_WIDTH) {
        if (reader->pos == reader->len && read_ahead(reader, LOOKAHEAD) == 0) {
            scan->last_empty = index == 0;
            line->end = static_cast<uint8_t>(index);
            return LineEnd::EndOfFile;
        }
#if defined(__SSE2__)
        if (decoded) {
            decoded_stretch<F>(reader, line, &index);
            if (index == LINE_WIDTH) break;
            if (reader->pos == reader->len) continue;
        }
#endif
        // Ordinary bytes go across in one stretch, up to the next special
        // byte, the end of the bytes at hand or the end of the record.
        const uint8_t* from = reader->bytes + reader->pos;
        size_t left = reader->len - reader->pos;
        size_t room = static_cast<size_t>(LINE_WIDTH - index);
        size_t limit = left < room ? left : room;
        size_t n = ordinary_run<F>(from, limit);
        std::memcpy(line->text + index, from, n);
        index += static_cast<int>(n);
        reader->pos += n;
        if (n == limit) continue;
        int byte = reader->bytes[reader->pos++];
        if (unix_lines && byte == 10) {
            note_line_end(scan, true);
            line->end = static_cast<uint8_t>(index);
            return LineEnd::Break;
        }
        if (byte == 13) {
            int after = next_byte(reader);
            if (after == 10) {
                if (unix_lines) note_line_end(scan, false);
                line->end = static_cast<uint8_t>(index);
                return LineEnd::Break;
            }
            // No save writes a CR alone back: it would end the line.
            note_problem(scan, TextProblem::LoneCr, index);
            if constexpr (strict_bytes(F)) {
                // A strict format shows the file as it is: the CR stays in
                // the line as its character, and the file is read-only.
                if (after >= 0) --reader->pos;
                line->text[index++] = 13;
                continue;
            } else {
                if (after < 0) {
                    scan->last_empty = false;
                    line->end = static_cast<uint8_t>(index);
                    return LineEnd::EndOfFile;
                }
                // Otherwise a CR alone ends the line, and the byte after it
                // takes the same rules as any other, so that no 0 byte or
                // stray tab fill reaches the text. A second CR is kept as a
                // blank: a CR inside a line would not read back as itself
                // once saved, and each save would move the text about.
                if (after == 13) after = ' ';
                store_char<F>(reader, line, &index, after, scan);
                line->end = static_cast<uint8_t>(index);
                // That byte can fill column 160: a long line, as any other.
                return index == LINE_WIDTH ? LineEnd::Full : LineEnd::Break;
            }
        }
        store_char<F>(reader, line, &index, byte, scan);
    }
    line->end = LINE_WIDTH;
    return LineEnd::Full;
}

// A line that the load takes as the file has it but for its tabs: no 0 byte,
// no tab fill, no CR but the line end that ends it, where the codec decodes
// high bytes none but those of characters that a byte keeps, and fewer than
// 160 columns. Such a line is its bytes in the file form (decoded, with each
// character as its byte), which are what a save writes for it, in every
// format. bytes[0 .. avail) are at hand; at_end says that nothing follows
// them. Gives the line's bytes (the file's own, or made in `out` where they
// are decoded), where the next line starts, whether the file ends with this
// line, and else whether LF alone ended it.
template <TextFormat F>
bool plain_line(const uint8_t* bytes, size_t avail, bool at_end, uint8_t* out, const uint8_t** plain, int* length,
                size_t* next, bool* final, bool* lf_end) {
    constexpr TextCodec codec = codec_of(F);
    constexpr bool decoded = decodes_high_bytes(F);
    size_t i = 0;
    int col = 0;
    int o = 0;  // bytes made in `out`
    for (;;) {
        size_t room = static_cast<size_t>(LINE_WIDTH - col);
        size_t left = avail - i;
        size_t n = ordinary_run<F>(bytes + i, left < room ? left : room);
        if (decoded) std::memcpy(out + o, bytes + i, n);
        o += static_cast<int>(n);
        i += n;
        col += static_cast<int>(n);
        if (col >= LINE_WIDTH) return false;
        // The end of the file ends the line (a CR as its last byte is a CR
        // alone, for the reader of records).
        if (i == avail) {
            if (!at_end) return false;
            *length = decoded ? o : static_cast<int>(i);
            *next = avail;
            *final = true;
            break;
        }
        if (bytes[i] == TAB) {
            if (decoded) out[o++] = TAB;
            col = tab_end(col);
            ++i;
            if (col >= LINE_WIDTH) return false;
            continue;
        }
        if (decoded && bytes[i] >= 0x80) {
            // Columns count characters: the line holds one byte for each.
            int taken = codec.decode_kept(bytes + i, avail - i, out + o);
            if (!taken) return false;
            i += static_cast<size_t>(taken);
            ++o;
            ++col;
            continue;
        }
        bool lf = lf_ends_lines(F) && bytes[i] == 10;
        if (!lf && (bytes[i] != 13 || i + 1 == avail || bytes[i + 1] != 10)) return false;
        *lf_end = lf;
        *length = decoded ? o : static_cast<int>(i);
        *next = i + (lf ? 1 : 2);
        *final = false;
        break;
    }
    *plain = decoded ? out : bytes;
    return true;
}

template <TextFormat F>
bool read_rest_as(TextReader* reader, LineNode** last, TextScan* scan, bool* long_lines) {
    uint8_t out[LINE_WIDTH];
    for (;;) {
        // An ending signal stops the load now and then asked about.
        if ((++scan->line & 4095) == 0 && console_quit_asked()) return false;
        size_t avail = read_ahead(reader, LOOKAHEAD);
        const uint8_t* from = reader->bytes + reader->pos;
        const uint8_t* plain = nullptr;
        int length = 0;
        size_t next = 0;
        bool final = false;
        bool lf_end = false;
        if (plain_line<F>(from, avail, reader->ended, out, &plain, &length, &next, &final, &lf_end)) {
            if (!append_packed_line(last, plain, length)) return false;
            // Only a line that is kept counts towards the file's line ends.
            if (lf_ends_lines(F) && !final) note_line_end(scan, lf_end);
            reader->pos += next;
            if (final) {
                scan->last_empty = next == 0;
                return true;
            }
            continue;
        }
        TextLine* line = new_blank_line();
        if (!line) return false;
        LineEnd end = read_line_as<F>(reader, line, scan);
        // Most such lines (a 0 byte, a lone CR, decoded text) still come back
        // whole from the bytes a save writes for them: the store keeps those
        // packed. A long line stays a record, as its end is cut.
        if (end == LineEnd::Full) {
            *long_lines = true;
            append_line(last, line);
        } else if (!append_loaded_record(last, line)) {
            return false;
        }
        if (end == LineEnd::EndOfFile) return true;
    }
}

}  // namespace

bool open_text_reader(TextReader* reader, const char* name, OpenMode mode, TextFormat format, ReadInto into) {
    reader->format = format;
    reader->into_store = into == ReadInto::LineStore;
    reader->ended = false;
    reader->bytes = reader->buffer;
    reader->pos = reader->len = 0;
    return open_read_stream(&reader->file, name, mode);
}

void close_text_reader(TextReader* reader) { close_read_stream(&reader->file); }

LineEnd read_text_line(TextReader* reader, TextLine* line, TextScan* scan) {
    read_ahead(reader, LOOKAHEAD);
    return in_format(reader->format, [&]<TextFormat F>() { return read_line_as<F>(reader, line, scan); });
}

bool read_rest_of_file(TextReader* reader, LineNode** last, TextScan* scan, bool* long_lines) {
    return in_format(reader->format, [&]<TextFormat F>() { return read_rest_as<F>(reader, last, scan, long_lines); });
}

bool scan_text_file(const char* name, TextFormat format, TextScan* scan) {
    static TextReader reader;
    static TextLine scratch;
    if (!open_text_reader(&reader, name, OpenMode::ReadOnly, format)) return false;
    LineEnd end;
    do {
        ++scan->line;
        end = read_text_line(&reader, &scratch, scan);
        if (end == LineEnd::Full && !scan->long_line) scan->long_line = scan->line;
    } while (end != LineEnd::EndOfFile);
    close_text_reader(&reader);
    return true;
}
