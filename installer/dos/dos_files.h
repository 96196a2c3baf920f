// DOS file handles over host files: open, create, read, write, close, length,
// and the date and time stamp. A handle opened in text mode reads CR LF as one
// line break and stops at Ctrl-Z, and writes each line break as CR LF; a write
// that the disk cannot take whole reports the bytes it took, as DOS does.
// A created file takes its name, and the place of the file it replaces, only
// when it is closed: until then the name holds what it held before, and a
// discarded or unclosed file leaves no trace.
#pragma once

#include <cstdint>

constexpr int DOS_HANDLE_COUNT = 20;  // FILES=20

// Open modes; DOS_TEXT may be added to either.
constexpr int DOS_READ = 0;     // an existing file, for reading
constexpr int DOS_CREATE = 1;   // a new or emptied file, for writing
constexpr int DOS_TEXT = 0x10;

// A file's modification stamp, carried whole from one file to another.
struct DosFileTime {
    int64_t seconds;
    int64_t nanoseconds;
};

// A handle (0 or more), or -1 with `dos.last_error` set. Only a plain file
// opens (not a directory, pipe or device); a create needs the parent
// directory to exist, and does not replace a read-only file, nor one whose
// owner cannot be kept. Through a link the create replaces the link's file.
int dos_open(const char* path, int mode);
// Closes the handle and sets a stamp given by dos_set_time; a created file
// then takes its name, with the mode and owner of the file it replaces.
// 0, or -1 (a created file is then dropped, and the old one stays).
int dos_close(int handle);
// Closes a created file without giving it its name: what the name held
// stays. Any other handle is closed. 0, or -1.
int dos_discard(int handle);
// Discards every open handle: a file the program did not close was not finished.
void dos_close_all();

// A created file takes the mode and owner of the file open on `model`
// rather than those of the file it replaces: a copy that keeps its source's.
// 0, or -1 when that owner cannot be given (the file then cannot be made).
int dos_take_mode_of(int handle, int model);

// Bytes read (0 at the end of the file), or -1.
int dos_read(int handle, void* buffer, int count);
// Bytes of the caller's data written; fewer than asked when the disk is
// full, -1 when the write failed.
int dos_write(int handle, const void* buffer, int count);
// Writes a whole text; 0 when every byte went out, else -1.
int dos_write_text(int handle, const char* text);
// One line into out, as a C library's line read: up to size - 1 bytes,
// ending after the line break if it fits. The count read (0 at the end of
// the file), or -1 after a failed read.
int dos_read_line(int handle, char* out, int size);
// 1 after any write on the handle fell short or failed.
int dos_write_failed(int handle);

// The length in bytes, or -1.
int64_t dos_file_length(int handle);
int dos_get_time(int handle, DosFileTime* stamp);
// The stamp is given to the file when the handle closes, after all writes.
int dos_set_time(int handle, const DosFileTime* stamp);

