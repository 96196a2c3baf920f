// Host-side helpers for the installer's tests: a temporary folder tree that
// the tests map as DOS drives, and byte-exact reads and writes of its files.
// Each fixture removes its tree, so no test sees another's files.
#pragma once

#include <string>

struct TempTree {
    std::string root;
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    // A folder below the root, made with its parents; its host path.
    std::string dir(const std::string& rel) const;
    std::string path(const std::string& rel) const { return root + "/" + rel; }
    void write(const std::string& rel, const std::string& bytes) const;
    std::string read(const std::string& rel) const;
    bool exists(const std::string& rel) const;
    // Removes everything inside a folder of the tree, keeping the folder.
    void empty(const std::string& rel) const;
};

// Sets a host file's modification time (seconds and nanoseconds).
void set_host_mtime(const std::string& host_path, long long seconds, long nanoseconds);
// Reads it back; false when the file is missing.
bool host_mtime(const std::string& host_path, long long* seconds, long* nanoseconds);
