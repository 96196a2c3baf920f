// The steps of a safe write on the host. An unnamed file (O_TMPFILE) leaves
// nothing behind when the program is killed; a hidden name is used only until
// the rename, or from the start on a host without unnamed files.
#include "host_new_file.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

namespace {

// The open of an unnamed file fails so where the file system has none.
bool no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// With tag ".new", "/a/b.txt" gives "/a/.b.txt.new". The name is the same on every run, which is
// how remove_leftover can find what an earlier run left.
std::string fixed_hidden_name(const HostNewFile& f)
{
    size_t slash = f.final_path.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    return f.final_path.substr(0, base) + "." + f.final_path.substr(base) + f.tag;
}

// A hidden file of an earlier run goes; a folder of that name stays, and the
// new file then cannot be named.
void remove_leftover(const std::string& path)
{
    struct stat st;
    // lstat looks at a symbolic link itself, so a link of that name is removed and its target
    // stays.
    if (lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(path.c_str());
}

// The tag and six random letters, in the final file's folder.
std::string fresh_hidden_name(const HostNewFile& f, int attempt)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint8_t random[6] = {};
    // When random bytes fall short, the process id plus the attempt still gives each try another
    // first letter.
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
        random[0] = static_cast<uint8_t>(getpid() + attempt);
    char tail[7];
    for (int i = 0; i < 6; ++i) tail[i] = letters[random[i] % (sizeof letters - 1)];
    tail[6] = 0;
    return host_folder_of(f.final_path) + "/" + f.tag + tail;
}

int open_hidden(HostNewFile* f, mode_t mode)
{
    if (f->naming == HiddenName::Fixed) {
        std::string hidden = fixed_hidden_name(*f);
        remove_leftover(hidden);
        // O_EXCL refuses a name that exists. The name is recorded only on success, so
        // host_new_file_drop cannot unlink a file that was not made here.
        int fd = open(hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) f->hidden = hidden;
        return fd;
    }
    std::string pattern = host_folder_of(f->final_path) + "/" + f->tag + "XXXXXX";
    // mkostemp writes the chosen letters over the X's, so pattern then holds the real name.
    int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) f->hidden = pattern;
    return fd;
}

}  // namespace

std::string host_folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the cut below would give an empty string instead of the root.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

void host_sync_folder(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

int host_link_unnamed(int fd, const std::string& path)
{
    // AT_EMPTY_PATH can need a privilege, so other failures fall through to the /proc path. EEXIST
    // returns at once, with errno kept for the caller's retry loop.
    if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    char proc[64];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
}

int host_new_file_open(HostNewFile* f, const std::string& final_path, HiddenName naming, const char* tag,
                       mode_t mode)
{
    f->final_path = final_path;
    f->hidden.clear();
    f->naming = naming;
    f->tag = tag;
    // O_TMPFILE takes a folder. The final file's own is used because links and renames cannot
    // cross file systems.
    f->fd = open(host_folder_of(final_path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (f->fd < 0 && no_unnamed_files(errno)) f->fd = open_hidden(f, mode);
    return f->fd;
}

// A change of owner can clear the set-user-ID and set-group-ID bits, so the mode must be set after
// this, as host_new_file_settle does.
int host_new_file_keep_owner(const HostNewFile* f, uid_t owner, gid_t group, OwnerChange change)
{
    if (change == OwnerChange::WhenUnequal) {
        struct stat made;
        if (fstat(f->fd, &made) != 0) return -1;
        if (made.st_uid == owner && made.st_gid == group) return 0;
    }
    return fchown(f->fd, owner, group);
}

int host_new_file_keep_mode(const HostNewFile* f, mode_t mode) { return fchmod(f->fd, mode & 07777); }

int host_new_file_settle(const HostNewFile* f, const struct stat* pattern)
{
    // The mode goes before fsync so that the flush covers it too.
    if (pattern != nullptr && host_new_file_keep_mode(f, pattern->st_mode) != 0) return -1;
    return fsync(f->fd);
}

int host_new_file_name_hidden(HostNewFile* f)
{
    if (!f->hidden.empty()) return 0;
    if (f->naming == HiddenName::Fixed) {
        std::string hidden = fixed_hidden_name(*f);
        remove_leftover(hidden);
        if (host_link_unnamed(f->fd, hidden) != 0) return -1;
        f->hidden = hidden;
        return 0;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string hidden = fresh_hidden_name(*f, attempt);
        if (host_link_unnamed(f->fd, hidden) == 0) {
            f->hidden = hidden;
            return 0;
        }
        // Only a taken name is worth another try; any other error would recur.
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

// An unnamed file is linked, which fails with EEXIST if the final name exists; a hidden one is
// renamed and replaces it. On failure the hidden name stays for host_new_file_drop.
int host_new_file_name_final(HostNewFile* f)
{
    int result = f->hidden.empty() ? host_link_unnamed(f->fd, f->final_path)
                                   : rename(f->hidden.c_str(), f->final_path.c_str());
    if (result == 0) f->hidden.clear();
    return result;
}

// Needs a hidden name, so host_new_file_name_hidden comes first when the file is unnamed. The
// descriptor stays open either way.
int host_new_file_take_place(HostNewFile* f)
{
    if (rename(f->hidden.c_str(), f->final_path.c_str()) == 0) {
        f->hidden.clear();
        return 0;
    }
    // unlink may overwrite errno, and the caller needs the rename's error.
    int error = errno;
    unlink(f->hidden.c_str());
    f->hidden.clear();
    errno = error;
    return -1;
}

// After a successful rename hidden is empty, so this only closes the descriptor; a second call
// does nothing.
void host_new_file_drop(HostNewFile* f)
{
    if (!f->hidden.empty()) unlink(f->hidden.c_str());
    f->hidden.clear();
    if (f->fd >= 0) close(f->fd);
    f->fd = -1;
}
