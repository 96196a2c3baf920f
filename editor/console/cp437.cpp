#include "console/cp437.h"
// Placeholder until the full table lands.
char32_t cp437_to_unicode(uint8_t byte) { return (byte >= 32 && byte < 127) ? byte : U' '; }
int unicode_to_cp437(char32_t cp) { return (cp >= 32 && cp < 127) ? static_cast<int>(cp) : -1; }
