// Reads are buffered. A save goes to a file without a name in the same
// folder, is synced, named and only then renamed over the old file, so
// neither a failed save nor a killed editor leaves the user without the file
// or with a stray copy. Where the folder takes no new file, the file is
// written in place, after a copy of the new text is synced where an emergency
// copy goes, and a failed write undone.
#include "posix_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

FileStamp stamp_from(const struct stat& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.modified_s = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.modified_ns = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

// The file behind an open descriptor: what the editor itself has just read or
// written, with no other writer's change between.
FileStamp stamp_of_fd(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 ? stamp_from(info) : FileStamp{};
}

}  // namespace

bool same_stamp(const FileStamp& a, const FileStamp& b) {
    return a.exists == b.exists && a.id.device == b.id.device && a.id.inode == b.id.inode && a.size == b.size &&
           a.modified_s == b.modified_s && a.modified_ns == b.modified_ns;
}

FileStamp stamp_of(const char* name) {
    struct stat info;
    return stat(name, &info) == 0 ? stamp_from(info) : FileStamp{};
}

namespace {

// A link in a sticky folder that everyone may write, owned by neither the
// folder's owner nor this user, is one that another user may have planted.
bool link_may_be_followed(const std::string& link, const struct stat& link_info) {
    struct stat folder;
    if (stat(host_folder_of(link).c_str(), &folder) != 0) return false;
    bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !shared || link_info.st_uid == folder.st_uid || link_info.st_uid == geteuid();
}

}  // namespace

bool links_may_be_followed(const char* name) {
    // Each link met, in a folder on the way or at the end, is checked and
    // then stands for its target; the walk starts again on the new path.
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        size_t end = 0;
        for (;;) {
            while (end < path.size() && path[end] == '/') ++end;
            if (end >= path.size()) return true;
            end = path.find('/', end);
            if (end == std::string::npos) end = path.size();
            std::string part = path.substr(0, end);
            struct stat info;
            if (lstat(part.c_str(), &info) != 0) return true;  // nothing further to follow
            if (!S_ISLNK(info.st_mode)) continue;
            if (!link_may_be_followed(part, info)) return false;
            char to[PATH_MAX];
            ssize_t n = readlink(part.c_str(), to, sizeof to - 1);
            if (n <= 0) return true;  // the open itself will fail
            to[n] = 0;
            path = (to[0] == '/' ? std::string(to) : host_folder_of(part) + "/" + to) + path.substr(end);
            break;
        }
    }
    return true;  // a chain without an end, which the open refuses
}

