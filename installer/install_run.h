// The run of the installer: start-up, the desktop and welcome screen, the
// Install or Cancel choice, the install sequence in its fixed order, and the
// finish in text mode with the closing advice and the exit code.
#pragma once

// The whole run on the emulated machine as set up. The exit code: 0 after a
// finished installation or Cancel, 1 when the graphics mode is not available,
// a step failed, the window was closed or a stop signal came;
// HOST_INPUT_ENDED_EXIT when a script
// ran out while the installer waited for input.
int run_installer();

// Draws the welcome text and the Install and Cancel buttons; pointer off.
void show_welcome();
// The install sequence. 0 when every step has run, 1 when one failed or
// the input ended.
int run_install();
// Leaves graphics mode, prints the closing advice, and gives the exit code.
int finish_installer(int code);
// Deletes the first JUMP.BAT found in the current directory or on the PATH.
void remove_stale_jump();
