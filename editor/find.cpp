// Find and find next (to be built).
#include "find.h"

void find_prompt() {}
void find_next() {}
