// Where the installer was started: the drive and directory read at start-up,
// kept whole however long the directory is. start_dir and source_path hold
// what fits; the whole texts live here, so that a long start-up directory is
// never cut except where an entry field cuts it.
#pragma once

// Reads the current drive and directory into start_drive and start_dir.
void read_start_location();
// The start-up directory, whole: no drive, no leading backslash.
const char* whole_start_dir();
// Sets source_path to the default source: drive letter, ":\", start_dir.
void set_default_source();
// The source in force: the whole default until the user changes the source.
const char* current_source();
// The user accepted a new source into source_path.
void source_changed();
