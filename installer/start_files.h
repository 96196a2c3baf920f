// The three files the menu program is started and configured by, written
// into the target directory at the end of an installation: QM.BAT,
// QUILLMAR.DAT and CONFIG.QM. Usable ones already there are kept.
#pragma once

// QM.BAT, then QUILLMAR.DAT, then CONFIG.QM. 0 when each was written, kept
// or (QUILLMAR.DAT found elsewhere) copied, even in vain; 1 after a file
// could not be made (its message box has been shown) or when a stop came (no
// box; the file being written keeps its old bytes).
int write_start_files();

// Each step alone, as write_start_files runs them: 0, or 1.
int write_qm_bat();
int write_data_file();
int write_config_file();
