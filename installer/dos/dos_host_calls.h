// A test seam of the DOS layer: its host calls on files, counted by DOS path
// ("C:\QM\QM.BAT"), the writes of a file's bytes and the naming of a created
// or replacing file, so that a test can count them or raise a signal just
// before one. Off until a test asks for it.
#pragma once

enum DosHostCall { DOS_HOST_WRITE, DOS_HOST_NAMING };

// Counts the calls from now on; just before the nth call of the given kind on
// the given path the signal is raised (nth 0 or sig 0: only counted).
void dos_trap_host_call(const char* dos_path, DosHostCall call, int nth, int sig);
// The calls of a kind on a path counted since dos_trap_host_call.
int dos_host_calls(const char* dos_path, DosHostCall call);
// Called by the DOS layer just before each host call on the file at a DOS path.
void dos_host_call(const char* dos_path, DosHostCall call);
