// Line blocks (to be built).
#include "blocks.h"

void mark_block_begin() {}
void mark_block_end() {}
void hide_block() {}
void delete_block() {}
void copy_block() {}
void move_block() {}
