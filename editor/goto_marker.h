// Go to a line by number, and the four line markers. Every path ends in
// goto_line, which walks from the first line and keeps line n on the cursor's
// screen row (or higher up near the start of the text). Markers are plain
// line numbers: they do not follow their lines.
#pragma once

void goto_line_prompt();
void set_marker(int k);   // k = 0 to 3
void goto_marker(int k);
void goto_line(long n);
