// The text side of the AUTOEXEC.BAT update: one PATH line rewritten so that
// its list begins with the target directory, and the whole file rewritten
// line by line (empty lines dropped, a PATH line added when there is none,
// the menu's start command as the last line).
#pragma once

#include <string>

// DOS's longest command line: a longer line is cut where DOS reads it.
constexpr size_t DOS_LINE_MAX = 127;

// Whether a line sets the PATH as DOS runs it: PATH in any case after
// leading blanks and an optional @, followed by a blank, "=", ";" or the
// line's end; or SET PATH= in any case.
bool is_path_line(const std::string& line);

// Rewrites one PATH line: unchanged when target_path is already one of its
// entries; else a line that begins with "PATH" or "path" becomes "PATH "
// target ";" and its old value upper-cased, and every other form gets
// target ";" in front of its value, as it is written. Either way it ends in a
// line break. True when the line changed.
bool add_target_to_path(std::string& line);

// Results of rewrite_autoexec.
constexpr int REWRITE_OK = 0;
constexpr int REWRITE_FAILED = -1;   // a read or write failed, or the input ended
constexpr int REWRITE_TOO_LONG = 1;  // a PATH line would pass DOS_LINE_MAX

// Rewrites the text read from one open DOS text handle into another, for the
// boot drive `drive` (the drive of a start command named without one). A
// result above; after a failure the text is left unfinished, for the caller
// to throw away (a closed window or a stop signal also ends the rewrite).
int rewrite_autoexec(int in_handle, int out_handle, char drive);
