// Handles over host file descriptors, with the free-space limit of a drive.
// Reads go through a small buffer per handle; writes go straight to the host,
// so a failure shows at the call. A created file is a new file of
// dos_new_files.h until it is closed.
#include "dos/dos_files.h"

#include "dos/dos_drives.h"
#include "dos/dos_host_calls.h"
#include "dos/dos_new_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int READ_BUFFER = 512;
constexpr unsigned char CTRL_Z = 26;

struct DosHandle {
    bool open;
    int fd;
    int drive;
    bool text;
    bool at_end;          // Ctrl-Z met in text mode, or the host's end
    bool write_failed;
    bool stamp_pending;
    DosFileTime stamp;
    bool created;         // a new file, named when it is closed
    NewFile made{};
    int64_t written;      // bytes it took from the drive's free space
    std::string dos_path;
    unsigned char buffer[READ_BUFFER];
    int buffer_pos;
    int buffer_len;
};

DosHandle handles[DOS_HANDLE_COUNT];

void host_call(const DosHandle* h, DosHostCall call) { dos_host_call(h->dos_path.c_str(), call); }

int fail(int error)
{
    dos.last_error = error;
    return -1;
}

DosHandle* handle_of(int handle)
{
    if (handle < 0 || handle >= DOS_HANDLE_COUNT || !handles[handle].open) return nullptr;
    return &handles[handle];
}

// Next raw byte through the read buffer: the byte, -1 at the end, -2 failed.
int next_byte(DosHandle* h, bool consume)
{
    if (h->buffer_pos >= h->buffer_len) {
        ssize_t got;
        do {
            got = read(h->fd, h->buffer, READ_BUFFER);
        } while (got < 0 && errno == EINTR);
        if (got < 0) return -2;
        h->buffer_pos = 0;
        h->buffer_len = static_cast<int>(got);
        if (got == 0) return -1;
    }
    int c = h->buffer[h->buffer_pos];
    if (consume) ++h->buffer_pos;
    return c;
}

// Next byte as the program sees it: CR LF as one line break in text mode,
// and Ctrl-Z as the end of the file.
int next_char(DosHandle* h)
{
    if (h->at_end) return -1;
    int c = next_byte(h, true);
    if (c == -1) h->at_end = true;
    if (c < 0 || !h->text) return c;
    if (c == CTRL_Z) {
        h->at_end = true;
        return -1;
    }
    if (c == '\r') {
        int following = next_byte(h, false);
        if (following == -2) return -2;
        if (following == '\n') {
            ++h->buffer_pos;
            return '\n';
        }
    }
    return c;
}

// Writes all bytes, or as many as the drive's free space takes.
// The count written, or -1 when the host refused the write.
int put_bytes(DosHandle* h, const unsigned char* data, int count)
{
    int64_t& free_space = dos.drives[h->drive].free_space;
    int allowed = count;
    if (free_space >= 0 && free_space < allowed) allowed = static_cast<int>(free_space);
    int done = 0;
    while (done < allowed) {
        host_call(h, DOS_HOST_WRITE);
        ssize_t put = write(h->fd, data + done, static_cast<size_t>(allowed - done));
        if (put < 0 && errno == EINTR) continue;
        // A full disk, or a file-size limit, takes no more: the write
        // reports what it took, as DOS does on a full disk.
        if (put < 0 && (errno == ENOSPC || errno == EFBIG)) break;
        if (put < 0) {
            h->write_failed = true;
            return done > 0 ? done : -1;
        }
        done += static_cast<int>(put);
    }
    if (free_space >= 0) free_space -= done;
    h->written += done;
    if (done < count) h->write_failed = true;
    return done;
}

}  // namespace

int dos_open(const char* path, int mode)
{
    DosResolved r;
    if (dos_resolve(path, &r) != 0) return -1;
    int slot = 0;
    while (slot < DOS_HANDLE_COUNT && handles[slot].open) ++slot;
    if (slot == DOS_HANDLE_COUNT) return fail(DOS_ERR_TOO_MANY_FILES);
    bool create = (mode & 0x0F) == DOS_CREATE;
    struct stat st;
    bool existed = r.exists && stat(r.host_path.c_str(), &st) == 0;
    // Only plain files are DOS files: a pipe or a device would block the
    // open or never end a read, and a directory is not a file.
    if (existed && !S_ISREG(st.st_mode)) return fail(DOS_ERR_ACCESS_DENIED);
    if (create && existed && dos_mode_read_only(st.st_mode)) return fail(DOS_ERR_ACCESS_DENIED);
    if (!create && !existed) return fail(DOS_ERR_FILE_NOT_FOUND);
    if (create && dos_make_drive_folder(r) != 0) return -1;
    NewFile made{};
    int fd = create ? new_file_open(r.host_path, &made) : ::open(r.host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(errno == ENOENT || errno == ENOTDIR ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_ACCESS_DENIED);
    struct stat opened;
    if (!create && (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode))) {  // swapped in since the check above
        ::close(fd);
        return fail(DOS_ERR_ACCESS_DENIED);
    }
    DosHandle& h = handles[slot];
    h = DosHandle{};
    h.open = true;
    h.fd = fd;
    h.drive = r.drive;
    h.text = (mode & DOS_TEXT) != 0;
    h.created = create;
    h.made = made;
    h.dos_path = r.dos_path;
    return slot;
}

