// Find and find next: a forward, case-insensitive search from the cursor.
#pragma once

void find_prompt();
void find_next();
