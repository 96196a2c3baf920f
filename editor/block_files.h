// Block files: the marked block written to a file of its own through the safe
// writer (the target is replaced whole or not at all), and a whole file read
// in above the cursor line as highlighted lines whose first and last lines
// become the remembered block ends. Both read and write text as the edited
// file does: its line ends, and UTF-8 with --utf8. With --unix a file of n
// lines that each end with a line end reads in as n lines.
#pragma once

void write_block();
void read_in_file();
