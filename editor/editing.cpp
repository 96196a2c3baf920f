// Character and line editing (to be built).
#include "editing.h"

void realign_tab_run(TextLine*, int, int) {}
void type_char(uint8_t) {}
void literal_char() {}
void delete_char(int) {}
void backspace() {}
void delete_to_eol() {}
void split_line() {}
void insert_line() {}
void delete_line() {}
void undo_line() {}
