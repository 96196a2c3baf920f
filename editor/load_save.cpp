// The load and save commands. A load turns bytes into 160-column lines with tab runs;
// a save trims each line, turns its tab runs back into TABs and writes CR LF
// between lines (none after the last), through the safe writer. With --unix
// LF ends lines as well and a file keeps its own line end; with --utf8 the
// text is decoded from UTF-8 and encoded again. A file that a save could not
// write back as it was opens read-only. A line that takes no rule of the load
// but the tab's stays packed as the file's own bytes, which are also what the
// save writes for it (line_store.h).
#include "editor_state.h"
#include "load_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "blocks.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "cursor.h"
#include "screen.h"
#include "window.h"

namespace {

inline void note_problem(TextScan* scan, TextProblem problem, int index) {
    if (scan->problem != TextProblem::None) return;
    scan->problem = problem;
    scan->problem_line = scan->line;
    scan->problem_col = index + 1;
}

inline __attribute__((always_inline)) void store_byte(TextLine* line, int* index, int byte, TextScan* scan) {
    if (byte == 9 || byte == TAB_FILL) {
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

void lower_case(char* name) {
    for (char* p = name; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

// The empty file that the load made for a new name, while new_file is set.
FileId made_file;

void fail_to_open() {
    clear_screen();
    editor.exit_text = "\nUnable to open file.\n";
    editor.exit_code = 1;
    editor.exit_requested = 1;
}

}  // namespace

namespace {

// The bytes that the load does not copy as they are: TAB, tab fill, 0 and CR;
// LF too where it ends lines, and every byte of 0x80 or more in UTF-8 text.
template <bool Unix, bool Utf8>
struct SpecialBytes {
    bool is[256] = {};
    constexpr SpecialBytes() {
        is[9] = is[TAB_FILL] = is[0] = is[13] = true;
        if (Unix) is[10] = true;
        if (Utf8)
            for (int b = 0x80; b < 256; ++b) is[b] = true;
    }
};
template <bool Unix, bool Utf8>
constexpr SpecialBytes<Unix, Utf8> special;

// The number of ordinary bytes at the start of bytes[0 .. limit): sixteen
// bytes are tested at a time where the processor can, eight elsewhere.
template <bool Unix, bool Utf8>
size_t ordinary_run(const uint8_t* bytes, size_t limit) {
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8(9), cr = _mm_set1_epi8(13), fill = _mm_set1_epi8(-1);
    const __m128i lf = _mm_set1_epi8(10), zero = _mm_setzero_si128();
    for (; n + 16 <= limit; n += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, fill), _mm_cmpeq_epi8(v, zero)));
        if (Unix) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(hit);
        if (Utf8) mask |= _mm_movemask_epi8(v);  // the high bit of every byte
        if (mask) return n + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#else
    // A byte of x is zero exactly where x - 1 borrows into a clear high bit.
    constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    auto has_zero = [](uint64_t x) { return (x - ones) & ~x & highs; };
    for (uint64_t w; n + 8 <= limit; n += 8) {
        std::memcpy(&w, bytes + n, 8);
        if (has_zero(w) | has_zero(w ^ (ones * 9)) | has_zero(w ^ (ones * 13)) | has_zero(~w)) break;
        if (Unix && has_zero(w ^ (ones * 10))) break;
        if (Utf8 && (w & highs)) break;
    }
#endif
    while (n < limit && !special<Unix, Utf8>.is[bytes[n]]) ++n;
    return n;
}

// Stores one character that starts with byte; in UTF-8 text a byte of 0x80
// or more starts a sequence that is read whole.
template <bool Utf8>
inline __attribute__((always_inline)) void store_char(ReadStream* stream, TextLine* line, int* index, int byte, TextScan* scan) {
    if (!Utf8 || byte < 0x80) {
        store_byte(line, index, byte, scan);
        return;
    }
    // The byte has just been taken from the buffer, so it is at pos - 1.
    uint8_t kept;
    if (int n = decode_utf8_kept(stream->buffer + stream->pos - 1, stream->len - stream->pos + 1, &kept)) {
        stream->pos += static_cast<size_t>(n - 1);
        line->text[(*index)++] = kept;
        return;
    }
    DecodedChar c = decode_utf8_char(stream, static_cast<uint8_t>(byte));
    if (c.problem != TextProblem::None) note_problem(scan, c.problem, *index);
    // The raw bytes of a broken sequence go in as far as the line has room:
    // such a file is read-only, so nothing cut off here can be lost.
    for (int i = 0; i < c.count && *index < LINE_WIDTH; ++i) store_byte(line, index, c.bytes[i], scan);
}

#if defined(__SSE2__)
// UTF-8 text, sixteen bytes at a time: ASCII that takes no rule goes across
// as it is, a tab becomes its fill, and each common character that a byte
// keeps becomes that byte. Stops before any other byte, and where fewer than
// sixteen bytes are left in the buffer or the record. A store may copy up to
// fifteen bytes ahead of the text; those are blanked again at the stop, so
// that the record holds blanks behind its text as before.
template <bool Unix>
void utf8_stretch(ReadStream* stream, TextLine* line, int* index) {
    const __m128i tab = _mm_set1_epi8(9), cr = _mm_set1_epi8(13), lf = _mm_set1_epi8(10);
    const __m128i zero = _mm_setzero_si128();
    const uint8_t* buffer = stream->buffer;
    size_t pos = stream->pos, len = stream->len;
    int at = *index;
    while (at + 16 <= LINE_WIDTH && pos + 16 <= len) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + pos));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, cr)),
                                   _mm_cmpeq_epi8(v, zero));
        if (Unix) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(hit) | _mm_movemask_epi8(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(line->text + at), v);
        int k = mask ? __builtin_ctz(static_cast<unsigned>(mask)) : 16;
        at += k;
        pos += static_cast<size_t>(k);
        if (k == 16) continue;
        if (buffer[pos] == 9 && at + 16 <= LINE_WIDTH) {
            // A tab: fill to the next stop; the fill stored past it lies ahead of the text.
            std::memset(line->text + at, TAB_FILL, 8);
            at = tab_end(at);
            ++pos;
            continue;
        }
        uint8_t byte;
        int n = buffer[pos] >= 0x80 ? decode_utf8_kept(buffer + pos, len - pos, &byte) : 0;
        if (n == 0) break;
        line->text[at++] = byte;
        pos += static_cast<size_t>(n);
        // Characters that follow at once (a line of box drawing, say) need no new stretch.
        while (at < LINE_WIDTH && pos < len && buffer[pos] >= 0x80 &&
               (n = decode_utf8_kept(buffer + pos, len - pos, &byte)) != 0) {
            line->text[at++] = byte;
            pos += static_cast<size_t>(n);
        }
    }
    // Every store started at or before the stop: at most fifteen bytes ahead.
    std::memset(line->text + at, ' ', static_cast<size_t>(LINE_WIDTH - at < 16 ? LINE_WIDTH - at : 16));
    stream->pos = pos;
    *index = at;
}
#endif

