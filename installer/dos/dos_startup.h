// How the emulated machine is set up before the program runs and what it
// leaves behind: the default drive C, the start-up drive and directory (from
// an explicit DOS directory or from the host's current directory), and the
// host folder of the final current directory, for a shell to follow.
#pragma once

#include <string>

// The machine as it is before a run: every file closed (one left open is
// dropped), every drive unmapped, the PATH empty; drive A current.
void dos_reset();

// The folder that stands in for drive C when no --drive maps it:
// $XDG_DATA_HOME/qminst/C, or ~/.local/share/qminst/C. Empty without a home.
std::string dos_default_c_folder();
// Maps C to that folder unless C is mapped; a missing folder (and its
// parents) is made when the installation first writes to drive C.
// 0, or -1 when C stays unmapped.
int dos_map_default_c();

// Makes the DOS directory ("C:\QM", "A:\") the current drive and directory.
// 0, or -1 when its drive is unmapped or the directory is missing.
int dos_start_in(const char* dos_dir);
// Starts where the host's current directory is: on the mapped drive whose
// folder holds it (the deepest such folder), in the directory below it.
// When no drive holds it, drive A is the host's current directory (or, when A
// is mapped already, A's root) and the start is A's root. 0, or -1.
int dos_start_from_host_cwd();

// Writes the host folder of the current directory into the host file, with
// a line break. 0, or -1.
int dos_write_last_dir(const char* host_file);
