// Entries of the PATH that name an unmapped drive or a missing directory are
// passed over, as DOS passes them over; an empty entry (two semicolons in a
// row) counts for nothing.
#include "dos/dos_search.h"

#include "dos/dos_drives.h"

#include <cstdio>
#include <cstring>
#include <string>

void dos_set_path(const char* path_value) { dos.path_env = path_value; }

namespace {

// Looks for the name in one directory; on a find, its full path into out.
bool found_in(const std::string& dir, const char* name, char* out, int size)
{
    std::string candidate = dir;
    if (!candidate.empty() && candidate.back() != '\\' && candidate.back() != ':') candidate += '\\';
    candidate += name;
    if (dos_file_exists(candidate.c_str()) != 1) return false;
    return dos_full_path(candidate.c_str(), out, size) == 0;
}

}  // namespace

int dos_search(const char* name, char* out, int size)
{
    if (found_in("", name, out, size)) return 0;
    const std::string& path = dos.path_env;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string entry = path.substr(start, end - start);
        while (!entry.empty() && entry.back() == ' ') entry.pop_back();
        while (!entry.empty() && entry.front() == ' ') entry.erase(0, 1);
        if (!entry.empty() && found_in(entry, name, out, size)) return 0;
        start = end + 1;
    }
    dos.last_error = DOS_ERR_FILE_NOT_FOUND;
    return -1;
}
