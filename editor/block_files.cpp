// Block files (to be built).
#include "block_files.h"

void write_block() {}
void read_in_file() {}
