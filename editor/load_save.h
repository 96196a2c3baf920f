// The editor's load and save commands: a file into the line list and back
// by its format's reader and writer, the question before a changed file is
// left, F3's load of another file and the emergency copy. The host's file
// calls are posix_files'.
#pragma once

#include "line_store.h"
#include "posix_files.h"
#include "text_reader.h"
#include "text_writer.h"

void load_file();
// A command that would change a read-only file, or save it: row 1 says so
// and why ("Not saved: the file is read-only (long lines)"), `head` first,
// without taking the next key.
void refuse_read_only(const char* head = "Not done");
int save_file();  // 0 written, 1 refused or failed
int ask_save_changes();  // 1 go on, 0 stay
// F3: another file in the editor, after the question of a changed one.
void load_another_file();
// The editor made to end (the terminal closed, a shutdown): a changed text is
// written beside the file as NAME.save (NAME.save.1, .2 ... when taken), or
// into the state folder when the file's folder takes no new file, and
// editor.exit_note says where or why not. A new file never saved is removed
// unless its text could not be kept. 0 when nothing was lost.
int emergency_save();
// Writes the text as BASE.save (BASE.save.1, .2 ... when taken), for its
// owner alone, and puts the name it chose into path. 0 when written, else the errno.
int write_text_copy(const char* base, char* path, size_t size);
// The text of file `name` in place of the editor's, as the load reads it but
// without a word to the user (the journal's copy of a text it replays); the
// window on its first line, the history empty. False when it could not be
// read whole.
bool read_text_of(const char* name);
// A message of row 1: `head`, a path shortened to fit (~ for the home
// folder, its start cut), then `tail`; waits for a key.
void show_path_message(const char* head, const char* path, const char* tail);
// The message for scan's first character problem, ending in `tail`.
struct ProblemMessage {
    char text[160];
};
ProblemMessage text_problem_message(const TextScan& scan, const char* tail);