bool open_read_stream(ReadStream* stream, const char* name, OpenMode mode) {
    stream->failed = false;
    stream->stamp = {};
    struct stat info;
    if (mode == OpenMode::Update && !links_may_be_followed(name)) {
        errno = EACCES;
        return false;
    }
    if (mode == OpenMode::Update) {
        // Root may open anything for writing; the file's own bits decide.
        if (stat(name, &info) == 0 && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return false;
        stream->fd = open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } else {
        stream->fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (stream->fd < 0) return false;
    // Only a regular file is text: a FIFO or a device would keep the load
    // waiting, or growing, for ever (the open above does not wait for one).
    bool known = fstat(stream->fd, &info) == 0;
    if (!known || !S_ISREG(info.st_mode)) {
        int error = !known ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        close(stream->fd);
        stream->fd = -1;
        errno = error;
        return false;
    }
    stream->stamp = stamp_from(info);
    return true;
}

size_t read_stream(ReadStream* stream, uint8_t* into, size_t count) {
    size_t done = 0;
    while (done < count && stream->fd >= 0 && !stream->failed) {
        ssize_t n = read(stream->fd, into + done, count - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) stream->failed = true;
        break;
    }
    return done;
}

namespace {
bool link_target(const char* name, char* out, size_t size);
}

bool create_empty_file(const char* name, FileStamp* made) {
    // A symbolic link to a file that does not exist yet makes that file.
    char target[PATH_MAX];
    if (!links_may_be_followed(name)) {
        errno = EACCES;
        return false;
    }
    if (!link_target(name, target, sizeof target)) return false;
    int fd = open(target, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    *made = stamp_of_fd(fd);
    close(fd);
    return true;
}

void remove_made_file(const char* name, const FileId& made) {
    // The file goes; a link that reached it stays, as it was before.
    char target[PATH_MAX];
    struct stat info;
    if (!link_target(name, target, sizeof target)) return;
    if (lstat(target, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) return;
    if (static_cast<uint64_t>(info.st_dev) != made.device || static_cast<uint64_t>(info.st_ino) != made.inode) return;
    unlink(target);
}

void close_read_stream(ReadStream* stream) {
    if (stream->fd >= 0) close(stream->fd);
    stream->fd = -1;
}

namespace {

void note_failure(SafeWriter* writer, int error) {
    if (writer->failed) return;
    writer->failed = true;
    writer->error = error ? error : EIO;
}

// Writes bytes at offset; returns how many reached the file (all but the
// bytes after a failure, whose errno goes to *error).
size_t write_at(int fd, const uint8_t* bytes, size_t count, off_t offset, int* error) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, bytes + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

// In place the new text is only gathered here: it is written once its copy is kept.
void gather_new_text(SafeWriter* writer) {
    if (writer->new_size + writer->used > writer->new_room) {
        size_t room = writer->new_room ? writer->new_room : sizeof writer->buffer;
        while (room < writer->new_size + writer->used) room *= 2;
        auto* grown = static_cast<uint8_t*>(std::realloc(writer->new_text, room));
        if (!grown) {
            note_failure(writer, ENOMEM);
            return;
        }
        writer->new_text = grown;
        writer->new_room = room;
    }
    std::memcpy(writer->new_text + writer->new_size, writer->buffer, writer->used);
    writer->new_size += writer->used;
}

void flush_writer(SafeWriter* writer) {
    if (writer->used && !writer->failed && writer->way == WriteWay::InPlace) {
        gather_new_text(writer);
    } else if (writer->used && !writer->failed) {
        int error = 0;
        size_t n = write_at(writer->file.fd, writer->buffer, writer->used,
                            static_cast<off_t>(writer->written), &error);
        writer->written += n;
        if (n < writer->used) note_failure(writer, error);
    }
    writer->used = 0;
}

void release_texts(SafeWriter* writer) {
    std::free(writer->old_text);
    writer->old_text = nullptr;
    writer->old_size = 0;
    std::free(writer->new_text);
    writer->new_text = nullptr;
    writer->new_size = writer->new_room = 0;
}

void step_done(SaveStep step) {
    if (save_step_hook) save_step_hook(step);
}

// Opens the target itself and keeps its old bytes in memory, so that a write
// that fails part way can be undone.
bool open_in_place(SafeWriter* writer) {
    int fd = open(writer->target, O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        writer->error = errno;
        return false;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        writer->error = EINVAL;
        close(fd);
        return false;
    }
    size_t size = static_cast<size_t>(info.st_size);
    auto* old = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    size_t got = 0;
    while (old && got < size) {
        ssize_t n = pread(fd, old + got, size - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            writer->error = errno;
            std::free(old);
            old = nullptr;
            break;
        }
        if (n == 0) break;  // shorter than it was a moment ago
        got += static_cast<size_t>(n);
    }
    if (!old) {
        if (!writer->error) writer->error = ENOMEM;
        close(fd);
        return false;
    }
    writer->file.fd = fd;
    writer->way = WriteWay::InPlace;
    writer->mode = info.st_mode & 07777;
    writer->old_text = old;
    writer->old_size = got;
    return true;
}

// Undoes a failed write in place: the bytes that the new text overwrote get
// their old values back (no byte past them, which a file-size limit could
// refuse), and the file its old size.
bool put_back_old_text(SafeWriter* writer) {
    size_t changed = writer->written < writer->old_size ? writer->written : writer->old_size;
    int error = 0;
    return write_at(writer->file.fd, writer->old_text, changed, 0, &error) == changed &&
           ftruncate(writer->file.fd, static_cast<off_t>(writer->old_size)) == 0 && fsync(writer->file.fd) == 0;
}

// A file in the target's folder for the new text: one without a name where
// the file system allows it, so that a killed editor leaves nothing behind.
int open_beside(SafeWriter* writer) {
    if (host_new_file_open(&writer->file, writer->target, HiddenName::Fresh, ".qme-save-", 0600) < 0) {
        writer->error = errno;
        return -1;
    }
    writer->way = writer->file.hidden.empty() ? WriteWay::Unnamed : WriteWay::Named;
    return writer->file.fd;
}

// The file that a name reaches: the name itself, or the end of its chain of
// symbolic links, which need not exist yet. False for a chain without an end.
bool link_target(const char* name, char* out, size_t size) {
    std::string path = name;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            std::snprintf(out, size, "%s", path.c_str());
            return true;
        }
        char to[PATH_MAX];
        ssize_t n = readlink(path.c_str(), to, sizeof to - 1);
        if (n <= 0) break;
        to[n] = 0;
        path = to[0] == '/' ? std::string(to) : host_folder_of(path) + "/" + to;
    }
    return false;
}

// Gives up the file beside the target before it has a name of its own.
void drop_beside(SafeWriter* writer) {
    close(writer->file.fd);
    writer->file.fd = -1;
    host_new_file_drop(&writer->file);
}

void sync_folder(const char* path) { host_sync_folder(host_folder_of(path)); }

}  // namespace

namespace {

bool open_writer(SafeWriter* writer, const char* name, mode_t new_mode) {
    writer->copy[0] = 0;
    writer->file = HostNewFile{};
    writer->stamp = {};
    writer->failed = false;
    writer->error = 0;
    writer->used = writer->written = 0;
    writer->hash = {};
    release_texts(writer);
    if (!links_may_be_followed(name)) {
        writer->error = EACCES;
        return false;
    }
    // A name reached through a symbolic link writes the link's target, also
    // one that does not exist yet; the link stays.
    if (!link_target(name, writer->target, sizeof writer->target)) {
        writer->error = ELOOP;
        return false;
    }

    struct stat info;
    bool exists = stat(writer->target, &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) {
        writer->error = EISDIR;
        return false;
    }
    // A FIFO or a device is never replaced by a file.
    if (exists && !S_ISREG(info.st_mode)) {
        writer->error = EINVAL;
        return false;
    }
    // Root may write anything; the file's own bits decide.
    if (exists && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) {
        writer->error = EACCES;
        return false;
    }
    if (exists && info.st_nlink > 1) return open_in_place(writer);
    writer->file.fd = open_beside(writer);
    if (writer->file.fd < 0) return exists && open_in_place(writer);
    mode_t mode = 0666;
    if (exists) {
        mode = info.st_mode & 07777;
        if (host_new_file_keep_owner(&writer->file, info.st_uid, info.st_gid, OwnerChange::Always) != 0) {
            // The new file could not be the owner's: the old one is written
            // in place, which keeps its owner (and works in a sticky folder).
            drop_beside(writer);
            return open_in_place(writer);
        }
    } else if (new_mode != 0666) {
        mode = new_mode;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode &= ~mask;
    }
    writer->mode = mode;
    host_new_file_keep_mode(&writer->file, mode);
    return true;
}

}  // namespace

bool safe_writer_open(SafeWriter* writer, const char* name) { return open_writer(writer, name, 0666); }

bool safe_writer_open_private(SafeWriter* writer, const char* name) { return open_writer(writer, name, 0600); }

void safe_writer_put(SafeWriter* writer, const void* bytes, size_t count) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    hash_bytes(&writer->hash, p, count);
    while (count > 0 && !writer->failed) {
        size_t room = sizeof writer->buffer - writer->used;
        size_t n = count < room ? count : room;
        std::memcpy(writer->buffer + writer->used, p, n);
        writer->used += n;
        p += n;
        count -= n;
        if (writer->used == sizeof writer->buffer) flush_writer(writer);
    }
}

namespace {

// Writes a whole new file, synced and named, readable by its owner alone.
bool write_copy_file(const char* path, const uint8_t* bytes, size_t size) {
    static SafeWriter copy_writer;
    if (!open_writer(&copy_writer, path, 0400)) return false;
    safe_writer_put(&copy_writer, bytes, size);
    return safe_writer_commit(&copy_writer);
}

// Before a file is written in place, its new text goes where an emergency
// copy of it would: beside it, else into the state folder. The copy is
// marked by being read-only, which an emergency copy is not. Without a
// place for it the save goes on: a failed write is still put back.
void keep_copy(SafeWriter* writer) {
    free_copy_name(writer->target, writer->copy, sizeof writer->copy);
    if (write_copy_file(writer->copy, writer->new_text, writer->new_size)) return;
    char folder[4096];
    const char* slash = std::strrchr(writer->target, '/');
    std::string base = std::string(slash ? slash + 1 : writer->target);
    if (make_state_folder(folder, sizeof folder) == 0) {
        free_copy_name((std::string(folder) + "/" + base).c_str(), writer->copy, sizeof writer->copy);
        if (write_copy_file(writer->copy, writer->new_text, writer->new_size)) return;
    }
    writer->copy[0] = 0;
}

// The new text over the old one, a piece at a time.
void write_new_text(SafeWriter* writer) {
    constexpr size_t PIECE = sizeof writer->buffer;
    while (writer->written < writer->new_size && !writer->failed) {
        size_t n = writer->new_size - writer->written;
        if (n > PIECE) n = PIECE;
        int error = 0;
        size_t done = write_at(writer->file.fd, writer->new_text + writer->written, n,
                               static_cast<off_t>(writer->written), &error);
        writer->written += done;
        if (done < n) note_failure(writer, error);
        step_done(SaveStep::PartWritten);
    }
}

bool commit_in_place(SafeWriter* writer) {
    if (!writer->failed) {
        keep_copy(writer);
        if (writer->copy[0]) step_done(SaveStep::CopyKept);
    }
    write_new_text(writer);
    if (!writer->failed && ftruncate(writer->file.fd, static_cast<off_t>(writer->written)) != 0)
        note_failure(writer, errno);
    if (!writer->failed && fsync(writer->file.fd) != 0) note_failure(writer, errno);
    // A file that could not be made whole again keeps its copy.
    bool whole = !writer->failed || put_back_old_text(writer);
    // An ordinary user's writes cleared the file's set-id bits; its owner
    // may give them back, anyone else's file keeps them lost.
    if (writer->mode & (S_ISUID | S_ISGID)) host_new_file_keep_mode(&writer->file, writer->mode);
    writer->stamp = stamp_of_fd(writer->file.fd);
    if (close(writer->file.fd) != 0) note_failure(writer, errno);
    writer->file.fd = -1;
    release_texts(writer);
    if (writer->copy[0] && whole) {
        unlink(writer->copy);
        sync_folder(writer->copy);
        writer->copy[0] = 0;
    }
    return !writer->failed;
}

}  // namespace

bool safe_writer_commit(SafeWriter* writer) {
    flush_writer(writer);
    if (writer->way == WriteWay::InPlace) return commit_in_place(writer);
    // An ordinary user's writes cleared the set-id bits the new file took.
    if (!writer->failed && (writer->mode & (S_ISUID | S_ISGID)) &&
        host_new_file_keep_mode(&writer->file, writer->mode) != 0)
        note_failure(writer, errno);
    if (!writer->failed && fsync(writer->file.fd) != 0) note_failure(writer, errno);
    bool named = writer->way == WriteWay::Named;
    if (!writer->failed && !named) {
        named = host_new_file_name_hidden(&writer->file) == 0;
        if (!named) note_failure(writer, errno);
    }
    if (!writer->failed) step_done(SaveStep::Named);
    // The new file is the target once renamed; until then the old one is.
    FileStamp stamp = stamp_of_fd(writer->file.fd);
    if (close(writer->file.fd) != 0) note_failure(writer, errno);
    writer->file.fd = -1;
    if (!writer->failed && host_new_file_take_place(&writer->file) != 0) note_failure(writer, errno);
    if (writer->failed) {
        host_new_file_drop(&writer->file);  // the hidden name, when it has one
        return false;
    }
    writer->stamp = stamp;
    sync_folder(writer->target);
    return true;
}

OpenFault why_not_opened(const char* name, int* error) {
    *error = 0;
    char target[PATH_MAX];
    if (!link_target(name, target, sizeof target)) return OpenFault::LinkLoop;
    struct stat info;
    if (stat(target, &info) == 0) {
        if (S_ISDIR(info.st_mode)) return OpenFault::Folder;
        if (!S_ISREG(info.st_mode)) return OpenFault::NotRegular;
        int fd = open(target, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        *error = fd < 0 ? errno : EIO;
        if (fd >= 0) close(fd);
        return OpenFault::Error;
    }
    if (errno == ENOENT || errno == ENOTDIR) {
        struct stat folder;
        std::string above = host_folder_of(target);
        if (stat(above.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return OpenFault::NoFolder;
        // The folder that refused the new file, and why.
        *error = access(above.c_str(), W_OK | X_OK) != 0 ? errno : EIO;
        return OpenFault::Error;
    }
    *error = errno;
    return OpenFault::Error;
}

int why_not_writable(const char* name) {
    struct stat info;
    if (stat(name, &info) == 0 && !(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH))) return 0;
    int fd = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return 0;
    }
    return errno == EACCES || errno == EPERM ? 0 : errno;
}

bool path_exists(const char* name) {
    struct stat info;
    return lstat(name, &info) == 0;
}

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
    if (name[std::strlen(name) - 1] == '/') path += "/";
    std::snprintf(out, size, "%s", path.c_str());
}

namespace {

// The state folder's path, made or not; false when there is no home to hold it.
bool state_folder_path(std::string* path) {
    const char* state = getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') {
        *path = std::string(state) + "/qme";
        return true;
    }
    const char* home = getenv("HOME");
    if (!home || !*home) {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home || !*home) {
        *path = "~/.local/state/qme";
        return false;
    }
    *path = std::string(home) + "/.local/state/qme";
    return true;
}

}  // namespace