void note_line_end(TextScan* scan, bool lf) {
    if (!scan->lf && !scan->crlf) scan->lf_first = lf;
    (lf ? scan->lf : scan->crlf) = true;
}

template <bool Unix, bool Utf8>
LineEnd read_line_as(ReadStream* stream, TextLine* line, TextScan* scan) {
    int index = 0;
    while (index < LINE_WIDTH) {
        if (stream->pos == stream->len && !refill_read_stream(stream)) {
            scan->last_empty = index == 0;
            return LineEnd::EndOfFile;
        }
#if defined(__SSE2__)
        if (Utf8) {
            utf8_stretch<Unix>(stream, line, &index);
            if (index == LINE_WIDTH) break;
            if (stream->pos == stream->len) continue;
        }
#endif
        // Ordinary bytes go across in one stretch, up to the next special
        // byte, the end of the buffer or the end of the record.
        const uint8_t* from = stream->buffer + stream->pos;
        size_t left = stream->len - stream->pos;
        size_t room = static_cast<size_t>(LINE_WIDTH - index);
        size_t limit = left < room ? left : room;
        size_t n = ordinary_run<Unix, Utf8>(from, limit);
        std::memcpy(line->text + index, from, n);
        index += static_cast<int>(n);
        stream->pos += n;
        if (n == limit) continue;
        int byte = stream->buffer[stream->pos++];
        if (Unix && byte == 10) {
            note_line_end(scan, true);
            return LineEnd::Break;
        }
        if (byte == 13) {
            int after = stream_getc(stream);
            if (after == 10) {
                if (Unix) note_line_end(scan, false);
                return LineEnd::Break;
            }
            // No save writes a CR alone back: it would end the line.
            note_problem(scan, TextProblem::LoneCr, index);
            if constexpr (Unix || Utf8) {
                // The Linux modes show the file as it is: the CR stays in
                // the line as its character, and the file is read-only.
                if (after >= 0) --stream->pos;
                line->text[index++] = 13;
                continue;
            } else {
                if (after < 0) {
                    scan->last_empty = false;
                    return LineEnd::EndOfFile;
                }
                // DOS text: a CR alone ends the line, and the byte after it
                // takes the same rules as any other, so that no 0 byte or
                // stray tab fill reaches the text. A second CR is kept as a
                // blank: a CR inside a line would not read back as itself
                // once saved, and each save would move the text about.
                if (after == 13) after = ' ';
                store_char<Utf8>(stream, line, &index, after, scan);
                // That byte can fill column 160: a long line, as any other.
                return index == LINE_WIDTH ? LineEnd::Full : LineEnd::Break;
            }
        }
        store_char<Utf8>(stream, line, &index, byte, scan);
    }
    return LineEnd::Full;
}

