// Word characters, for the word moves: letters and marks of every script,
// decimal digits and '_'. A byte of the text is one when the character it
// stands for in the console's character set is: the code page's glyph, or
// the character a codec gave the byte.
#pragma once

#include <cstdint>

bool is_word_char(char32_t code_point);
bool is_word_byte(uint8_t byte);

// The table (word_characters.cpp, generated): code points where runs of
// other characters and of word characters start, in turn.
extern const uint32_t word_run_starts[];
extern const int word_run_count;
