#include "text_writer.h"

#include "editor_state.h"
#include "screen.h"
#include "text_encoding.h"

namespace {

// Bytes of the text in the code page, encoded as the file is.
void put_text(SafeWriter* writer, const uint8_t* bytes, int count) {
    switch (editor.format.encoding) {
    case Encoding::Utf8: {
        static uint8_t utf8[UTF8_MAX * (LINE_WIDTH + 2)];
        safe_writer_put(writer, utf8, static_cast<size_t>(encode_utf8(bytes, count, utf8)));
        return;
    }
    case Encoding::CodePage: break;
    }
    safe_writer_put(writer, bytes, static_cast<size_t>(count));
}

}  // namespace

int write_lines(TextLine* first, const TextLine* last, SafeWriter* writer) {
    show_message("Saving...");
    uint8_t line[LINE_WIDTH + 2];  // a line's bytes (tabs make them fewer, never more) and its line end
    for (LineSpot spot = spot_of(first);;) {
        int out = spot_saved_bytes(spot, line);
        LineSpot after = spot;
        bool final_line = spot_is(spot, last) || !spot_next(&after);
        if (final_line) {
            put_text(writer, line, out);
            return out;
        }
        if (!editor.lf_line_ends) line[out++] = 13;
        line[out++] = 10;
        put_text(writer, line, out);
        spot = after;
    }
}

void write_text(SafeWriter* writer) {
    static const uint8_t cr_lf[] = {13, 10};
    if (write_lines(editor.first_line, nullptr, writer) > 0 && editor.final_line_end)
        put_text(writer, cr_lf + editor.lf_line_ends, 2 - editor.lf_line_ends);
}
