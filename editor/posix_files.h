// The editor's file services on the host: files opened for reading,
// the safe writer that replaces a file only once its new text is complete on
// disk (or, in place, puts the old bytes back when it is not), deletion, the
// case-insensitive lookup of a lower-cased name, and the emergency folder.
// The only file of the editor that calls POSIX file functions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "byte_hash.h"
#include "host_new_file.h"

// Which file a name reached when it was made: device and inode.
struct FileId {
    uint64_t device;
    uint64_t inode;
};
// A file as the editor last read or wrote it: which file, its size and its
// modification time to the nanosecond. Any of them changed tells that
// another program wrote the file, or put another one in its place.
struct FileStamp {
    bool exists = false;
    FileId id{};
    int64_t size = 0;
    int64_t modified_s = 0;
    int64_t modified_ns = 0;
};
bool same_stamp(const FileStamp& a, const FileStamp& b);
// The file that a name reaches now (through its links); exists is false when
// none can be seen there.
FileStamp stamp_of(const char* name);

// A file open for reading; the reader keeps the bytes where it wants them.
struct ReadStream {
    int fd = -1;
    bool failed = false;  // a read error, as opposed to the end of the file
    FileStamp stamp;      // the file as it was opened
};

// Whether every symbolic link on the way to the file that a name reaches may
// be followed to change that file: a link in a sticky folder that everyone
// may write is followed only when its owner is the folder's owner or the user
// running qme. Anyone else may have put it there, to a file of this user's.
bool links_may_be_followed(const char* name);

enum class OpenMode { Update, ReadOnly };

// Opens an existing file. Update succeeds only where the file may be written:
// a file without write permission bits is read-only for every user, and so is
// one reached through a link that may not be followed (EACCES).
bool open_read_stream(ReadStream* stream, const char* name, OpenMode mode);
// Creates an empty file that does not exist yet; never truncates one that
// does, nor makes one through a link that may not be followed.
// *made tells the new file from any that later takes its name.
bool create_empty_file(const char* name, FileStamp* made);
// Removes the file that create_empty_file made, only while the name still
// reaches that file and it is still empty: what another program or another
// editor has written there since, or put there in its place, stays.
void remove_made_file(const char* name, const FileId& made);
void close_read_stream(ReadStream* stream);

// Why a name could be neither opened nor made: a folder, a folder on its way
// that does not exist, a file that is not a regular one (a FIFO, a device),
// a chain of links without an end, or the errno of the open or the creation.
enum class OpenFault { Folder, NoFolder, NotRegular, LinkLoop, Error };
OpenFault why_not_opened(const char* name, int* error);
// Why an existing file opens only for reading: 0 for want of permission
// (no write bits, or the system's refusal), else the errno (a read-only file
// system, a program that runs from it).
int why_not_writable(const char* name);

// Reads up to `count` bytes into `into`, fewer only at the end of the file
// or on a read error (which sets failed). The number of bytes read.
size_t read_stream(ReadStream* stream, uint8_t* into, size_t count);

enum class WriteWay { Unnamed, Named, InPlace };

struct SafeWriter {
    HostNewFile file;  // the file being written: the new one, or in place the target
    bool failed = false;
    int error = 0;       // errno of the first failure, for the caller's message
    size_t used = 0;
    size_t written = 0;  // bytes of the new text in the file so far
    ByteHash hash;       // of the new text put so far
    // Unnamed: a file without a name in the target's folder, named only once
    // complete and then renamed over the target, so that nothing of it can
    // outlive the editor. Named: the same where the file system has no
    // unnamed files. InPlace: the target itself, for a file with several
    // names (every name must see the new text) or when its folder takes no
    // new file; its old bytes wait in old_text until the new text is synced.
    // In place, the new text is gathered in new_text and written only once a
    // copy of it is synced where an emergency copy goes (copy); the copy is
    // removed once the file is synced, so a save killed half way leaves the
    // new text there.
    WriteWay way = WriteWay::Unnamed;
    mode_t mode = 0;  // the new file's mode, set again once its bytes are written
    uint8_t* old_text = nullptr;
    size_t old_size = 0;
    uint8_t* new_text = nullptr;
    size_t new_size = 0, new_room = 0;
    char target[4096];
    char copy[4200];  // the copy an in-place save keeps; empty when none
    // The target as the commit left it, written or put back; exists is false
    // when the commit did not touch it.
    FileStamp stamp;
    uint8_t buffer[1 << 16];
};

// Starts writing a new text for `name`. Fails when an existing target may not
// be written, or a new one cannot be made, or a link on the way may not be
// followed (EACCES).
bool safe_writer_open(SafeWriter* writer, const char* name);
// The same for a file that only its owner may read when it is new (an
// emergency copy may hold the text of a file that others may not read).
bool safe_writer_open_private(SafeWriter* writer, const char* name);
void safe_writer_put(SafeWriter* writer, const void* bytes, size_t count);
// Flushes, syncs and puts the new text in place, keeping the target's owner
// and mode. On failure the target keeps its old text (written back when the
// write was in place) and no temporary file is left.
bool safe_writer_commit(SafeWriter* writer);

// The steps of a save between which a test may stop it: the copy of an
// in-place save kept, a piece of the new text written in place, the new
// file given its temporary name (not yet renamed over the target).
enum class SaveStep { CopyKept, PartWritten, Named };
extern void (*save_step_hook)(SaveStep step);

// The name of a copy of `base` that nothing has yet: BASE.save, else
// BASE.save.1, .2 ...
void free_copy_name(const char* base, char* out, size_t size);

// What a save that did not end left for the file a name reaches: the copy of
// the new text that an in-place save keeps until the file is synced (the
// file itself may then be partly written), or a temporary .qme-save-XXXXXX
// that was never renamed over its file or its copy, in the file's folder or
// in the state folder.
enum class SaveLeftover { None, Copy, Temporary };
SaveLeftover find_save_leftover(const char* name, char* out, size_t size);

bool path_exists(const char* name);
// Writes into out the host path that name reaches: the name itself when it
// exists, else each component matched without regard to case (an exact match
// first); components that match nothing are kept as given.
void resolve_name(const char* name, char* out, size_t size);
// The folder for emergency copies that cannot go beside their file:
// $XDG_STATE_HOME/qme, by default ~/.local/state/qme, made (for the user
// alone) when missing. Its path goes into out even when it cannot be made;
// then the result is the errno, else 0.
int make_state_folder(char* out, size_t size);
