// The characters of the file being edited, by its format's rules: which
// bytes its codec may lend to characters the code page lacks, and its name
// on the host and on the screen.
#pragma once

#include <cstddef>

#include "editor_state.h"

// The character set for the next file: where the format borrows bytes, every
// byte of 0x80 to 0xFE may be given to a character the code page lacks until
// text holds it; otherwise code page 437 as it is. The find string keeps its
// characters.
void begin_file_characters();
// After the load: the find string's characters back in the file's bytes,
// and bytes for the characters of the file's name that the text left free.
void end_file_characters();

// Where the format encodes names, names on the host are in its encoding and
// names typed at a prompt are code page 437 like all typed text. The reply as
// a host name: encoded where the format encodes names, copied as it is
// otherwise.
void name_from_reply(char* out, size_t size, const char* reply);
// A host name as the screen shows it: decoded where the format encodes names
// (a character without a byte, as when the text uses every one, shows as ?),
// as it is otherwise.
struct ScreenName {
    char text[NAME_SIZE];
};
ScreenName name_for_screen(const char* name);
