// File load and save: DOS text into the line list and back, the line writer
// shared with the block write, and the question before a changed file is left.
#pragma once

#include "host_files.h"
#include "line_store.h"

void load_file();
int save_file();  // 0 written, 1 refused or failed
// Writes first through last (or through the end of the list when last is not
// reached) with tab runs turned back into TABs and trailing blanks trimmed.
void write_lines(const TextLine* first, const TextLine* last, SafeWriter* stream);
int ask_save_changes();  // 1 go on, 0 stay
// The editor made to end (the terminal closed, a shutdown): a changed text is
// written beside the file as NAME.save (NAME.save.1, .2 ... when taken), or
// into the state folder when the file's folder takes no new file, and
// editor.exit_note says where or why not. A new file never saved is removed
// unless its text could not be kept. 0 when nothing was lost.
int emergency_save();
// Reads one line of DOS text from the stream into line by the load's rules.
// Returns how it ended.
enum class LineEnd { Break, Full, EndOfFile };
LineEnd read_text_line(ReadStream* stream, TextLine* line);
