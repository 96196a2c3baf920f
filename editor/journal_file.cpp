// The journal's file calls. A record goes out in one pwrite at the known end,
// so that a process killed at any instant leaves whole records and at most
// one torn one after them, which the reader's checksum finds.
#include "journal_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "byte_hash.h"
#include "posix_files.h"
#include "test_hooks.h"

// Names a journal after the hash of the edited file's absolute path, then creates or continues it,
// and appends, overwrites, cuts and syncs it through one JournalFile. That struct carries the
// state: `fd` is -1 while nothing is open, and `end` is the offset of the next record, kept here
// and not taken from the descriptor's position. So journal_create or journal_continue must succeed
// before the writing calls, which return false on a closed journal. Beside this stand a file hash
// taken in steps, a file copy, and the process and clock queries.
bool (*journal_tears_write)() = nullptr;

namespace {

// The absolute path of the file: through its links when it exists, else the
// name put after the current folder.
std::string absolute_path(const char* name) {
    char real[PATH_MAX];
    if (realpath(name, real)) return real;
    if (name[0] == '/') return name;
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) return name;
    return std::string(here) + "/" + name;
}

// The file's own name, as it may stand in a file name of the state folder.
std::string readable_base(const std::string& path) {
    // Without a slash the whole path is the name. Each byte is judged alone, so "/tmp/a b.txt"
    // gives "a_b.txt" and a two-byte UTF-8 letter gives "__". Different files may end up with the
    // same base; the hash in journal_path_for tells them apart.
    size_t slash = path.rfind('/');
    std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (base.size() > 64) base.resize(64);
    for (char& c : base) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == '_';
        if (!plain) c = '_';
    }
    return base;
}