// A line that the load takes as the file has it but for its tabs: no 0 byte,
// no tab fill, no CR but the line end that ends it, in UTF-8 text no byte
// above 0x7F but those of characters that a byte keeps, and fewer than 160
// columns. Such a line can stay packed: its bytes, in UTF-8 text with each
// character as its byte, are what a save writes for it, in every mode.
// bytes[0 .. avail) are at hand; at_end says that nothing follows them. Gives
// the line's packed bytes (the file's own, or made in `out` for UTF-8 text),
// where the next line starts, whether the file ends with this line, and
// else whether LF alone ended it.
template <bool Unix, bool Utf8>
bool plain_line(const uint8_t* bytes, size_t avail, bool at_end, uint8_t* out, const uint8_t** packed, int* length,
                size_t* next, bool* final, bool* lf_end) {
    size_t i = 0;
    int col = 0;
    int o = 0;  // bytes made in `out`
    for (;;) {
        size_t room = static_cast<size_t>(LINE_WIDTH - col);
        size_t left = avail - i;
        size_t n = ordinary_run<Unix, Utf8>(bytes + i, left < room ? left : room);
        if (Utf8) std::memcpy(out + o, bytes + i, n);
        o += static_cast<int>(n);
        i += n;
        col += static_cast<int>(n);
        if (col >= LINE_WIDTH) return false;
        // The end of the file ends the line (a CR as its last byte is a CR
        // alone, for the reader of records).
        if (i == avail) {
            if (!at_end) return false;
            *length = Utf8 ? o : static_cast<int>(i);
            *next = avail;
            *final = true;
            break;
        }
        if (bytes[i] == 9) {
            if (Utf8) out[o++] = 9;
            col = tab_end(col);
            ++i;
            if (col >= LINE_WIDTH) return false;
            continue;
        }
        if (Utf8 && bytes[i] >= 0x80) {
            // Columns count characters: the packed line holds one byte for each.
            int taken = decode_utf8_kept(bytes + i, avail - i, out + o);
            if (!taken) return false;
            i += static_cast<size_t>(taken);
            ++o;
            ++col;
            continue;
        }
        bool lf = Unix && bytes[i] == 10;
        if (!lf && (bytes[i] != 13 || i + 1 == avail || bytes[i + 1] != 10)) return false;
        *lf_end = lf;
        *length = Utf8 ? o : static_cast<int>(i);
        *next = i + (lf ? 1 : 2);
        *final = false;
        break;
    }
    *packed = Utf8 ? out : bytes;
    return true;
}

// Reads the lines of the file after the first: plain lines stay packed, the
// others are read as read_text_line reads them, and kept packed too where
// that gives their text back exactly. False when memory ran out (the limit on
// lines counts packed ones too).
template <bool Unix, bool Utf8>
bool read_lines_as(ReadStream* stream, LineNode** last, TextScan* scan) {
    // 159 characters and a CR LF; in UTF-8 text up to three bytes a character.
    constexpr size_t LONGEST = (Utf8 ? 3 : 1) * (LINE_WIDTH - 1) + 2;
    uint8_t out[LINE_WIDTH];
    for (;;) {
        ++scan->line;
        size_t avail = read_stream_ahead(stream, LONGEST);
        const uint8_t* from = stream->buffer + stream->pos;
        const uint8_t* packed = nullptr;
        int length = 0;
        size_t next = 0;
        bool final = false;
        bool lf_end = false;
        if (plain_line<Unix, Utf8>(from, avail, avail < LONGEST, out, &packed, &length, &next, &final, &lf_end)) {
            if (!append_packed_line(last, packed, length)) return false;
            // Only a line that is kept counts towards the file's line ends.
            if (Unix && !final) note_line_end(scan, lf_end);
            stream->pos += next;
            if (final) {
                scan->last_empty = next == 0;
                return true;
            }
            continue;
        }
        TextLine* line = new_blank_line();
        if (!line) return false;
        LineEnd end = read_line_as<Unix, Utf8>(stream, line, scan);
        if (end == LineEnd::Full) editor.long_lines = editor.read_only = 1;
        // Most such lines (a 0 byte, a lone CR, UTF-8 text) still come back
        // whole from the bytes a save writes for them: the store keeps those
        // packed. A long line stays a record, as its end is cut.
        if (end == LineEnd::Full)
            append_line(last, line);
        else if (!append_loaded_record(last, line))
            return false;
        if (end == LineEnd::EndOfFile) return true;
    }
}

}  // namespace

