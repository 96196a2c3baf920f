// The editor's start-up and key loop, independent of the host that shows the
// console: the program's main and the tests both call qme_run.
#pragma once

// The editor as at start-up: the history forgotten, every line record
// released, the state's first values, the window's cursor on its first row
// and column.
void reset_editor();
// Runs the editor on the file its command line names (or the name typed at
// the prompt), with its options, until it is left or its input ends; returns
// the exit code. The command line is one that main has found sound.
// editor.exit_text, when set, is for standard output once the screen has been
// restored.
int qme_run(int argc, char** argv);
// The key loop on the loaded text, and the editor's end: qme_run after the
// load. The exit code.
int run_key_loop();
// Between two keys: with --fit, a change of the terminal's size lays the
// screen out anew.
void follow_host_size();
