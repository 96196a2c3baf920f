// Input scripts: the parsed commands and the runner that feeds them to the
// emulated keyboard and mouse, one step per input check of the program. The
// language is described at the top of script.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class ScriptOp { Keys, Move, Press, Release, Click, Wait, Screenshot };

struct ScriptCommand {
    ScriptOp op;
    int line;                   // in the script file, for messages
    std::vector<uint8_t> keys;  // Keys: the codes to queue, in order
    int x, y;                   // Move, Press, Release, Click; -1 = where the pointer is
    int button;                 // driver bit: 0 left, 1 right, 2 middle
    int ms;                     // Wait
    std::string path;           // Screenshot
};

struct Script {
    std::vector<ScriptCommand> commands;
    size_t next;                // the command to run next
    bool waiting;               // the command at `next` is a Wait that has begun
    int64_t wait_until;
};

extern Script script;

// Parses script text; 0, or -1 with "line N: ..." in error.
int script_parse(const std::string& text, Script& out, std::string& error);
// Reads and parses a script file into `script`; 0, or -1 with a message.
int script_load(const char* path, std::string& error);
void script_clear();

// Runs commands from `next` on: those that give no input (screenshots, waits
// that are over) and then at most one that does. True when it gave input.
bool script_step();
// True when every command has run (an empty script is finished).
bool script_finished();
