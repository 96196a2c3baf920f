// The help screen (to be built).
#include "help.h"

void show_help() {}
