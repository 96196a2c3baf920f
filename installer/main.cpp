// qminst: the graphical installer. All of it lives in the installer library;
// this is only the door.
#include "installer_main.h"

int main(int argc, char** argv) { return installer_main(argc, argv); }