// Writes by offset, so the descriptor's own position never moves. After a partial write it goes on
// with the rest: 100 bytes at offset 40, of which 60 went out, leaves 40 bytes for offset 100.
bool write_all_at(int fd, const uint8_t* bytes, size_t count, int64_t offset) {
    while (count > 0) {
        ssize_t n = pwrite(fd, bytes, count, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of nothing sets no errno, and callers report errno.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

int journal_path_for(const char* name, char* out, size_t size, char* folder, size_t folder_size) {
    int error = make_state_folder(folder, folder_size);
    std::string path = absolute_path(name);
    uint64_t hash = hash_of(path.data(), path.size());
    // The path is built even when the folder could not be made; the returned error is what tells
    // the caller.
    std::snprintf(out, size, "%s/%s.%016llx.journal", folder, readable_base(path).c_str(),
                  static_cast<unsigned long long>(hash));
    return error;
}

bool journal_read_all(const char* path, std::vector<uint8_t>* bytes) {
    bytes->clear();
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    uint8_t piece[1 << 16];
    for (;;) {
        ssize_t n = read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes->insert(bytes->end(), piece, piece + n);
    }
    close(fd);
    return true;
}

int journal_create(JournalFile* file, const char* path) {
    journal_close(file, false);
    std::snprintf(file->path, sizeof file->path, "%s", path);
    // Made anew, so that its mode is 0600 whatever one was there.
    unlink(path);
    // O_EXCL makes the open fail if a file came back under this name after the unlink, so the
    // journal is surely a new, empty file.
    file->fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file->fd < 0) return errno;
    file->end = 0;
    return 0;
}

// No O_CREAT here: a journal that has vanished gives ENOENT, not an empty file.
int journal_continue(JournalFile* file, const char* path, int64_t end) {
    journal_close(file, false);
    std::snprintf(file->path, sizeof file->path, "%s", path);
    file->fd = open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (file->fd < 0) return errno;
    file->end = end;
    if (ftruncate(file->fd, end) != 0) return errno;
    return 0;
}

bool journal_append(JournalFile* file, const void* bytes, size_t count) {
    if (file->fd < 0) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (journal_tears_write && journal_tears_write()) {
        // Half of the record reaches the file, and the writer is gone.
        write_all_at(file->fd, p, count / 2, file->end);
        close(file->fd);
        file->fd = -1;
        errno = EIO;
        return false;
    }
    // `end` moves only after a whole write. If a record at 100 breaks off after 10 bytes, the next
    // append starts at 100 again and overwrites them.
    if (!write_all_at(file->fd, p, count, file->end)) return false;
    file->end += static_cast<int64_t>(count);
    return true;
}

bool journal_put_at_start(JournalFile* file, const void* bytes, size_t count) {
    // `end` stays as it is, since these bytes replace others and add none.
    return file->fd >= 0 && write_all_at(file->fd, static_cast<const uint8_t*>(bytes), count, 0);
}

bool journal_cut(JournalFile* file, int64_t length) {
    if (file->fd < 0 || ftruncate(file->fd, length) != 0) return false;
    // Moved together with the file's size; with the old `end`, the next record would leave a gap
    // of zero bytes before it.
    file->end = length;
    return true;
}

bool journal_sync(JournalFile* file) { return file->fd >= 0 && fdatasync(file->fd) == 0; }

void journal_close(JournalFile* file, bool remove) {
    if (file->fd >= 0) close(file->fd);
    file->fd = -1;
    // The path outlives a close without `remove`, so a later close with `remove` can still delete
    // the file. Once it is cleared, closing again does nothing.
    if (remove && file->path[0]) unlink(file->path);
    if (remove) file->path[0] = 0;
}

void journal_remove(const char* path) { unlink(path); }

bool journal_hashing_start(FileHashing* hashing, const char* path) {
    // Closes a stream left from an unfinished hashing before its place is reused.
    journal_hashing_stop(hashing);
    hashing->hash = {};
    hashing->reading = open_read_stream(&hashing->stream, path, OpenMode::ReadOnly);
    return hashing->reading;
}

bool journal_hashing_step(FileHashing* hashing, size_t count, bool* whole) {
    static uint8_t piece[1 << 16];
    // The count is checked between pieces, so a count of 100000 reads two pieces of 65536 unless
    // the file ends first. A short piece marks the end; a file of exactly 65536 bytes needs one
    // more read, which gets 0.
    for (size_t done = 0; done < count;) {
        size_t got = read_stream(&hashing->stream, piece, sizeof piece);
        hash_bytes(&hashing->hash, piece, got);
        done += got;
        if (got < sizeof piece) {
            *whole = !hashing->stream.failed;
            journal_hashing_stop(hashing);
            return true;
        }
    }
    return false;
}

void journal_hashing_stop(FileHashing* hashing) {
    // `reading` guards the close, so stopping twice, or after a failed start, is harmless. The
    // hash is left alone and can be read afterwards.
    if (hashing->reading) close_read_stream(&hashing->stream);
    hashing->reading = false;
}

bool journal_hash_file(const char* path, uint64_t* hash, FileStamp* stamp) {
    FileHashing hashing;
    if (!journal_hashing_start(&hashing, path)) return false;
    *stamp = hashing.stream.stamp;
    bool whole = false;
    // Each call reads up to 1 GiB, and the loop runs until the step reports the end.
    while (!journal_hashing_step(&hashing, size_t{1} << 30, &whole)) {
    }
    *hash = hash_value(hashing.hash);
    return whole;
}

int journal_copy_file(const char* from, const char* to) {
    int in = open(from, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno;
    unlink(to);
    int out = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (out < 0) {
        int error = errno;
        close(in);
        return error;
    }
    int error = 0;
    // In the kernel where it can; by reads and writes where it cannot.
    for (;;) {
        // The null offsets make the kernel use and advance both descriptors' positions, so if it
        // gives up midway, the read loop below goes on from the byte it reached.
        ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t{1} << 30, 0);
        if (n > 0) continue;
        if (n == 0) break;
        if (errno == EINTR) continue;
        if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
            error = errno;
            break;
        }
        uint8_t piece[1 << 16];
        for (;;) {
            ssize_t got = read(in, piece, sizeof piece);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) error = errno;
            if (got <= 0) break;
            // write_all_at leaves the position of `out` where it was, so the file's current size
            // is asked for as the offset of each piece.
            if (!write_all_at(out, piece, static_cast<size_t>(got), lseek(out, 0, SEEK_END))) {
                error = errno;
                break;
            }
        }
        break;
    }
    close(in);
    // A write error may show only at close. The first error is the one kept, and any error removes
    // the partial copy.
    if (close(out) != 0 && !error) error = errno;
    if (error) unlink(to);
    return error;
}

int journal_process_id() { return static_cast<int>(getpid()); }

// Signal 0 only checks that the process exists, and EPERM means it does but belongs to another
// user. Zero and negative numbers would address process groups, so they are turned away first.
bool journal_process_alive(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

int64_t journal_clock_ms() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds, the rest dropped: 12 s and 345678901 ns give 12345. The start of this
    // clock is arbitrary, so only differences mean anything.
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
