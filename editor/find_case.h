// The search's one case rule, which find, replace and the line store's search
// of packed lines share: letters a to z match their capitals, and no other
// byte folds.
#pragma once

#include <cstdint>

inline uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
