// Only this file and the other dos_ files call the host's file functions;
// every host path they build starts with a drive's own folder.
#include "dos/dos_drives.h"

#include "dos/dos_host_calls.h"
#include "dos/dos_names.h"
#include "dos/dos_new_files.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Turns DOS paths into host paths and carries out drive, directory and file-name operations on
// them. The shared state is `dos`: a table of drives, each with a host folder and its own current
// directory, plus the current drive and the last error. A drive has to be mapped before a path on
// it resolves; dos_resolve then splits the path, walks it down from the drive's folder and gives
// the DOS text, the host path and whether the entry is there. Calls that change files resolve
// first, check what has to be refused, and only then touch the host.
DosMachine dos;

namespace {

// The range is tested before the table is indexed, so a number worked out from a letter can be
// passed as it is.
bool valid_drive(int drive) { return drive >= 0 && drive < DOS_DRIVE_COUNT && dos.drives[drive].mapped; }

bool is_folder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder made on the first write that has come into being (made by a
// write, or by someone else meanwhile) is from then on a drive like any other.
void settle_folder(DosDrive& d)
{
    char real[PATH_MAX];
    // The root must be stored as realpath spells it, because inside_root compares it as text with
    // other realpath results. The flag falls only once that has worked.
    if (!d.made_on_write || !is_folder(d.host_root) || realpath(d.host_root.c_str(), real) == nullptr) return;
    d.host_root = real;
    d.made_on_write = false;
}

// mkdir -p
bool make_folders(const std::string& path)
{
    // For "/a/b" the parts tried are "/a" and then "/a/b"; starting at 1 steps over the leading
    // slash.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (is_folder(part)) continue;
        // Another process may make the folder between the check and mkdir; that counts as success,
        // but a plain file of that name does not.
        if (mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && is_folder(part))) return false;
    }
    return true;
}

// The root of a drive whose folder is not made yet: a directory to DOS.
bool unmade_root(const DosResolved& r)
{
    // Only a root has three characters, as in "C:\", since dos_resolve ends no other path with a
    // backslash.
    return dos.drives[r.drive].made_on_write && std::strlen(r.dos_path) == 3;
}

// Returns -1 so that a caller can record the DOS error and leave in one statement.
int fail(int error)
{
    dos.last_error = error;
    return -1;
}

bool separator(char c) { return c == '\\' || c == '/'; }

bool inside_root(const std::string& real, const std::string& root)
{
    if (real == root) return true;
    if (root == "/") return true;
    // The character after the prefix must be a slash: with the root /srv/c, the path /srv/cd
    // shares the prefix but lies outside.
    return real.size() > root.size() && real.compare(0, root.size(), root) == 0 && real[root.size()] == '/';
}

