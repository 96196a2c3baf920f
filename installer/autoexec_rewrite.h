// The text side of the AUTOEXEC.BAT update: one PATH line rewritten so that
// its list begins with the target directory, and the whole file rewritten
// line by line (empty lines dropped, a PATH line added when there is none,
// QM.BAT appended as the last line unless the last line already starts QM).
#pragma once

#include <string>

// Rewrites one PATH line (its first four characters are "PATH" or "path"):
// unchanged when target_path is already one of its entries, else
// "PATH " target ";" and the old value upper-cased, ending in a line break.
void add_target_to_path(std::string& line);

// Rewrites the text read from one open DOS text handle into another.
// 0, or -1 when a read failed, the output could not be written whole, or the
// input ended meanwhile (a closed window or a stop signal: the text is then
// left unfinished, for the caller to throw away).
int rewrite_autoexec(int in_handle, int out_handle);
