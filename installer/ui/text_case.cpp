// Each byte is taken as unsigned, so code page 437 letters above 127 pass
// through unchanged.
#include "ui/text_case.h"

#include <cctype>

std::string upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}