int make_state_folder(char* out, size_t size) {
    std::string path;
    bool found = state_folder_path(&path);
    std::snprintf(out, size, "%s", path.c_str());
    if (!found) return ENOENT;
    // Each missing folder on the way, as mkdir -p makes them.
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

void (*save_step_hook)(SaveStep step) = nullptr;

void free_copy_name(const char* base, char* out, size_t size) {
    std::snprintf(out, size, "%s.save", base);
    for (int n = 1; path_exists(out); ++n) std::snprintf(out, size, "%s.save.%d", base, n);
}

namespace {

// The first of BASE.save, BASE.save.1 ... that an in-place save kept: a
// regular file that only its owner may read, and not write.
bool find_kept_copy(const std::string& base, char* out, size_t size) {
    for (int n = 0;; ++n) {
        // Appended piece by piece: GCC 12 takes "." + a temporary for an
        // overlapping copy in the optimised build and warns.
        std::string name = base + ".save";
        if (n) name.append(".").append(std::to_string(n));
        struct stat info;
        if (lstat(name.c_str(), &info) != 0) return false;
        if (S_ISREG(info.st_mode) && (info.st_mode & 07777) == 0400) {
            std::snprintf(out, size, "%s", name.c_str());
            return true;
        }
    }
}

// A temporary file of the save's, .qme-save- and six letters, in the folder.
bool find_temporary(const char* target, char* out, size_t size) {
    std::string folder = host_folder_of(target);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (std::strncmp(entry->d_name, ".qme-save-", 10) != 0 || std::strlen(entry->d_name) != 16) continue;
        std::string path = std::strchr(target, '/') ? folder + "/" + entry->d_name : std::string(entry->d_name);
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
            std::snprintf(out, size, "%s", path.c_str());
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

SaveLeftover find_save_leftover(const char* name, char* out, size_t size) {
    char target[4096];
    if (!link_target(name, target, sizeof target)) return SaveLeftover::None;
    if (find_kept_copy(target, out, size)) return SaveLeftover::Copy;
    std::string folder;
    const char* slash = std::strrchr(target, '/');
    bool have_folder = state_folder_path(&folder);
    std::string in_folder = folder + "/" + (slash ? slash + 1 : target);
    if (have_folder && find_kept_copy(in_folder, out, size)) return SaveLeftover::Copy;
    if (find_temporary(target, out, size)) return SaveLeftover::Temporary;
    // A copy killed before it had its name: nothing there tells its file.
    return have_folder && find_temporary(in_folder.c_str(), out, size) ? SaveLeftover::Temporary : SaveLeftover::None;
}
