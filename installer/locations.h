// The source and target dialog: where the distribution files are taken from
// and where Quillmar goes. It cannot be cancelled; it ends only with a
// target that exists (or was just made) on a drive other than A or B.
#pragma once

// Sets the defaults, draws the screen and runs the dialog. 0 once the target
// exists, -1 when no more input can come.
int ask_locations();

// 0 when the directory exists or was made (only its last level), 1 when the
// drive does not exist, the path is not a whole DOS path (X:\...) or the
// directory cannot be made. The start-up drive and directory are current
// again afterwards, in every case.
int make_target_dir(const char* path);

// An accepted path: a trailing backslash goes unless a colon is before it
// (D:\QM\ is D:\QM, D:\ stays), and one is added after a final colon.
void normalise_path(char* path, int size);
