// The host side of a DOS create and replace: the new bytes go to a host file
// without a name (or, where the host has no such files, to a hidden name
// beside the final one), and only a finished file takes the final name, in
// one step. So the final name holds at every instant its old file, whole, or
// the new one, whole, whatever stops the program. The new file keeps the mode
// and owner of the file it replaces, and a link's file is replaced, not the
// link.
#pragma once

#include "host_new_file.h"

#include <string>
#include <sys/stat.h>

struct NewFile {
    std::string final_path;   // the host file it becomes (for a link, the link's file)
    HostNewFile file;         // the new file itself, until it takes that name
    bool replaces;            // a file is there now
    struct stat old;          // that file, as it was when the new one was opened
    bool modelled;            // the mode and owner come from `model`, not from `old`
    struct stat model;
};

// Where a new file for `host_path` goes, and what it replaces. 0, or -1.
int new_file_target(const std::string& host_path, NewFile* f);
// Opens a new file that is to become the host file at `host_path`. The
// descriptor, or -1 with errno set (EPERM: the old file's owner cannot be
// kept).
int new_file_open(const std::string& host_path, NewFile* f);
// Gives the finished file its name, synced first, and closes it. 0, or -1
// with errno set: the file is then dropped and the old one stays.
int new_file_commit(NewFile* f);
// Puts the finished host file `from` in the place of f's target in one step,
// with the mode and owner of the file it replaces. 0, or -1 with errno set:
// then nothing has changed.
int new_file_rename(const std::string& from, NewFile* f);
// Gives the new file the mode and owner of another file instead of those of
// the file it replaces (a copy that is to look like its source). 0, or -1
// with errno set (EPERM: that owner cannot be given).
int new_file_model(NewFile* f, const struct stat& model);
// Moves the host file `from` to the name `to`, which must be free, in one
// step. 0, or -1 with errno set (EEXIST: the name is taken).
int new_file_move(const std::string& from, const std::string& to);
// Drops the new file and closes it; the final name keeps what it held.
void new_file_discard(NewFile* f);
