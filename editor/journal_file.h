// The journal's host side: its file in the state folder, named from the
// absolute path of the file it follows, written a record at a time with one
// write each and synced when the caller asks; whether the process that
// wrote it still runs; the clock the sync's delay is measured by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "posix_files.h"

struct JournalFile {
    int fd = -1;
    int64_t end = 0;  // where the next record goes
    char path[4400] = {};
};

// The journal's path for the file that `name` reaches:
// STATE/BASE.HASH.journal, BASE the file's own name (bytes other than
// letters, digits, '.', '-' and '_' as '_'), HASH 16 hex digits of its
// absolute path. The state folder is made (0700) when missing. 0, or the
// errno; `folder` gets the state folder's path either way.
int journal_path_for(const char* name, char* out, size_t size, char* folder, size_t folder_size);
// The whole of an existing journal; false when there is none to read.
bool journal_read_all(const char* path, std::vector<uint8_t>* bytes);
// A new, empty journal, 0600, in place of any there. 0, or the errno.
int journal_create(JournalFile* file, const char* path);
// An existing journal, to go on after its first `end` bytes (what follows
// them is cut off: a torn record). 0, or the errno.
int journal_continue(JournalFile* file, const char* path, int64_t end);
// One record at the end, in one write (its rest again only after a partial
// write); false, with errno, when it could not be written whole.
bool journal_append(JournalFile* file, const void* bytes, size_t count);
// Bytes over the journal's start (its head, the same size as before).
bool journal_put_at_start(JournalFile* file, const void* bytes, size_t count);
// The journal cut to `length` bytes: the records after it go.
bool journal_cut(JournalFile* file, int64_t length);
bool journal_sync(JournalFile* file);
// Closed; `remove` also takes the file away.
void journal_close(JournalFile* file, bool remove);
// Removes a journal by its path (one not open here).
void journal_remove(const char* path);

// The hash of a file's bytes (byte_hash), and in *stamp the file as it was
// read; false when it could not be read whole.
bool journal_hash_file(const char* path, uint64_t* hash, FileStamp* stamp);
// The same a piece at a time, so that a key can come between the pieces.
struct FileHashing {
    ReadStream stream;
    ByteHash hash;
    bool reading = false;
};
bool journal_hashing_start(FileHashing* hashing, const char* path);
// The next piece of at most `count` bytes; true once the file is read to its
// end (*whole: without a read error), and the stream is closed then.
bool journal_hashing_step(FileHashing* hashing, size_t count, bool* whole);
void journal_hashing_stop(FileHashing* hashing);
// A copy of file `from` as `to`, 0600. 0, or the errno.
int journal_copy_file(const char* from, const char* to);

int journal_process_id();
// Whether process `pid` runs (as this user or another).
bool journal_process_alive(int pid);
// Milliseconds of a clock that only goes forward.
int64_t journal_clock_ms();
