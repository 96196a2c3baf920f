// A new host file that takes its final name only when it is whole: its bytes
// go to a file without a name in the final file's folder (or, on a host
// without such files, to a hidden name beside it), and it is linked or
// renamed in, in one step, only once synced. So the final name holds at every
// instant its old file, whole, or the new one, whole, whatever stops the
// program. The callers write the bytes and choose the order of the steps;
// these functions are the steps.
#pragma once

#include <string>
#include <sys/stat.h>

// How the hidden name beside the final one is chosen.
enum class HiddenName {
    // The tag and six random letters, a fresh name at each try: several
    // writers may share a folder, and none knows another's name.
    Fresh,
    // A dot, the final file's name and the tag: one name per file, so what a
    // killed run left under it is removed when the file is written again.
    Fixed,
};

struct HostNewFile {
    int fd = -1;
    std::string final_path;
    std::string hidden;  // the name it has now beside the final one; empty while it has none
    HiddenName naming = HiddenName::Fixed;
    const char* tag = "";
};

// The folder of a path: "." for a bare name, "/" for a name in the root.
std::string host_folder_of(const std::string& path);
// So that a new name outlives a crash of the machine, too.
void host_sync_folder(const std::string& folder);

// Opens a new file that is to become final_path, unnamed where the host
// allows it, else under its hidden name. `mode` is the mode it is made with
// (the umask applies). The descriptor, or -1 with errno set.
int host_new_file_open(HostNewFile* f, const std::string& final_path, HiddenName naming, const char* tag,
                       mode_t mode);

enum class OwnerChange {
    Always,       // the owner is given even when the new file has it already
    WhenUnequal,  // only when the new file's owner or group differs
};
// Gives the new file an owner and group. 0, or -1 with errno set (EPERM:
// this user cannot give them). A change of owner clears set-id bits, so the
// mode goes on after it.
int host_new_file_keep_owner(const HostNewFile* f, uid_t owner, gid_t group, OwnerChange change);
// Gives the new file a mode, set-id bits too. 0, or -1 with errno set.
int host_new_file_keep_mode(const HostNewFile* f, mode_t mode);
// The mode of `pattern`, when there is one, then the bytes on the disk.
// 0, or -1 with errno set.
int host_new_file_settle(const HostNewFile* f, const struct stat* pattern);

// Gives an unnamed file its hidden name; a file that has one keeps it.
// 0, or -1 with errno set.
int host_new_file_name_hidden(HostNewFile* f);
// Gives the file its final name only while that name is free: -1 with errno
// EEXIST when a file was made there meanwhile, which then stays.
int host_new_file_name_final(HostNewFile* f);
// Renames the hidden file over the final name in one step. On failure the
// hidden name goes and errno tells why; the final name keeps what it held.
int host_new_file_take_place(HostNewFile* f);
// Drops the new file: its hidden name goes, and the descriptor is closed
// when it is still open. The final name keeps what it held.
void host_new_file_drop(HostNewFile* f);

// Names an open file that has no name: by its descriptor where the host
// allows it, else through /proc, which any user may. 0, or -1 with errno set
// (EEXIST: the name is taken).
int host_link_unnamed(int fd, const std::string& path);
