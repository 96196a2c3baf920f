// New files that take their name only when whole: O_TMPFILE in the final
// file's folder, linked in when done (under a hidden name first and renamed
// over the old file when one is there), or, on a host without unnamed files,
// a hidden name from the start. A hidden name begins with a dot, which no DOS
// name does, so DOS never sees it; one that a killed run left behind is
// removed when the same file is written again.
#include "dos/dos_new_files.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string hidden_name(const std::string& path)
{
    size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".qminst";
}

// A hidden file of an earlier run goes; a folder of that name stays, and the
// new file then cannot be made.
void remove_leftover(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
}

// So that the new name outlives a crash of the machine, too.
void sync_folder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Gives an unnamed file a name: by its descriptor where the host allows it,
// else through /proc, which any user may.
int link_unnamed(int fd, const std::string& path)
{
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

// The file whose mode and owner the new one takes: its model, or the file it
// replaces, or none.
const struct stat* pattern_of(const NewFile& f)
{
    if (f.modelled) return &f.model;
    return f.replaces ? &f.old : nullptr;
}

// The owner of the pattern, or -1 when it cannot be kept; the mode goes on
// later, as a change of owner may clear its set-id bits.
int take_owner(int fd, const NewFile& f)
{
    struct stat made;
    const struct stat* pattern = pattern_of(f);
    if (pattern == nullptr) return 0;
    if (fstat(fd, &made) != 0) return -1;
    if (made.st_uid == pattern->st_uid && made.st_gid == pattern->st_gid) return 0;
    return fchown(fd, pattern->st_uid, pattern->st_gid);
}

// The pattern's mode, and the bytes on the disk.
int settle(int fd, const NewFile& f)
{
    const struct stat* pattern = pattern_of(f);
    if (pattern != nullptr && fchmod(fd, pattern->st_mode & 07777) != 0) return -1;
    return fsync(fd);
}

// Puts the finished file in the place of the old one in one rename.
int rename_over(int fd, const NewFile& f)
{
    if (!f.hidden_path.empty()) return rename(f.hidden_path.c_str(), f.final_path.c_str());
    std::string hidden = hidden_name(f.final_path);
    remove_leftover(hidden);
    if (link_unnamed(fd, hidden) != 0) return -1;
    if (rename(hidden.c_str(), f.final_path.c_str()) == 0) return 0;
    int error = errno;
    unlink(hidden.c_str());
    errno = error;
    return -1;
}

}  // namespace

int new_file_target(const std::string& host_path, NewFile* f)
{
    f->hidden_path.clear();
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
    int fd = open(folder_of(f->final_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        f->hidden_path = hidden_name(f->final_path);
        remove_leftover(f->hidden_path);
        fd = open(f->hidden_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (fd < 0) return -1;
    if (take_owner(fd, *f) != 0) {
        // A file whose owner cannot be kept is not replaced at all.
        int error = errno;
        new_file_discard(fd, f);
        errno = error;
        return -1;
    }
    return fd;
}

int new_file_commit(int fd, NewFile* f)
{
    bool done = settle(fd, *f) == 0;
    if (done && f->replaces) {
        done = rename_over(fd, *f) == 0;
    } else if (done) {
        done = (f->hidden_path.empty() ? link_unnamed(fd, f->final_path)
                                       : rename(f->hidden_path.c_str(), f->final_path.c_str())) == 0;
        // Someone made the file meanwhile: the new one takes its place.
        if (!done && errno == EEXIST) done = rename_over(fd, *f) == 0;
    }
    if (!done) {
        int error = errno;
        new_file_discard(fd, f);
        errno = error;
        return -1;
    }
    f->hidden_path.clear();
    sync_folder(folder_of(f->final_path));
    close(fd);  // the file is in place whatever the close says
    return 0;
}

int new_file_rename(const std::string& from, NewFile* f)
{
    int fd = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    bool done = take_owner(fd, *f) == 0 && settle(fd, *f) == 0 && rename(from.c_str(), f->final_path.c_str()) == 0;
    int error = errno;
    close(fd);
    if (!done) {
        errno = error;
        return -1;
    }
    sync_folder(folder_of(f->final_path));
    return 0;
}

int new_file_model(int fd, NewFile* f, const struct stat& model)
{
    f->modelled = true;
    f->model = model;
    return take_owner(fd, *f);
}

int new_file_move(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        // A host without the call: a second name, then the first one goes.
        if (errno != EINVAL && errno != ENOSYS) return -1;
        if (link(from.c_str(), to.c_str()) != 0) return -1;
        unlink(from.c_str());
    }
    sync_folder(folder_of(to));
    return 0;
}

void new_file_discard(int fd, NewFile* f)
{
    if (!f->hidden_path.empty()) unlink(f->hidden_path.c_str());
    f->hidden_path.clear();
    close(fd);
}