LineEnd read_text_line(ReadStream* stream, TextLine* line, TextScan* scan) {
    // One test per line picks the reader: the default one stays as plain as it was.
    switch ((editor.unix_lines ? 1 : 0) | (editor.utf8_text ? 2 : 0)) {
    case 1: return read_line_as<true, false>(stream, line, scan);
    case 2: return read_line_as<false, true>(stream, line, scan);
    case 3: return read_line_as<true, true>(stream, line, scan);
    default: return read_line_as<false, false>(stream, line, scan);
    }
}

namespace {

bool read_lines(ReadStream* stream, LineNode** last, TextScan* scan) {
    switch ((editor.unix_lines ? 1 : 0) | (editor.utf8_text ? 2 : 0)) {
    case 1: return read_lines_as<true, false>(stream, last, scan);
    case 2: return read_lines_as<false, true>(stream, last, scan);
    case 3: return read_lines_as<true, true>(stream, last, scan);
    default: return read_lines_as<false, false>(stream, last, scan);
    }
}

}  // namespace

bool scan_text_file(const char* name, TextScan* scan) {
    static ReadStream stream;
    static TextLine scratch;
    if (!open_read_stream(&stream, name, OpenMode::ReadOnly)) return false;
    do ++scan->line;
    while (read_text_line(&stream, &scratch, scan) != LineEnd::EndOfFile);
    close_read_stream(&stream);
    return true;
}

const char* text_problem_message(const TextScan& scan, const char* tail) {
    static char text[REPLY_SIZE * 2];
    const char* what = "character qme cannot show";
    switch (scan.problem) {
    case TextProblem::NotUtf8: what = "not valid UTF-8"; break;
    case TextProblem::ZeroByte: what = "a 0 byte"; break;
    case TextProblem::FillByte: what = "a 0xFF byte"; break;
    case TextProblem::LoneCr: what = "a CR alone"; break;
    // qme holds 127 kinds of character beyond ASCII, one for each byte value.
    case TextProblem::NoByteFree: what = "a 128th kind of character"; break;
    default: break;
    }
    std::snprintf(text, sizeof text, "Line %ld col %d: %s%s", scan.problem_line,
                  scan.problem_col, what, tail);
    return text;
}

namespace {

// After a load in the Linux modes: a file that a save could not write back
// byte for byte is read-only, and the user is told why. DOS text keeps the
// load's rules and stays editable, but the user learns where a save would
// change what the file holds.
void check_scan(const TextScan& scan) {
    if (!editor.unix_lines && !editor.utf8_text) {
        if (scan.problem == TextProblem::None || editor.read_only) return;
        static char text[REPLY_SIZE];
        std::snprintf(text, sizeof text, "Line %ld holds bytes a save will change. Press any key...",
                      scan.problem_line);
        press_any_key(text);
        return;
    }
    if (scan.problem != TextProblem::None) {
        editor.read_only = 1;
        press_any_key(text_problem_message(scan, "; read-only. Press any key..."));
    }
    if (scan.lf && scan.crlf) {
        editor.read_only = 1;
        press_any_key("Lines end in both LF and CR LF: opened read-only. Press any key...");
    }
}

// A save of this file that was killed before it ended left its new text
// behind: the user is told where.
void tell_of_save_leftover() {
    static char path[NAME_SIZE * 2 + 64];
    SaveLeftover left = find_save_leftover(editor.disk_name, path, sizeof path);
    if (left == SaveLeftover::None) return;
    const char* head = left == SaveLeftover::Copy ? "Copy from an interrupted save: " : "Left by an interrupted save: ";
    const char* tail = ". Press any key...";
    // The message stays on row 1, from column 2 on: the home folder is
    // written ~, and a path still too long loses its start, as its end is
    // what tells it.
    const char* shown = path;
    const char* home = std::getenv("HOME");
    size_t home_length = home ? std::strlen(home) : 0;
    bool in_home = home_length > 1 && std::strncmp(path, home, home_length) == 0 && path[home_length] == '/';
    if (in_home) shown = path + home_length;
    constexpr int WIDTH = SCREEN_COLS - 1;
    int room = WIDTH - static_cast<int>(std::strlen(head) + std::strlen(tail)) - (in_home ? 1 : 0);
    int length = static_cast<int>(std::strlen(shown));
    static char text[sizeof path + 64];
    if (length > room)
        std::snprintf(text, sizeof text, "%s...%s%s", head, shown + length - (room - 3), tail);
    else
        std::snprintf(text, sizeof text, "%s%s%s%s", head, in_home ? "~" : "", shown, tail);
    press_any_key(text);
}

}  // namespace

