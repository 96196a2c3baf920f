// The DOS PATH variable and the search for a file through the current
// directory and then each directory of the PATH, in order, as DOS finds a
// program. The PATH is the emulated machine's own, never the host's.
#pragma once

void dos_set_path(const char* path_value);
// Finds a file by name: the current directory first, then each PATH entry.
// 0 with the full DOS path of the first file found in out, or -1.
int dos_search(const char* name, char* out, int size);
