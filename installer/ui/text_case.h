// Upper-casing of texts, as every part of the installer does it: the C
// library's, in the "C" locale that the installer never leaves, so only the
// ASCII letters change.
#pragma once

#include <string>

std::string upper(std::string text);
