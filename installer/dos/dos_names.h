// DOS file names: the 8.3 form DOS gives a name, the names it refuses, and
// the host form of a name. DOS names are bytes of code page 437; on the host
// the same characters are written in UTF-8, so C:\QÄ is the host folder QÄ.
// Only the ASCII letters have a case: DOS's upper-casing of accented letters
// depends on its country settings, so those are kept as they are.
#pragma once

#include <string>

// The DOS form of one path component (not "." or ".."): a name longer than 8
// characters or an extension longer than 3 is cut, as DOS cuts it, and ASCII
// letters become capitals. False when DOS refuses the name: empty, a name
// that starts with a dot, a second dot, a blank, a control character or one
// of " * + , / : ; < = > ? [ \ ] |, and a device's name (CON, NUL, AUX, PRN,
// COM1 to COM4, LPT1 to LPT3, CLOCK$), with or without an extension: DOS
// sees the device there, so no file or directory of the disk has that name.
bool dos_name(const std::string& raw, std::string* out);

// The host form of a DOS text: its code page 437 bytes as UTF-8.
std::string dos_to_host_text(const std::string& dos_text);
// A host text (UTF-8) as code page 437 bytes. False when it is not UTF-8 or
// holds a character that code page 437 does not have.
bool dos_from_host_text(const std::string& host_text, std::string* out);

// Whether a host entry's name is the host form of a DOS name, ASCII letters
// compared without regard to case and every other character exactly.
bool dos_host_name_matches(const char* entry, const std::string& host_form);
