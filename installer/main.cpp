// qminst: the graphical installer. All of it lives in the installer library,
// which the tests link as well; this is only the door, so that a test runs
// exactly what a user runs.
#include "installer_main.h"

int main(int argc, char** argv) { return installer_main(argc, argv); }