int dos_close(int handle)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    int result = 0;
    if (h->stamp_pending) {
        struct timespec times[2];
        times[0].tv_sec = h->stamp.seconds;
        times[0].tv_nsec = h->stamp.nanoseconds;
        times[1] = times[0];
        if (futimens(h->fd, times) != 0) result = fail(DOS_ERR_ACCESS_DENIED);
    }
    h->open = false;
    if (!h->created) return ::close(h->fd) != 0 ? fail(DOS_ERR_ACCESS_DENIED) : result;
    host_call(h, DOS_HOST_NAMING);
    if (result != 0 || new_file_commit(&h->made) != 0) {  // a failed commit drops the file itself
        if (result != 0) new_file_discard(&h->made);
        dos_give_back_space(h->drive, h->written);
        return fail(DOS_ERR_ACCESS_DENIED);
    }
    // The replaced file's bytes are free only now that it is gone.
    if (h->made.replaces) dos_give_back_space(h->drive, h->made.old.st_size);
    return 0;
}

int dos_take_mode_of(int handle, int model)
{
    DosHandle* h = handle_of(handle);
    DosHandle* m = handle_of(model);
    if (h == nullptr || m == nullptr || !h->created) return fail(DOS_ERR_INVALID_HANDLE);
    struct stat st;
    if (fstat(m->fd, &st) != 0 || new_file_model(&h->made, st) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    return 0;
}

int dos_discard(int handle)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    if (!h->created) return dos_close(handle);
    h->open = false;
    new_file_discard(&h->made);
    dos_give_back_space(h->drive, h->written);
    return 0;
}

void dos_close_all()
{
    // A file the program did not close was not finished.
    for (int i = 0; i < DOS_HANDLE_COUNT; ++i) {
        if (handles[i].open) dos_discard(i);
    }
}

int dos_read(int handle, void* buffer, int count)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int got = 0;
    if (!h->text) {
        // Byte for byte: what the buffer holds, then straight from the host.
        while (got < count && h->buffer_pos < h->buffer_len) out[got++] = h->buffer[h->buffer_pos++];
        while (got < count) {
            ssize_t n = ::read(h->fd, out + got, static_cast<size_t>(count - got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return fail(DOS_ERR_ACCESS_DENIED);
            if (n == 0) break;
            got += static_cast<int>(n);
        }
        return got;
    }
    while (got < count) {
        int c = next_char(h);
        if (c == -2) return fail(DOS_ERR_ACCESS_DENIED);
        if (c < 0) break;
        out[got++] = static_cast<unsigned char>(c);
    }
    return got;
}

int dos_write(int handle, const void* buffer, int count)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    const unsigned char* data = static_cast<const unsigned char*>(buffer);
    if (!h->text) {
        int put = put_bytes(h, data, count);
        if (put >= 0 && put < count) dos.last_error = DOS_ERR_DISK_FULL;
        return put;
    }
    // Text mode: each line break goes out as CR LF; the count is of the
    // caller's bytes, so a break cut in half counts as not written.
    int done = 0;
    static const unsigned char crlf[2] = {'\r', '\n'};
    while (done < count) {
        int run = 0;
        while (done + run < count && data[done + run] != '\n') ++run;
        if (run > 0) {
            int put = put_bytes(h, data + done, run);
            if (put < 0) return done > 0 ? done : -1;
            done += put;
            if (put < run) break;
        }
        if (done < count) {
            int put = put_bytes(h, crlf, 2);
            if (put < 0) return done > 0 ? done : -1;
            if (put < 2) break;
            ++done;
        }
    }
    if (done < count) dos.last_error = DOS_ERR_DISK_FULL;
    return done;
}

int dos_write_text(int handle, const char* text)
{
    int count = static_cast<int>(std::strlen(text));
    return dos_write(handle, text, count) == count ? 0 : -1;
}

int dos_read_line(int handle, char* out, int size)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    int got = 0;
    while (got < size - 1) {
        int c = next_char(h);
        if (c == -2) return fail(DOS_ERR_ACCESS_DENIED);
        if (c < 0) break;
        out[got++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (size > 0) out[got] = '\0';
    return got;
}

int dos_write_failed(int handle)
{
    DosHandle* h = handle_of(handle);
    return h == nullptr || h->write_failed ? 1 : 0;
}

int64_t dos_file_length(int handle)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    struct stat st;
    if (fstat(h->fd, &st) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    return st.st_size;
}

int dos_get_time(int handle, DosFileTime* stamp)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    struct stat st;
    if (fstat(h->fd, &st) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    stamp->seconds = st.st_mtim.tv_sec;
    stamp->nanoseconds = st.st_mtim.tv_nsec;
    return 0;
}

int dos_set_time(int handle, const DosFileTime* stamp)
{
    DosHandle* h = handle_of(handle);
    if (h == nullptr) return fail(DOS_ERR_INVALID_HANDLE);
    h->stamp = *stamp;
    h->stamp_pending = true;
    return 0;
}

