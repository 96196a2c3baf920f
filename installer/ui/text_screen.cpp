// The clear is ANSI's. Each text is flushed at once, so that it stands before
// any message that standard error gives after it.
#include "ui/text_screen.h"

#include <cstdio>
#include <unistd.h>

void text_screen_clear()
{
    if (isatty(STDOUT_FILENO)) {
        std::fputs("\033[H\033[2J", stdout);
        std::fflush(stdout);
    }
}

void text_screen_print(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}
