// The writers of the text formats: lines as a save writes them, each line's
// saved bytes (line_store.h) with the edited file's line end between lines,
// encoded as the file is, through the safe writer.
#pragma once

#include "line_store.h"
#include "posix_files.h"

// Writes first through last (or through the end of the list when last is not
// reached), with no line end after the last. The number of bytes of that last
// line.
int write_lines(TextLine* first, const TextLine* last, SafeWriter* writer);
// The whole text. With --unix a file that ended with a line end keeps it also
// when its last line is typed into or deleted; an empty last line already
// stands for that line end.
void write_text(SafeWriter* writer);
