// Find and replace (Ctrl-Q A): the find string and its replacement asked
// for, then each match from the cursor on shown and asked about (replace it,
// pass it, replace it and all after it, stop), and the count at the end.
// Matches are find's; the find string stays for find next.
#pragma once

void replace_prompt();
