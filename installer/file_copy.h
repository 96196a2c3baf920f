// The one routine by which the installer copies a file, and the copy of the
// nine distribution files with a line of text and two progress bars each.
// A copy keeps the source's date and time; the destination holds its old file
// until the copy is whole, so a failed or stopped copy leaves it as it was.
#pragma once

#include <cstdint>

// Results of copy_file.
constexpr int COPY_OK = 0;
constexpr int COPY_NO_SOURCE = 1;
constexpr int COPY_NO_DESTINATION = 2;
constexpr int COPY_SHORT_WRITE = 3;  // the disk is full
constexpr int COPY_READ_FAILED = 4;
constexpr int COPY_WRITE_FAILED = 5;
constexpr int COPY_STOPPED = 6;      // the window was closed or a stop signal came

constexpr int DISTRIBUTION_FILE_COUNT = 9;
constexpr int32_t DISTRIBUTION_TOTAL = 387225;
extern const char* const DISTRIBUTION_FILES[DISTRIBUTION_FILE_COUNT];

// Who watches a copy: the copy screen, whose File and Total bars are drawn
// after every block and once at the end, or no one (the backup of
// AUTOEXEC.BAT, a QUILLMAR.DAT found elsewhere), when nothing is drawn.
enum class CopyWatch { bars, unwatched };

// Whose mode and owner a copy takes: those of the file it replaces (or a new
// file's), or those of its source (a backup, which must stay the user's).
enum class CopyMode { of_destination, of_source };

// Copies source to destination (DOS paths) through the buffer, counting the
// bytes in the progress counters. A result code above.
int copy_file(const char* source, const char* destination, uint8_t* buffer, int size, CopyWatch watch,
              CopyMode mode = CopyMode::of_destination);

// The copy screen and the nine files from source_path to target_path.
// 0 when all were copied, 1 after the first failure.
int copy_distribution();

// Draws the File and Total bars from the progress counters.
void show_copy_progress();

// Closes a file the installer has written: it takes its name when every
// write went out whole and no stop came (a closed window or a stop signal);
// otherwise it is dropped and the name keeps what it held. 0 when the new
// file is in place, else -1.
int close_new_file(int handle);

// "X:\DIR" and a backslash unless the directory ends with one, then the name.
void join_path(char* out, int size, const char* dir, const char* name);
