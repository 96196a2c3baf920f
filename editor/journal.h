// The journal of the edit: every step of the undo history, in the form its
// redo needs, goes to a file in the state folder before the next key is read,
// and is synced at most a second after it; so a killed editor, or a machine
// that lost its power, loses nothing (or at most that second). The next
// editor of the file replays it when asked, on the very text it started
// from (the file's identity and a hash of the bytes loaded), and leaves the
// undo history as it was. The journal is also the lock that tells a second
// editor of the file that the first one still runs.
#pragma once

#include <cstdint>

#include "line_store.h"
#include "posix_files.h"

enum class JournalStart { Edit, ReadOnly, Reload };

// After the load of a file that may be changed, `stamp` the file it read. A journal that another editor left asks to be recovered
// (or, while that editor runs, whether to open the file read-only), and a
// new journal starts. ReadOnly: the user chose to open it read-only.
// Reload: the file on disk was not the text the journal started from; the
// recovered text went elsewhere (journal_recovered_message says where), and
// the file is to be loaded again as it is.
JournalStart journal_start(const FileStamp& stamp);
struct JournalMessage {
    const char* head;
    const char* path;
};
JournalMessage journal_recovered_message();
// A save wrote the text: the journal starts again from the file it wrote.
void journal_saved(const FileStamp& stamp, uint64_t hash);
// The text is left: the journal goes, or, kept, waits for the next editor
// (an emergency end).
void journal_end(bool keep);
// Every change of the text so far is in the journal: kept at an emergency
// end, it gives them to the next editor of the file.
bool journal_holds_changes();
// Before any wait for a key (console_before_wait): the changes of a step
// that waits are written.
void journal_before_wait();
// Between keys, while none waits: the hash of the file the journal starts
// from (read again, so that the load is not slowed), the copy of it once
// there is a step; then the wait for the next key that lasts until the
// journal's sync is due, and the sync.
void journal_between_keys();

// The undo history's changes, as its verbs make them within a step.
void journal_text(long at, const uint8_t* text, int end);
void journal_packed(long at, const uint8_t* bytes, int length);
void journal_added(long at, const LineNode* first, long lines);
void journal_removed(long at, long lines);
void journal_moved(long from, long to, long lines);
// A step that waits for a key before it ends (a question, a message): its
// changes so far are written, and its end writes the rest.
void journal_step_open(long command, bool typing, long line_before, int col_before);
// The step ends (kept: written as one record) or is taken back.
void journal_step_end(long command, bool typing, long line_before, int col_before, long line_after,
                      int col_after);
void journal_step_dropped();
// Alt-U, Alt-Y.
void journal_undo(bool redo);
