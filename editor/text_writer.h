// The writers of the text formats: lines as a save writes them, each line's
// saved bytes (line_store.h; the blanks and tabs that end it where the format
// keeps them) with the file's line end between lines, encoded
// by the format's codec, through the safe writer. Like the readers, they take
// the lines and the format from the caller.
#pragma once

#include "line_store.h"
#include "posix_files.h"
#include "text_format.h"

// The line ends a save writes: the file's own, as its load found them.
struct SaveLineEnds {
    bool lf;          // LF alone, not CR LF
    bool after_last;  // the last line ends with one too, once it holds text
};

// Writes first through last (or through the end of the list when last is not
// reached), with no line end after the last. The number of bytes of that last
// line.
int write_lines(TextLine* first, const TextLine* last, TextFormat format, bool lf_ends, SafeWriter* writer);
// The whole list from first. A file that ended with a line end keeps it also
// when its last line is typed into or deleted; an empty last line already
// stands for that line end.
void write_text(TextLine* first, TextFormat format, SaveLineEnds ends, SafeWriter* writer);
