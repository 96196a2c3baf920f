// The editor's file services on the host. Reads are buffered; a save goes to
// a temporary file in the same folder, is synced, and only then renamed over
// the old file, so a failed save never leaves the user without the file.
#include "host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

bool open_read_stream(ReadStream* stream, const char* name, OpenMode mode) {
    // Equal positions mean an empty buffer, so the first bytes come from refill_read_stream.
    stream->pos = stream->len = 0;
    stream->failed = false;
    struct stat info;
    if (mode == OpenMode::Update) {
        // Root may open anything for writing; the file's own bits decide.
        if (stat(name, &info) == 0 && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return false;
        // Nothing is written through this descriptor here; asking for write access makes the host
        // refuse a file this user may not change.
        stream->fd = open(name, O_RDWR | O_CLOEXEC);
    } else {
        stream->fd = open(name, O_RDONLY | O_CLOEXEC);
    }
    if (stream->fd < 0) return false;
    // A directory opens for reading without error and would fail only at the first read. errno is
    // set after close, which could overwrite it.
    if (fstat(stream->fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        close(stream->fd);
        stream->fd = -1;
        errno = EISDIR;
        return false;
    }
    return true;
}

// Overwrites the buffer from its start, so unread bytes must be used up first. False means end of
// file or an error, told apart by failed, and a failed stream is not read again.
bool refill_read_stream(ReadStream* stream) {
    if (stream->fd < 0 || stream->failed) return false;
    for (;;) {
        ssize_t n = read(stream->fd, stream->buffer, sizeof stream->buffer);
        if (n > 0) {
            stream->pos = 0;
            stream->len = static_cast<size_t>(n);
            return true;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) stream->failed = true;
        return false;
    }
}

// O_EXCL makes the check and the creation one step: a name that already exists fails and its file
// stays untouched. The umask trims the mode, so 022 gives 0644.
bool create_empty_file(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void close_read_stream(ReadStream* stream) {
    if (stream->fd >= 0) close(stream->fd);
    stream->fd = -1;
}

namespace {

// One write may take only part of the bytes: if 1000 of 4096 go out, the next pass offers the
// remaining 3096. A result of zero counts as failure, so the loop cannot spin.
bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

// After a failure nothing more is written, but the buffer is still emptied. The running total
// gives the in-place commit the length to cut the file to.
void flush_writer(SafeWriter* writer) {
    if (writer->used && !writer->failed && !write_all(writer->fd, writer->buffer, writer->used))
        writer->failed = true;
    writer->total += writer->used;
    writer->used = 0;
}

// Copies the whole of one open file over another from offset 0.
bool copy_contents(int from, int to) {
    if (lseek(from, 0, SEEK_SET) != 0 || lseek(to, 0, SEEK_SET) != 0) return false;
    uint8_t chunk[1 << 16];
    off_t length = 0;
    for (;;) {
        ssize_t n = read(from, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        if (!write_all(to, chunk, static_cast<size_t>(n))) return false;
        length += n;
    }
    // Cutting at the copied length removes a longer tail: 100 bytes restored over 250 leave 100.
    // The sync matters both ways, as the source is overwritten or deleted soon after.
    return ftruncate(to, length) == 0 && fsync(to) == 0;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/d/a.txt" gives "/d". The temporary file must share
// the target's folder, because rename cannot cross file systems.
std::string folder_of(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, slash - path);
}

}  // namespace

namespace {

// Backs the old text up beside the file, then opens the file itself.
bool open_in_place(SafeWriter* writer) {
    // mkstemp writes the name it chose into temp, where the restore and the unlink find it again.
    int backup = mkstemp(writer->temp);
    if (backup < 0) return false;
    int old = open(writer->target, O_RDWR | O_CLOEXEC);
    bool ok = old >= 0 && copy_contents(old, backup);
    close(backup);
    if (!ok) {
        if (old >= 0) close(old);
        unlink(writer->temp);
        return false;
    }
    // The copy left the offset at the end. The old text is not cut here; commit does that once the
    // new length is known.
    lseek(old, 0, SEEK_SET);
    writer->fd = old;
    return true;
}

// Puts the backed-up text back after a failed write in place.
void restore_in_place(SafeWriter* writer) {
    int backup = open(writer->temp, O_RDONLY | O_CLOEXEC);
    bool restored = backup >= 0 && copy_contents(backup, writer->fd);
    if (backup >= 0) close(backup);
    // If the restore fails the backup stays, being then the one whole copy of the old text.
    if (restored) unlink(writer->temp);
}

}  // namespace

bool safe_writer_open(SafeWriter* writer, const char* name) {
    writer->fd = -1;
    writer->failed = false;
    writer->used = 0;
    // A name reached through a symbolic link writes the link's target.
    char real[PATH_MAX];
    struct stat info;
    const char* target = name;
    if (lstat(name, &info) == 0 && S_ISLNK(info.st_mode) && realpath(name, real)) target = real;
    std::snprintf(writer->target, sizeof writer->target, "%s", target);

    bool exists = stat(writer->target, &info) == 0;
    // A rename needs write access to the folder alone, so without this test a write-protected file
    // would be replaced.
    if (exists && (S_ISDIR(info.st_mode) || !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))))
        return false;
    std::string folder = folder_of(writer->target);
    std::snprintf(writer->temp, sizeof writer->temp, "%s/.qme-save-XXXXXX", folder.c_str());
    writer->total = 0;
    // With several hard links a rename would leave the other names on the old text, so such a file
    // is rewritten in place.
    writer->in_place = exists && info.st_nlink > 1;
    if (writer->in_place) return open_in_place(writer);
    writer->fd = mkstemp(writer->temp);
    if (writer->fd < 0) return false;
    fcntl(writer->fd, F_SETFD, FD_CLOEXEC);
    mode_t mode = 0666;
    if (exists) {
        // Set by fchmod after fchown, since a change of owner can clear the set-user-ID and
        // set-group-ID bits.
        mode = info.st_mode & 07777;
        if (fchown(writer->fd, info.st_uid, info.st_gid) != 0) {
            // Not ours to give away: the new file keeps our ownership.
        }
    } else {
        // The umask can be read only by setting it, so it is put back at once. It is needed
        // because mkstemp creates the file as 0600.
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    fchmod(writer->fd, mode);
    return true;
}

// Errors are only recorded here; the caller learns of them from safe_writer_commit.
void safe_writer_put(SafeWriter* writer, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (count > 0 && !writer->failed) {
        size_t room = sizeof writer->buffer - writer->used;
        size_t n = count < room ? count : room;
        std::memcpy(writer->buffer + writer->used, p, n);
        writer->used += n;
        p += n;
        count -= n;
        // Flushing as soon as the buffer is full keeps room above zero, so each pass moves at
        // least one byte.
        if (writer->used == sizeof writer->buffer) flush_writer(writer);
    }
}

bool safe_writer_commit(SafeWriter* writer) {
    flush_writer(writer);
    if (writer->in_place) {
        // New text of 500 bytes over an old 800 would otherwise keep the last 300. The backup goes
        // only after the sync succeeds.
        bool ok = !writer->failed && ftruncate(writer->fd, static_cast<off_t>(writer->total)) == 0 &&
                  fsync(writer->fd) == 0;
        if (ok)
            unlink(writer->temp);
        else
            restore_in_place(writer);
        ok = close(writer->fd) == 0 && ok;
        writer->fd = -1;
        return ok;
    }
    bool ok = !writer->failed && fsync(writer->fd) == 0;
    // close stands before the && so that the descriptor is released even after a failed sync.
    ok = close(writer->fd) == 0 && ok;
    writer->fd = -1;
    // The data is synced before this, so the name never passes to text that is not yet on the
    // disk.
    if (ok) ok = rename(writer->temp, writer->target) == 0;
    if (!ok) {
        unlink(writer->temp);
        return false;
    }
    // Syncing the folder makes the rename itself last through a crash. Its result is not checked,
    // as the new file is already in place.
    int dir = open(folder_of(writer->target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

void safe_writer_abort(SafeWriter* writer) {
    if (writer->in_place && writer->fd >= 0) {
        restore_in_place(writer);
        close(writer->fd);
        writer->fd = -1;
        return;
    }
    if (writer->fd >= 0) close(writer->fd);
    writer->fd = -1;
    unlink(writer->temp);
}

bool delete_file(const char* name) { return unlink(name) == 0; }

// lstat does not follow links, so a link whose target is gone still counts as existing.
bool path_exists(const char* name) {
    struct stat info;
    return lstat(name, &info) == 0;
}

// Finds a name regardless of case, one path part at a time: "DOCS/New.txt" becomes "docs/New.txt"
// when only the folder "docs" exists. An exact match of the whole name is taken first.
void resolve_name(const char* name, char* out, size_t size) {
    struct stat info;
    if (lstat(name, &info) == 0 || !*name) {
        std::snprintf(out, size, "%s", name);
        return;
    }
    std::string path = name[0] == '/' ? "/" : "";
    const char* p = name;
    bool matching = true;
    while (*p) {
        while (*p == '/') ++p;
        const char* end = std::strchr(p, '/');
        std::string part = end ? std::string(p, end - p) : std::string(p);
        p = end ? end : p + part.size();
        if (part.empty()) break;
        std::string folder = path.empty() ? "." : path;
        std::string chosen = part;
        std::string candidate = (path.empty() || path == "/" ? path : path + "/") + part;
        // The exact spelling of a part wins; otherwise the first entry that readdir returns with
        // the same letters is used.
        if (matching && lstat(candidate.c_str(), &info) != 0) {
            chosen.clear();
            if (DIR* dir = opendir(folder.c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
                        chosen = entry->d_name;
                        break;
                    }
                }
                closedir(dir);
            }
            if (chosen.empty()) {
                chosen = part;
                matching = false;  // below a missing folder nothing can match
            }
        }
        if (!path.empty() && path != "/") path += "/";
        path += chosen;
    }
    // The loop drops trailing slashes, so one is put back. The name is not empty here, as that
    // case returned above.
    if (name[std::strlen(name) - 1] == '/') path += "/";
    std::snprintf(out, size, "%s", path.c_str());
}

// By default this signal ends the process when a write passes the file size limit. Ignored, the
// write fails instead and write_all reports it.
void ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }
