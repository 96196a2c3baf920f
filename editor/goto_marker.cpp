// Go to line and markers (to be built).
#include "goto_marker.h"

void goto_line_prompt() {}
void set_marker(int) {}
void goto_marker(int) {}
void goto_line(long) {}