void load_file() {
    if (editor.file_loaded) release_list();
    editor.new_file = editor.long_lines = editor.read_only = 0;
    set_changed(false);
    forget_block();
    begin_file_characters();
    // The name as typed reaches its file first; only a name that does not
    // exist is looked for in lower case and then in any case. With --unix a
    // name is a Linux name: used and shown as typed.
    bool as_typed = editor.unix_lines || path_exists(editor.file_name);
    if (as_typed) std::snprintf(editor.disk_name, sizeof editor.disk_name, "%s", editor.file_name);
    if (!editor.unix_lines) lower_case(editor.file_name);
    if (!as_typed) resolve_name(editor.file_name, editor.disk_name, sizeof editor.disk_name);

    static ReadStream stream;
    bool opened = open_read_stream(&stream, editor.disk_name, OpenMode::Update);
    if (!opened) {
        opened = open_read_stream(&stream, editor.disk_name, OpenMode::ReadOnly);
        if (opened) editor.read_only = 1;
    }
    if (!opened) {
        if (!create_empty_file(editor.disk_name, &made_file)) {
            fail_to_open();
            return;
        }
        editor.new_file = 1;
        editor.lf_line_ends = editor.final_line_end = editor.unix_lines;
        LineNode* last = nullptr;
        append_line(&last, new_blank_line(true));
    } else {
        show_message_now("Reading file...");
        // The first line is a record, as the window's lines are.
        LineNode* last = nullptr;
        TextScan scan;
        ++scan.line;
        TextLine* line = new_blank_line(true);
        LineEnd end = read_text_line(&stream, line, &scan);
        if (end == LineEnd::Full) editor.long_lines = editor.read_only = 1;
        append_line(&last, line);
        if (end != LineEnd::EndOfFile && !read_lines(&stream, &last, &scan)) {
            press_any_key("* Not enough memory to load entire file * - Press any key...");
            editor.read_only = 1;
        }
        bool read_failed = stream.failed;
        close_read_stream(&stream);
        if (read_failed) {
            // What was read stays on screen, but the file on disk must not be
            // replaced by a part of it.
            editor.read_only = 1;
            press_any_key("* Unable to read entire file * - Press any key...");
        }
        // A file keeps the line end it has; one without any gets LF.
        editor.lf_line_ends = editor.unix_lines && (scan.lf_first || !scan.crlf);
        // A file that ended with a line end, or had no text yet, ends with
        // one once its last line holds text.
        editor.final_line_end = editor.unix_lines && scan.last_empty;
        check_scan(scan);
        if (editor.long_lines) press_any_key("Long lines. Press any key...");
    }
    tell_of_save_leftover();
    end_file_characters();
    editor.file_loaded = 1;
    window_to_column(0);
    window_place(editor.first_line, 0, TEXT_TOP);
    draw_status(1);
    redraw_window();
    take_undo_copy();
}

namespace {

// Bytes of the text in the code page, encoded as the file is.
void put_text(SafeWriter* stream, const uint8_t* bytes, int count) {
    if (editor.utf8_text) {
        static uint8_t utf8[UTF8_MAX * (LINE_WIDTH + 2)];
        safe_writer_put(stream, utf8, static_cast<size_t>(encode_utf8(bytes, count, utf8)));
    } else {
        safe_writer_put(stream, bytes, static_cast<size_t>(count));
    }
}

}  // namespace

