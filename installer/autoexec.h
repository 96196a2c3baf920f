// The AUTOEXEC.BAT step: the question, the boot drive, and the update on that
// drive (new text into ~~~QM~~~.TMP, old file saved as AUTOEXEC.QM, new text
// put in the place of AUTOEXEC.BAT), or the advice to make the changes by
// hand. AUTOEXEC.BAT holds at every instant its whole old or new text.
#pragma once

// The whole step. 0 when the installation goes on (whatever the outcome on
// disk), -1 when no more input can come.
int update_autoexec();

// Results of edit_autoexec.
constexpr int EDIT_DONE = 0;      // replaced, newly made, or already as it should be
constexpr int EDIT_FAILED = 1;    // read-only, one file with its backup or the
                                  // temporary file through a link, a failed write
                                  // or backup, or a stop
constexpr int EDIT_TOO_LONG = 2;  // a PATH line would pass DOS's longest line

// The file work alone, once the boot drive is known: a result above. Only
// EDIT_DONE may change a file, and AUTOEXEC.BAT and its backup change only
// when the new text differs from the old. A backup AUTOEXEC.QM that holds
// other bytes than the file being backed up is an earlier AUTOEXEC.BAT: it is
// kept as AUTOEXEC.Q01, or the next free number, before the new backup.
int edit_autoexec(char drive);

// The notice that the file cannot be edited, until Ok, Enter or Escape, with
// the reason under its head when one is given. 0, or -1 when no more input
// can come.
int show_manual_edit(const char* reason = nullptr);
