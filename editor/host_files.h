// The editor's file services on the host: buffered byte streams for reading,
// the safe writer that replaces a file only once its new text is complete on
// disk, deletion, and the case-insensitive lookup of a lower-cased name.
// The only file of the editor that calls POSIX file functions.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReadStream {
    int fd = -1;
    size_t pos = 0;
    size_t len = 0;
    bool failed = false;  // a read error, as opposed to the end of the file
    uint8_t buffer[1 << 16];
};

enum class OpenMode { Update, ReadOnly };

// Opens an existing file. Update succeeds only where the file may be written:
// a file without write permission bits is read-only for every user.
bool open_read_stream(ReadStream* stream, const char* name, OpenMode mode);
// Creates an empty file that does not exist yet; never truncates one that does.
bool create_empty_file(const char* name);
void close_read_stream(ReadStream* stream);

bool refill_read_stream(ReadStream* stream);
// The next byte, or -1 at the end of the file or on a read error.
inline int stream_getc(ReadStream* stream) {
    if (stream->pos == stream->len && !refill_read_stream(stream)) return -1;
    return stream->buffer[stream->pos++];
}

struct SafeWriter {
    int fd = -1;
    bool failed = false;
    size_t used = 0;
    size_t total = 0;
    // A file with several hard links is written in place, so that every name
    // sees the new text; its old text waits in `temp` until the write is done.
    bool in_place = false;
    char target[4096];
    char temp[4200];
    uint8_t buffer[1 << 16];
};

// Starts writing a new text for `name` into a temporary file beside it.
// Fails when the folder cannot take a new file or an existing target may not
// be written.
bool safe_writer_open(SafeWriter* writer, const char* name);
void safe_writer_put(SafeWriter* writer, const void* bytes, size_t count);
// Flushes, syncs and renames the new text over the target, keeping its owner
// and mode (a file with several names is written in place instead, after a
// backup). On failure the target keeps its old text and no temporary file is
// left, unless the old text could not be put back: then the backup stays.
bool safe_writer_commit(SafeWriter* writer);
void safe_writer_abort(SafeWriter* writer);

bool delete_file(const char* name);
bool path_exists(const char* name);
// Writes into out the host path that name reaches: the name itself when it
// exists, else each component matched without regard to case (an exact match
// first); components that match nothing are kept as given.
void resolve_name(const char* name, char* out, size_t size);
// Ignore the signal of a file-size limit, so that a write past it fails.
void ignore_file_size_signal();
