// qme's command line, read in one pass: the first argument that is wrong
// decides the usage error, and --help or --version ends the reading.
#include "command_line.h"

#include <cstdio>
#include <cstring>

#include "outside_text.h"

namespace {

bool is(const char* arg, const char* option) { return option && std::strcmp(arg, option) == 0; }

// An option of the lists of line ends and codecs sets its part of the format.
bool format_option(const char* arg, TextFormat* format) {
    for (const LineEndsKind& kind : LINE_ENDS_KINDS)
        if (is(arg, kind.option) || is(arg, kind.short_option)) {
            format->line_ends = kind.line_ends;
            return true;
        }
    for (const TextCodec& codec : TEXT_CODECS)
        if (is(arg, codec.option)) {
            format->encoding = codec.encoding;
            return true;
        }
    return false;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
    CommandLine line;
    bool options_end = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool option = !options_end && arg[0] == '-' && arg[1] != 0;
        if (option && std::strcmp(arg, "--") == 0) {
            options_end = true;
        } else if (option && format_option(arg, &line.format)) {
            // its part of the format is set
        } else if (option && (std::strcmp(arg, "--fit") == 0 || std::strcmp(arg, "-f") == 0)) {
            line.fit_window = true;
        } else if (option && (std::strcmp(arg, "--mouse") == 0 || std::strcmp(arg, "-m") == 0)) {
            line.mouse = true;
        } else if (option && std::strcmp(arg, "--help") == 0) {
            line.action = CommandAction::Help;
            return line;
        } else if (option && std::strcmp(arg, "--version") == 0) {
            line.action = CommandAction::Version;
            return line;
        } else if (option) {
            line.action = CommandAction::UsageError;
            std::string shown = shown_text(arg);
            std::snprintf(line.error, sizeof line.error,
                          "unknown option '%s' (a file of that name opens as: qme ./%s)", shown.c_str(),
                          shown.c_str());
            return line;
        } else if (line.file) {
            line.action = CommandAction::UsageError;
            std::snprintf(line.error, sizeof line.error, "one file at a time: '%s', then '%s'",
                          shown_text(line.file).c_str(), shown_text(arg).c_str());
            return line;
        } else {
            line.file = arg;
        }
    }
    return line;
}
