// The emulated DOS drives: letters mapped to host folders, the current drive,
// a current directory per drive, the resolution of DOS paths to host paths,
// and the calls on directories and entries (make, change, delete, replace,
// attributes, whether a file is there).
// A DOS path never reaches outside its drive's folder: ".." stops at the root,
// and a host link that points out of the folder is not followed.
// Names are cut to 8.3 as DOS cuts them (dos_names.h) and match the host's
// entries without regard to the case of ASCII letters, the DOS form first.
#pragma once

#include <cstdint>
#include <string>

constexpr int DOS_DRIVE_COUNT = 26;     // A to Z
constexpr int DOS_DIR_MAX = 64;         // a current directory text, terminator included, as DOS holds it
constexpr int DOS_PATH_MAX = 260;       // a full DOS path text, terminator included

// DOS error numbers, kept in `dos.last_error` after a failed call.
constexpr int DOS_ERR_FILE_NOT_FOUND = 2;
constexpr int DOS_ERR_PATH_NOT_FOUND = 3;
constexpr int DOS_ERR_TOO_MANY_FILES = 4;
constexpr int DOS_ERR_ACCESS_DENIED = 5;
constexpr int DOS_ERR_INVALID_HANDLE = 6;
constexpr int DOS_ERR_INVALID_DRIVE = 15;
constexpr int DOS_ERR_NOT_SAME_DEVICE = 17;
constexpr int DOS_ERR_DISK_FULL = 39;
constexpr int DOS_ERR_EXISTS = 80;

struct DosDrive {
    bool mapped;
    std::string host_root;     // the folder, as the host's real path
    char cwd[DOS_DIR_MAX];     // as DOS reports it: no drive, no leading backslash
    int64_t free_space;        // bytes a write may still take; -1 = no limit
    bool made_on_write;        // the folder does not exist yet: the first write makes it
};

struct DosMachine {
    DosDrive drives[DOS_DRIVE_COUNT];
    int current_drive;         // 0 = A
    std::string path_env;      // the DOS PATH variable, never the host's
    int last_error;
};

extern DosMachine dos;

// A DOS path taken apart: its drive, its canonical text and its host path.
struct DosResolved {
    int drive;
    char dos_path[DOS_PATH_MAX];   // "C:\QM\QM.BAT", names upper-cased
    std::string host_path;
    bool exists;                   // every component was found on the host
};

// Before a new entry is made at a resolved path: makes the folder of a drive
// mapped by dos_map_drive_made_on_write when the entry is to go into its
// root (deeper, its parent cannot exist yet). 0 (also for any other drive,
// or a folder made already), or -1.
int dos_make_drive_folder(const DosResolved& r);

// Unmaps every drive, empties the PATH; drive A current, no error kept.
void dos_clear_drives();
// Maps a drive letter (0 = A) to an existing host folder. 0, or -1.
int dos_map_drive(int drive, const char* host_dir);
// Maps a drive to a folder that need not exist yet: until a write makes it
// (with its parents), the drive is an empty disk. 0, or -1.
int dos_map_drive_made_on_write(int drive, const char* host_dir);
// Maps from an option text "X=DIR". 0, or -1 when the text or folder is wrong.
int dos_map_option(const char* text);
bool dos_drive_mapped(int drive);

// DOS function 0Eh: an unmapped drive leaves the current drive as it was.
void dos_set_drive(int drive);
int dos_get_drive();
// The current directory of a drive, DOS form ("INSTALL\SUB", "" at the root).
// 0, or -1 for an unmapped drive.
int dos_get_cwd(int drive, char* out, int size);

// Resolves a DOS path (drive letter optional, relative to that drive's
// current directory). 0, or -1 for an unmapped drive or an invalid name.
int dos_resolve(const char* path, DosResolved* out);
// The canonical full DOS form of a path ("C:\QM"). 0, or -1.
int dos_full_path(const char* path, char* out, int size);

// Changes the current directory of the path's drive (not the current drive).
int dos_chdir(const char* path);
// Makes one directory; its parent must exist and the name must be free.
int dos_mkdir(const char* path);
// Deletes a file (never a directory, nor a read-only file).
int dos_delete(const char* path);
// Puts the file `from` in the place of the file `to` (both on one drive) in
// one step: at every instant `to` names either its old file, whole, or the
// new one, which takes the old one's mode and owner (through a link, the
// link's file is replaced). Refused where deleting `to` would be (read-only,
// not a file) and where its owner cannot be kept. 0, or -1.
int dos_replace(const char* from, const char* to);

// DOS function 56h: gives a file a new name on its drive, in one step; the
// new name must be free (no file or directory of that name). 0, or -1.
int dos_rename(const char* from, const char* to);

// The read-only attribute of DOS function 43h.
constexpr int DOS_ATTR_READ_ONLY = 0x01;
// A file's attributes, or -1 when there is no such file or directory.
int dos_get_attributes(const char* path);
// A host entry without any write bit is read-only: the DOS layer refuses to
// change or delete it for every user, root included, as DOS does.
bool dos_mode_read_only(unsigned mode);
// 1 when the path names an existing file (a directory does not count).
int dos_file_exists(const char* path);
// 1 when both paths name the same existing host file or directory.
int dos_same_entry(const char* a, const char* b);

// The host folder of the current directory of the current drive.
std::string dos_host_cwd();

// A nearly full disk: writes on the drive may take only this many more bytes
// (-1: no limit); deleting or emptying a file gives its bytes back.
void dos_set_free_space(int drive, int64_t bytes);
// A deleted, replaced or dropped file's bytes, back to its drive's free space.
void dos_give_back_space(int drive, int64_t bytes);
