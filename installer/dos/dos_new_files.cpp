// New files that take their name only when whole, through the host-file
// writer: O_TMPFILE in the final file's folder, linked in when done (under a
// hidden name first and renamed over the old file when one is there), or, on
// a host without unnamed files, a hidden name from the start. A hidden name
// begins with a dot, which no DOS name does, so DOS never sees it; one that a
// killed run left behind is removed when the same file is written again.
#include "dos/dos_new_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* HIDDEN_TAG = ".qminst";

// The file whose mode and owner the new one takes: its model, or the file it
// replaces, or none.
const struct stat* pattern_of(const NewFile& f)
{
    if (f.modelled) return &f.model;
    return f.replaces ? &f.old : nullptr;
}

// The owner of the pattern, or -1 when it cannot be kept; the mode goes on
// later, as a change of owner may clear its set-id bits.
int take_owner(const HostNewFile& file, const NewFile& f)
{
    const struct stat* pattern = pattern_of(f);
    if (pattern == nullptr) return 0;
    return host_new_file_keep_owner(&file, pattern->st_uid, pattern->st_gid, OwnerChange::WhenUnequal);
}

// Puts the finished file in the place of the old one in one rename.
int rename_over(NewFile* f)
{
    if (host_new_file_name_hidden(&f->file) != 0) return -1;
    return host_new_file_take_place(&f->file);
}

}  // namespace

int new_file_target(const std::string& host_path, NewFile* f)
{
    f->file = HostNewFile{};
    f->final_path = host_path;
    f->replaces = stat(host_path.c_str(), &f->old) == 0;
    if (!f->replaces) return 0;
    char real[PATH_MAX];
    if (realpath(host_path.c_str(), real) == nullptr) return -1;
    f->final_path = real;
    return 0;
}

int new_file_open(const std::string& host_path, NewFile* f)
{
    if (new_file_target(host_path, f) != 0) return -1;
    int fd = host_new_file_open(&f->file, f->final_path, HiddenName::Fixed, HIDDEN_TAG, 0666);
    if (fd < 0) return -1;
    if (take_owner(f->file, *f) != 0) {
        // A file whose owner cannot be kept is not replaced at all.
        int error = errno;
        new_file_discard(f);
        errno = error;
        return -1;
    }
    return fd;
}

int new_file_commit(NewFile* f)
{
    bool done = host_new_file_settle(&f->file, pattern_of(*f)) == 0;
    if (done && f->replaces) {
        done = rename_over(f) == 0;
    } else if (done) {
        done = host_new_file_name_final(&f->file) == 0;
        // Someone made the file meanwhile: the new one takes its place.
        if (!done && errno == EEXIST) done = rename_over(f) == 0;
    }
    if (!done) {
        int error = errno;
        new_file_discard(f);
        errno = error;
        return -1;
    }
    host_sync_folder(host_folder_of(f->final_path));
    close(f->file.fd);  // the file is in place whatever the close says
    f->file.fd = -1;
    return 0;
}

int new_file_rename(const std::string& from, NewFile* f)
{
    HostNewFile moved;
    moved.fd = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (moved.fd < 0) return -1;
    bool done = take_owner(moved, *f) == 0 && host_new_file_settle(&moved, pattern_of(*f)) == 0 &&
                rename(from.c_str(), f->final_path.c_str()) == 0;
    int error = errno;
    close(moved.fd);
    if (!done) {
        errno = error;
        return -1;
    }
    host_sync_folder(host_folder_of(f->final_path));
    return 0;
}

int new_file_model(NewFile* f, const struct stat& model)
{
    f->modelled = true;
    f->model = model;
    return take_owner(f->file, *f);
}

int new_file_move(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // A host without the call: a second name, then the first one goes.
        if (errno != EINVAL && errno != ENOSYS) return -1;
        if (link(from.c_str(), to.c_str()) != 0) return -1;
        unlink(from.c_str());
    }
    host_sync_folder(host_folder_of(to));
    return 0;
}

void new_file_discard(NewFile* f) { host_new_file_drop(&f->file); }
