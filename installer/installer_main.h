// The program entry of qminst behind main(): the command line, the emulated
// machine's set-up (drives, PATH, start-up directory), the run, and the final
// directory handed to the shell.
#pragma once

// Runs qminst as its command line says; the exit code.
int installer_main(int argc, char** argv);
