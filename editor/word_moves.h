// Word moves (Ctrl-Left, Ctrl-Right): the cursor to the start of a word,
// across line ends, in every mode, read-only too. A word is a run of word
// characters (word_characters.h); the cursor lands on its first byte, which
// is never tab fill. The window follows as the other moves make it follow.
#pragma once

// To the start of the next word; with none after the cursor, behind the
// text's last character, when that lies ahead of the cursor.
void word_right();
// To the start of the word the cursor stands in, or of the one before it;
// with none before it, to the text's first column.
void word_left();
