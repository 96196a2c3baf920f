// Find and find next: a forward, case-insensitive search for a plain string,
// from the cursor to the last line, with no wrap-around. Only letters a to z
// fold; the text itself is never changed. A search that finds nothing leaves
// the cursor and the window exactly as they were.
#pragma once

void find_prompt();
void find_next();
