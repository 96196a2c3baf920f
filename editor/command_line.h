// qme's command line: the Linux text options, --fit, --mouse, --help and --version, and at
// most one file name. Options may stand before or after the name; after "--"
// every argument is a name.
#pragma once

#include "text_format.h"

enum class CommandAction { Edit, Help, Version, UsageError };

struct CommandLine {
    CommandAction action = CommandAction::Edit;
    TextFormat format = DOS_TEXT;  // the options of text_format.h's lists set its parts
    bool fit_window = false;       // --fit, -f
    bool mouse = false;            // --mouse, -m
    const char* file = nullptr;  // null: the name is asked for
    char error[2048] = "";       // what was wrong, for standard error
};

CommandLine parse_command_line(int argc, char** argv);
