/*
 * Turns a run of lines into file bytes: write_lines builds each line and its line end in one
 * buffer, put_text encodes that where the format needs it, and write_text adds a line end after
 * the last line.
 */
#include "text_writer.h"

namespace {

// Bytes of the text in the code page, encoded as the file is.
void put_text(SafeWriter* writer, const TextCodec& codec, const uint8_t* bytes, int count) {
    if (!codec.decodes_high_bytes) {
        safe_writer_put(writer, bytes, static_cast<size_t>(count));
        return;
    }
    // Sized for a full line and a two-byte line end, each byte at its longest encoding.
    static uint8_t encoded[UTF8_MAX * (LINE_WIDTH + 2)];
    safe_writer_put(writer, encoded, static_cast<size_t>(codec.encode(bytes, count, encoded)));
}

}  // namespace

int write_lines(TextLine* first, const TextLine* last, TextFormat format, bool lf_ends, SafeWriter* writer) {
    const TextCodec& codec = codec_of(format);
    bool blanks_too = keeps_line_blanks(format);
    uint8_t line[LINE_WIDTH + 2];  // a line's bytes (tabs make them fewer, never more) and its line end
    for (LineSpot spot = spot_of(first);;) {
        int out = spot_saved_bytes(spot, line, blanks_too);
        LineSpot after = spot;
        // Looked up before writing, since only a line with another to follow gets a line end.
        bool final_line = spot_is(spot, last) || !spot_next(&after);
        if (final_line) {
            put_text(writer, codec, line, out);
            return out;
        }
        if (!lf_ends) line[out++] = 13;
        line[out++] = 10;
        put_text(writer, codec, line, out);
        spot = after;
    }
}

void write_text(TextLine* first, TextFormat format, SaveLineEnds ends, SafeWriter* writer) {
    static const uint8_t cr_lf[] = {13, 10};
    // The flag serves as an offset: for LF it skips the 13 and writes 1 byte, otherwise both go
    // out.
    if (write_lines(first, nullptr, format, ends.lf, writer) > 0 && ends.after_last)
        put_text(writer, codec_of(format), cr_lf + ends.lf, 2 - ends.lf);
}