int write_lines(TextLine* first, const TextLine* last, SafeWriter* stream) {
    show_message("Saving...");
    uint8_t copy[LINE_WIDTH + 2];  // a line's bytes (tabs make them fewer, never more) and its line end
    for (LineSpot spot = spot_of(first);;) {
        int out = spot_saved_bytes(spot, copy);
        LineSpot after = spot;
        bool final_line = spot_is(spot, last) || !spot_next(&after);
        if (final_line) {
            put_text(stream, copy, out);
            return out;
        }
        if (!editor.lf_line_ends) copy[out++] = 13;
        copy[out++] = 10;
        put_text(stream, copy, out);
        spot = after;
    }
}

namespace {

// The whole text as a save writes it. With --unix a file that ended with a
// line end keeps it also when its last line is typed into or deleted; an
// empty last line already stands for that line end.
void write_text(SafeWriter* stream) {
    static const uint8_t cr_lf[] = {13, 10};
    if (write_lines(editor.first_line, nullptr, stream) > 0 && editor.final_line_end)
        put_text(stream, cr_lf + editor.lf_line_ends, 2 - editor.lf_line_ends);
}

}  // namespace

int save_file() {
    if (editor.read_only) return 1;
    static SafeWriter writer;
    if (!safe_writer_open(&writer, editor.disk_name)) {
        press_any_key("Unable to open file for save. Press any key...");
        return 1;
    }
    write_text(&writer);
    if (!safe_writer_commit(&writer)) {
        press_any_key("Unable to write file for save. Press any key...");
        return 1;
    }
    editor.new_file = 0;
    set_changed(false);
    draw_status(1);
    return 0;
}

int ask_save_changes() {
    if (editor.changed && !editor.read_only) {
        // The keyboard gone before an answer: the editor stays, for the
        // emergency copy to keep the text.
        uint8_t answer = ask("File changed. Save? (Y,n,ESC): ", {'Y', 'N', KEY_ENTER, KEY_ESC}, true);
        if (answer == 0) return 0;
        if (answer == KEY_ESC) {
            draw_status(1);
            return 0;
        }
        if (answer != 'N') return save_file() == 0 ? 1 : 0;  // Y or Enter; a failed save stays
    }
    if (editor.new_file) remove_made_file(editor.disk_name, made_file);
    return 1;
}

void load_another_file() {
    if (!ask_save_changes()) return;
    prompt_reply("Enter filename to load: ", editor.load_name, REPLY_SIZE);
    if (editor.load_name[0]) {
        clear_text_rows(CYAN, BLACK);
        name_from_reply(editor.file_name, sizeof editor.file_name, editor.load_name);
        load_file();
        if (editor.exit_requested) return;
    }
    draw_status(1);
}

namespace {

// Writes the text as BASE.save (BASE.save.1, .2 ... when taken) and puts the
// name it chose into path. 0 when written, else the errno.
int write_copy(const char* base, char* path, size_t size) {
    free_copy_name(base, path, size);
    static SafeWriter writer;
    if (!safe_writer_open_private(&writer, path)) return writer.error;
    write_text(&writer);
    return safe_writer_commit(&writer) ? 0 : writer.error;
}

}  // namespace

int emergency_save() {
    static char beside[NAME_SIZE + 32], folder[NAME_SIZE], base[2 * NAME_SIZE];
    static char kept[2 * NAME_SIZE + 32];
    static char note[5 * NAME_SIZE];
    int error = 0;
    if (editor.changed) {
        error = write_copy(editor.disk_name, beside, sizeof beside);
        const char* where = beside;
        if (error) {
            int folder_error = make_state_folder(folder, sizeof folder);
            const char* slash = std::strrchr(editor.disk_name, '/');
            std::snprintf(base, sizeof base, "%s/%s", folder, slash ? slash + 1 : editor.disk_name);
            int beside_error = error;
            error = folder_error ? folder_error : write_copy(base, kept, sizeof kept);
            if (error) {
                std::snprintf(note, sizeof note,
                              "unsaved changes lost: cannot write %s (%s), nor in %s (%s)",
                              beside, std::strerror(beside_error), folder, std::strerror(error));
            }
            where = kept;
        }
        if (!error) std::snprintf(note, sizeof note, "unsaved changes kept in %s", where);
        editor.exit_note = note;
    }
    // Left without a save: the empty file that the load made goes, as it does
    // when the user leaves.
    if (!error && editor.new_file) remove_made_file(editor.disk_name, made_file);
    return error ? 1 : 0;
}
