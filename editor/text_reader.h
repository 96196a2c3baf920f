// The readers of the text formats: a file's bytes made into lines by the
// load's rules and those of the file's format (text_format.h). A line is read
// into a record, or, for the load, handed to the line store as the file has
// it where it takes no rule but the tab's. What a read meets on its way is
// noted for the commands, which decide what a file may then be used for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "line_store.h"
#include "posix_files.h"
#include "text_format.h"

// What a read in the Linux formats met on its way, for the load to decide
// whether a save could write the file back as it was.
struct TextScan {
    long line = 0;        // 1-based number of the line being read; the caller counts
    bool lf = false;      // a line ended with LF alone
    bool crlf = false;    // a line ended with CR LF
    bool lf_first = false;    // the first line end met was LF alone
    bool last_empty = false;  // nothing followed the last line end (or the file is empty)
    // The first byte or character that a save would not write back as read.
    TextProblem problem = TextProblem::None;
    long problem_line = 0;
    int problem_col = 0;
    long long_line = 0;  // scan_text_file: the first line of 160 columns or more, 0 for none
};

// A file being read as text: its bytes read ahead, unread from pos to len.
// For the load they are read straight into the line store's memory, where
// its packed lines stay; otherwise into the reader's own buffer.
struct TextReader {
    ReadStream file;
    TextFormat format = DOS_TEXT;
    bool into_store = false;
    bool ended = false;  // no bytes of the file beyond len
    uint8_t* bytes = nullptr;
    size_t pos = 0;
    size_t len = 0;
    uint8_t buffer[1 << 16];
};

enum class ReadInto { Buffer, LineStore };
bool open_text_reader(TextReader* reader, const char* name, OpenMode mode, TextFormat format,
                      ReadInto into = ReadInto::Buffer);
void close_text_reader(TextReader* reader);

// Reads one line into line by the load's rules and those of the reader's
// format, its own end where its bytes end. Returns how it ended: Full when
// the line took 160 columns.
enum class LineEnd { Break, Full, EndOfFile };
LineEnd read_text_line(TextReader* reader, TextLine* line, TextScan* scan);
// Reads the rest of the file into the list after `*last`: a line that takes
// no rule but the tab's goes to the store as the file has it, the others as
// records. False when memory ran out (the limit on lines counts packed ones
// too); a line that made the text read-only (a long one) sets *long_lines.
bool read_rest_of_file(TextReader* reader, LineNode** last, TextScan* scan, bool* long_lines);
// Reads a whole file by the same rules without keeping it, noting its first
// long line too; false when it cannot be opened.
bool scan_text_file(const char* name, TextFormat format, TextScan* scan);
