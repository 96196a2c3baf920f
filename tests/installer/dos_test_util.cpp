// Temporary folder trees and host file access for the installer's tests.
// The tests look at the host files directly, byte for byte, so that what the
// DOS layer reports is checked against what is really on disk.
#include "dos_test_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <fcntl.h>
#include <ftw.h>

namespace {

int remove_entry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

void make_folders(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0777);
    }
}

}  // namespace

TempTree::TempTree()
{
    char name[] = "/tmp/qminst-test-XXXXXX";
    char* made = mkdtemp(name);
    root = made != nullptr ? made : "/tmp";
}

TempTree::~TempTree() { nftw(root.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS); }

std::string TempTree::dir(const std::string& rel) const
{
    std::string p = path(rel);
    make_folders(p);
    return p;
}

void TempTree::write(const std::string& rel, const std::string& bytes) const
{
    std::string p = path(rel);
    size_t slash = p.rfind('/');
    make_folders(p.substr(0, slash));
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempTree::read(const std::string& rel) const
{
    std::ifstream in(path(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool TempTree::exists(const std::string& rel) const
{
    struct stat st;
    return lstat(path(rel).c_str(), &st) == 0;
}

void TempTree::empty(const std::string& rel) const
{
    std::string folder = path(rel);
    nftw(folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    make_folders(folder);
}

void set_host_mtime(const std::string& host_path, long long seconds, long nanoseconds)
{
    struct timespec times[2];
    times[0].tv_sec = seconds;
    times[0].tv_nsec = nanoseconds;
    times[1] = times[0];
    utimensat(AT_FDCWD, host_path.c_str(), times, 0);
}

bool host_mtime(const std::string& host_path, long long* seconds, long* nanoseconds)
{
    struct stat st;
    if (stat(host_path.c_str(), &st) != 0) return false;
    *seconds = st.st_mtim.tv_sec;
    *nanoseconds = st.st_mtim.tv_nsec;
    return true;
}
