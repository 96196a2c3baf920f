// Block files: writing the marked block to a file, reading a file in.
#pragma once

void write_block();
void read_in_file();
