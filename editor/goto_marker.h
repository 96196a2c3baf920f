// Go to a line by number, and the four line markers.
#pragma once

void goto_line_prompt();
void set_marker(int k);   // k = 0 to 3
void goto_marker(int k);
void goto_line(long n);
