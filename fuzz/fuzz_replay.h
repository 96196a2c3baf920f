// Replays a fuzz target's seed corpus (every file of one folder of
// fuzz/seeds/) through its check, for the suites of the normal build, so that
// each input once found by fuzzing stays a test.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

using FuzzCheck = std::string (*)(const uint8_t* data, size_t size);

// "" when every file passes; else each failing file with its fault. A folder
// without files fails too: a missing corpus must not pass as a clean one.
inline std::string replay_corpus(const std::string& folder, FuzzCheck check) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    if (names.empty()) return "no corpus files in " + folder;
    std::sort(names.begin(), names.end());
    std::string faults;
    for (const std::string& name : names) {
        std::ifstream in(folder + "/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        std::string fault = check(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        if (!fault.empty()) faults += name + ": " + fault + "\n";
    }
    return faults;
}
