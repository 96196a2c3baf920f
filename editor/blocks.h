// Line blocks: marking, hiding, copy, move and delete.
#pragma once

void mark_block_begin();
void mark_block_end();
void hide_block();
void delete_block();
void copy_block();
void move_block();
