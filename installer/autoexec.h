// The AUTOEXEC.BAT step: the question, the boot drive, and the update on that
// drive (new text into ~~~QM~~~.TMP, old file saved as AUTOEXEC.QM, new text
// put in the place of AUTOEXEC.BAT), or the advice to make the changes by
// hand. AUTOEXEC.BAT holds at every instant its whole old or new text.
#pragma once

// The whole step. 0 when the installation goes on (whatever the outcome on
// disk), -1 when no more input can come.
int update_autoexec();

// The file work alone, once the boot drive is known: 0 when AUTOEXEC.BAT
// was replaced or newly made, 1 when it was left as it was (read-only, one
// file with its backup or the temporary file through a link, a failed write
// or backup, or a stop) and the changes must be made by hand.
int edit_autoexec(char drive);

// The notice that the file cannot be edited, until Ok, Enter or Escape.
// 0, or -1 when no more input can come.
int show_manual_edit();
