// The editor's load and save commands: DOS text into the line list and back,
// the line writer shared with the block write, the question before a changed
// file is left, and F3's load of another file. The host's file calls are
// posix_files'.
#pragma once

#include "line_store.h"
#include "posix_files.h"
#include "text_encoding.h"

void load_file();
int save_file();  // 0 written, 1 refused or failed
// Writes first through last (or through the end of the list when last is not
// reached) with tab runs turned back into TABs and trailing blanks trimmed,
// and no line end after the last. The number of bytes of that last line.
int write_lines(TextLine* first, const TextLine* last, SafeWriter* stream);
int ask_save_changes();  // 1 go on, 0 stay
// F3: another file in the editor, after the question of a changed one.
void load_another_file();
// The editor made to end (the terminal closed, a shutdown): a changed text is
// written beside the file as NAME.save (NAME.save.1, .2 ... when taken), or
// into the state folder when the file's folder takes no new file, and
// editor.exit_note says where or why not. A new file never saved is removed
// unless its text could not be kept. 0 when nothing was lost.
int emergency_save();
// What a read in the Linux modes (--unix, --utf8) met on its way, for the
// load to decide whether a save could write the file back as it was.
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
};
// Reads one line from the stream into line by the load's rules and those of
// the modes set in `editor`. Returns how it ended.
enum class LineEnd { Break, Full, EndOfFile };
LineEnd read_text_line(ReadStream* stream, TextLine* line, TextScan* scan);
// Reads a whole file by the same rules without keeping it; false when it
// cannot be opened.
bool scan_text_file(const char* name, TextScan* scan);
// The message for scan's first character problem, ending in `tail`.
const char* text_problem_message(const TextScan& scan, const char* tail);
