// The editor's start-up and key loop, independent of the host that shows the
// console: the program's main and the tests both call qme_run.
#pragma once

// The options that come before the file name: --unix (-u) and --utf8.
bool is_text_option(const char* arg);

// Runs the editor on the first argument after the options (or the name typed
// at the prompt) until it is left or its input ends; returns the exit code.
// editor.exit_text, when set, is for standard output once the screen has been
// restored.
int qme_run(int argc, char** argv);