// The host entry for a name's host form in a host folder: the exact name if
// it is there, else the first (in byte order) that matches without regard to
// the case of its ASCII letters. A host name that is no DOS name (too long,
// a blank in it) matches nothing: DOS never sees it.
bool find_entry(const std::string& folder, const std::string& name, std::string* found)
{
    struct stat st;
    std::string exact = folder + "/" + name;
    // lstat also finds a link whose target is missing, which leaves it to dos_resolve to judge the
    // link.
    if (lstat(exact.c_str(), &st) == 0) {
        *found = name;
        return true;
    }
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool any = false;
    while (struct dirent* entry = readdir(dir)) {
        if (!dos_host_name_matches(entry->d_name, name)) continue;
        // readdir promises no order, so the lowest name is kept to make the choice repeatable: of
        // "Abc" and "abc", "Abc" wins.
        if (!any || std::strcmp(entry->d_name, found->c_str()) < 0) *found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

// Splits a DOS path into its drive and the components below the root,
// starting from the drive's current directory when the path is relative.
int split_path(const char* path, int* drive, std::vector<std::string>* parts)
{
    const char* rest = path;
    *drive = dos.current_drive;
    if (std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        *drive = std::toupper(static_cast<unsigned char>(path[0])) - 'A';
        rest = path + 2;
    }
    if (!valid_drive(*drive)) return fail(DOS_ERR_INVALID_DRIVE);
    parts->clear();
    // A path such as "C:X.TXT" or a bare "C:" has no leading separator, so it starts from that
    // drive's own current directory, not from its root.
    if (!separator(rest[0])) {
        std::string cwd = dos.drives[*drive].cwd;
        size_t start = 0;
        while (start < cwd.size()) {
            size_t end = cwd.find('\\', start);
            if (end == std::string::npos) end = cwd.size();
            if (end > start) parts->push_back(cwd.substr(start, end - start));
            start = end + 1;
        }
    }
    std::string name;
    for (const char* p = rest;; ++p) {
        // The closing NUL is handled like a separator, so the last component is stored too. With
        // the current directory QM, "..\DOS\.\X" drops QM, adds DOS, skips the dot and adds X.
        if (*p != '\0' && !separator(*p)) {
            name += *p;
            continue;
        }
        if (name == "..") {
            if (!parts->empty()) parts->pop_back();  // DOS stops at the root
        } else if (!name.empty() && name != ".") {
            std::string dos_form;
            if (!dos_name(name, &dos_form)) return fail(DOS_ERR_PATH_NOT_FOUND);
            parts->push_back(dos_form);
        }
        name.clear();
        if (*p == '\0') break;
    }
    return 0;
}

}  // namespace

void dos_clear_drives()
{
    for (DosDrive& d : dos.drives) {
        d.mapped = false;
        d.host_root.clear();
        d.cwd[0] = '\0';
        d.free_space = -1;
        d.made_on_write = false;
    }
    // Drive 0 is A, which is unmapped at this point, so a path without a drive letter fails until
    // a drive is mapped and made current.
    dos.current_drive = 0;
    dos.path_env.clear();
    dos.last_error = 0;
}

namespace {

// A drive at its root folder, in its root directory, its free space not yet asked.
int map_drive(int drive, const char* host_root, bool made_on_write)
{
    DosDrive& d = dos.drives[drive];
    d.mapped = true;
    d.host_root = host_root;
    d.cwd[0] = '\0';
    d.free_space = -1;
    d.made_on_write = made_on_write;
    return 0;
}

}  // namespace

int dos_map_drive(int drive, const char* host_dir)
{
    // valid_drive would not do here, since it refuses a drive that is not mapped yet.
    if (drive < 0 || drive >= DOS_DRIVE_COUNT) return fail(DOS_ERR_INVALID_DRIVE);
    char real[PATH_MAX];
    struct stat st;
    if (realpath(host_dir, real) == nullptr || stat(real, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return fail(DOS_ERR_PATH_NOT_FOUND);
    }
    return map_drive(drive, real, false);
}

int dos_map_drive_made_on_write(int drive, const char* host_dir)
{
    // The folder cannot go through realpath before it exists, so the path must be absolute; a
    // relative one would change its meaning with the process's working directory.
    if (drive < 0 || drive >= DOS_DRIVE_COUNT || host_dir[0] != '/') return fail(DOS_ERR_INVALID_DRIVE);
    if (is_folder(host_dir)) return dos_map_drive(drive, host_dir);
    return map_drive(drive, host_dir, true);
}

int dos_make_drive_folder(const DosResolved& r)
{
    if (!valid_drive(r.drive) || !dos.drives[r.drive].made_on_write) return 0;
    // Nothing can lie below an unmade root, so "C:\NEW" may go on while "C:\A\B" lacks its parent
    // and is refused before any host folder is made.
    if (std::strchr(r.dos_path + 3, '\\') != nullptr) return fail(DOS_ERR_PATH_NOT_FOUND);
    DosDrive& d = dos.drives[r.drive];
    if (!make_folders(d.host_root)) return fail(DOS_ERR_ACCESS_DENIED);
    settle_folder(d);
    // settle_folder returns nothing; a flag that is still set shows that the folder could not be
    // settled.
    return d.made_on_write ? fail(DOS_ERR_ACCESS_DENIED) : 0;
}

int dos_map_option(const char* text)
{
    // The tests run left to right and stop at the first failure, so a short text is not read past
    // its end. "c=/srv/dos" maps drive 2 to /srv/dos.
    if (!std::isalpha(static_cast<unsigned char>(text[0])) || text[1] != '=' || text[2] == '\0') {
        return fail(DOS_ERR_INVALID_DRIVE);
    }
    return dos_map_drive(std::toupper(static_cast<unsigned char>(text[0])) - 'A', text + 2);
}

bool dos_drive_mapped(int drive) { return valid_drive(drive); }

void dos_set_drive(int drive)
{
    if (valid_drive(drive)) dos.current_drive = drive;
}

int dos_get_drive() { return dos.current_drive; }

int dos_get_cwd(int drive, char* out, int size)
{
    if (!valid_drive(drive)) return fail(DOS_ERR_INVALID_DRIVE);
    // The text has no drive and no leading backslash, and is empty at the root. One that does not
    // fit is cut without an error.
    std::snprintf(out, static_cast<size_t>(size), "%s", dos.drives[drive].cwd);
    return 0;
}

int dos_resolve(const char* path, DosResolved* out)
{
    std::vector<std::string> parts;
    int drive = 0;
    if (split_path(path, &drive, &parts) != 0) return -1;
    // Must come before the walk, so that a folder made since the last call is searched under its
    // real path.
    settle_folder(dos.drives[drive]);
    const std::string& root = dos.drives[drive].host_root;
    std::string host = root;
    std::string text = std::string(1, static_cast<char>('A' + drive)) + ":";
    // A path without components keeps this true, so even the root of an unmade drive counts as
    // existing; unmade_root tells that case apart.
    bool exists = true;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string name = dos_to_host_text(parts[i]);
        // Below a missing component nothing is looked up: the remaining names are appended in
        // their host form, which gives a caller the path at which to create the file.
        if (exists) {
            std::string found;
            if (find_entry(host, name, &found)) {
                name = found;
                std::string next = host + "/" + name;
                char real[PATH_MAX];
                struct stat st;
                // Each link is checked before the walk goes through it. One that stays inside the
                // drive is followed later by the host; a broken one makes realpath fail and is
                // refused as well.
                if (lstat(next.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
                    (realpath(next.c_str(), real) == nullptr || !inside_root(real, root))) {
                    return fail(DOS_ERR_PATH_NOT_FOUND);  // a link out of the drive
                }
            } else {
                exists = false;
            }
        }
        host += "/" + name;
        text += "\\" + parts[i];
    }
    if (parts.empty()) text += "\\";
    // Equality fails too, because the NUL needs a byte. `out` is filled only after this last
    // check, so a failed call leaves it untouched.
    if (text.size() >= DOS_PATH_MAX) return fail(DOS_ERR_PATH_NOT_FOUND);
    out->drive = drive;
    std::snprintf(out->dos_path, sizeof out->dos_path, "%s", text.c_str());
    out->host_path = host;
    out->exists = exists;
    return 0;
}

int dos_full_path(const char* path, char* out, int size)
{
    DosResolved r;
    if (dos_resolve(path, &r) != 0) return -1;
    // Unlike dos_get_cwd, this refuses a buffer that is too small: "C:\QM" has five characters and
    // needs a size of six.
    if (static_cast<int>(std::strlen(r.dos_path)) >= size) return fail(DOS_ERR_PATH_NOT_FOUND);
    std::snprintf(out, static_cast<size_t>(size), "%s", r.dos_path);
    return 0;
}

int dos_chdir(const char* path)
{
    DosResolved r;
    if (dos_resolve(path, &r) != 0) return -1;
    if (!r.exists || !(is_folder(r.host_path) || unmade_root(r))) return fail(DOS_ERR_PATH_NOT_FOUND);
    const char* below_root = r.dos_path + 3;  // past "X:\"
    // A directory that is too long is refused, since a cut one would name another place. The
    // change affects the path's own drive and leaves the current drive alone.
    if (std::strlen(below_root) >= DOS_DIR_MAX) return fail(DOS_ERR_PATH_NOT_FOUND);
    std::snprintf(dos.drives[r.drive].cwd, DOS_DIR_MAX, "%s", below_root);
    return 0;
}

int dos_mkdir(const char* path)
{
    DosResolved r;
    if (dos_resolve(path, &r) != 0) return -1;
    if (r.exists) return fail(DOS_ERR_ACCESS_DENIED);  // a file or directory of that name
    if (std::strlen(r.dos_path) <= 3) return fail(DOS_ERR_ACCESS_DENIED);
    // Comes after the refusals, so that a rejected call makes no drive folder, and before mkdir,
    // which needs the parent to be there.
    if (dos_make_drive_folder(r) != 0) return -1;
    if (mkdir(r.host_path.c_str(), 0777) != 0) {
        return fail(errno == ENOENT || errno == ENOTDIR ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_ACCESS_DENIED);
    }
    return 0;
}

int dos_delete(const char* path)
{
    DosResolved r;
    if (dos_resolve(path, &r) != 0) return -1;
    struct stat st;
    if (!r.exists || lstat(r.host_path.c_str(), &st) != 0) return fail(DOS_ERR_FILE_NOT_FOUND);
    // The host's unlink asks for write permission on the folder, not on the file, so the read-only
    // rule has to be applied here.
    if (S_ISDIR(st.st_mode) || dos_mode_read_only(st.st_mode)) return fail(DOS_ERR_ACCESS_DENIED);
    if (unlink(r.host_path.c_str()) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    dos_give_back_space(r.drive, st.st_size);
    return 0;
}

namespace {

// Both ends of a move of a file to another name: a plain file `from`, and
// `to` on the same drive. 0, or -1.
int resolve_move(const char* from, const char* to, DosResolved* rf, DosResolved* rt)
{
    if (dos_resolve(from, rf) != 0 || dos_resolve(to, rt) != 0) return -1;
    if (rf->drive != rt->drive) return fail(DOS_ERR_NOT_SAME_DEVICE);
    struct stat sf;
    // lstat does not follow links, so a link as the source is refused like a missing file.
    if (!rf->exists || lstat(rf->host_path.c_str(), &sf) != 0 || !S_ISREG(sf.st_mode)) {
        return fail(DOS_ERR_FILE_NOT_FOUND);
    }
    return 0;
}

}  // namespace

int dos_replace(const char* from, const char* to)
{
    DosResolved rf;
    DosResolved rt;
    if (resolve_move(from, to, &rf, &rt) != 0) return -1;
    NewFile target{};
    if (new_file_target(rt.host_path, &target) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    const struct stat& st = target.old;
    // The old file's details count only when there is one to replace. A rename on the host would
    // ignore its read-only mode, hence the test.
    if (target.replaces && (!S_ISREG(st.st_mode) || dos_mode_read_only(st.st_mode))) return fail(DOS_ERR_ACCESS_DENIED);
    // The host's rename swaps the name over at once; the old file's bytes
    // go with it.
    dos_host_call(rt.dos_path, DOS_HOST_NAMING);
    if (new_file_rename(rf.host_path, &target) != 0) return fail(DOS_ERR_ACCESS_DENIED);
    // Only after the rename has worked is the old file's size returned to the drive: replacing
    // 2000 bytes adds 2000 to a known free space.
    if (target.replaces) dos_give_back_space(rt.drive, st.st_size);
    return 0;
}

int dos_rename(const char* from, const char* to)
{
    DosResolved rf;
    DosResolved rt;
    if (resolve_move(from, to, &rf, &rt) != 0) return -1;
    // An existing target is refused here, whereas dos_replace takes its place.
    if (rt.exists) return fail(DOS_ERR_ACCESS_DENIED);
    dos_host_call(rt.dos_path, DOS_HOST_NAMING);
    if (new_file_move(rf.host_path, rt.host_path) != 0) {
        return fail(errno == ENOENT || errno == ENOTDIR ? DOS_ERR_PATH_NOT_FOUND : DOS_ERR_ACCESS_DENIED);
    }
    return 0;
}

int dos_get_attributes(const char* path)
{
    DosResolved r;
    struct stat st;
    if (dos_resolve(path, &r) != 0) return -1;
    if (!r.exists || stat(r.host_path.c_str(), &st) != 0) return fail(DOS_ERR_FILE_NOT_FOUND);
    // Zero is a valid answer, so callers test for a negative result before looking at the bits.
    return dos_mode_read_only(st.st_mode) ? DOS_ATTR_READ_ONLY : 0;
}

// Read-only means that nobody may write, whoever runs the program: 0444 has no write bit and is
// read-only, 0644 has the owner's and is not.
bool dos_mode_read_only(unsigned mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

namespace {

int entry_kind(const char* path)  // 0 none, 1 file, 2 directory
{
    DosResolved r;
    struct stat st;
    if (dos_resolve(path, &r) != 0 || !r.exists) return 0;
    // Must precede stat, which would fail on a folder not made yet and report the root as missing.
    if (unmade_root(r)) return 2;
    if (stat(r.host_path.c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

}  // namespace

int dos_file_exists(const char* path) { return entry_kind(path) == 1 ? 1 : 0; }

int dos_same_entry(const char* a, const char* b)
{
    DosResolved ra;
    DosResolved rb;
    struct stat sa;
    struct stat sb;
    if (dos_resolve(a, &ra) != 0 || dos_resolve(b, &rb) != 0 || !ra.exists || !rb.exists) return 0;
    if (stat(ra.host_path.c_str(), &sa) != 0 || stat(rb.host_path.c_str(), &sb) != 0) return 0;
    // stat follows links, so both symbolic and hard links lead to the same device and inode. A
    // name that does not exist gives 0, as edit_autoexec needs when there is no backup yet.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}

std::string dos_host_cwd()
{
    DosResolved r;
    char here[DOS_PATH_MAX];
    std::snprintf(here, sizeof here, "%c:\\%s", 'A' + dos.current_drive, dos.drives[dos.current_drive].cwd);
    // Going through dos_resolve finds the host's own spelling of each folder; an empty string
    // means that the directory did not resolve.
    if (dos_resolve(here, &r) != 0) return std::string();
    return r.host_path;
}

void dos_set_free_space(int drive, int64_t bytes)
{
    // Mapping a drive resets this figure to -1, so it has to be set after the mapping.
    if (drive >= 0 && drive < DOS_DRIVE_COUNT) dos.drives[drive].free_space = bytes;
}

void dos_give_back_space(int drive, int64_t bytes)
{
    if (drive < 0 || drive >= DOS_DRIVE_COUNT) return;
    // A negative figure means that the space is not known yet and must stay so: adding 2000 to -1
    // would pass 1999 off as a real amount.
    if (dos.drives[drive].free_space >= 0 && bytes > 0) dos.drives[drive].free_space += bytes;
}
