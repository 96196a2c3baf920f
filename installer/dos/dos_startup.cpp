// The host's own current directory is read here once and never changed.
#include "dos/dos_startup.h"

#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_names.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void dos_reset()
{
    dos_close_all();
    dos_clear_drives();
}

// Only absolute values count: a relative or empty XDG_DATA_HOME falls through to HOME. The folder
// is only named here, not made.
std::string dos_default_c_folder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return std::string(data) + "/qminst/C";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share/qminst/C";
    return std::string();
}

int dos_map_default_c()
{
    // Drives count from A as 0, so 2 is C. A mapping made earlier wins.
    if (dos_drive_mapped(2)) return 0;
    std::string folder = dos_default_c_folder();
    if (folder.empty()) return -1;
    return dos_map_drive_made_on_write(2, folder.c_str());
}

// The path is made full first so that its first letter names the drive: C:\QM gives 'C' - 'A' = 2.
// The drive is selected only once the directory change has succeeded.
int dos_start_in(const char* dos_dir)
{
    char full[DOS_PATH_MAX];
    if (dos_full_path(dos_dir, full, sizeof full) != 0) return -1;
    if (dos_chdir(full) != 0) return -1;
    dos_set_drive(full[0] - 'A');
    return 0;
}

int dos_start_from_host_cwd()
{
    char here[PATH_MAX];
    if (getcwd(here, sizeof here) == nullptr) return -1;
    char real[PATH_MAX];
    if (realpath(here, real) == nullptr) return -1;
    std::string cwd = real;
    int best = -1;
    size_t best_len = 0;
    for (int d = 0; d < DOS_DRIVE_COUNT; ++d) {
        if (!dos_drive_mapped(d)) continue;
        const std::string& root = dos.drives[d].host_root;
        // The slash after the root matters: /srv/disk2 begins with /srv/disk but isn't inside it.
        // The root "/" needs its own case, as the character after it is already part of a name.
        bool holds = cwd == root || root == "/" ||
                     (cwd.size() > root.size() && cwd.compare(0, root.size(), root) == 0 && cwd[root.size()] == '/');
        // The longest root wins, and of equal ones the lowest drive letter.
        if (holds && (best < 0 || root.size() > best_len)) {
            best = d;
            best_len = root.size();
        }
    }
    if (best < 0) {
        if (!dos_drive_mapped(0) && dos_map_drive(0, real) != 0) return -1;
        return dos_start_in("A:\\");
    }
    // With the root /srv/c, /srv/c/QM leaves /QM and ends as C:\QM. For the root "/" the cut would
    // take the leading slash too, so the whole path is used instead.
    std::string below = cwd.size() > best_len ? cwd.substr(best_len) : std::string();
    if (dos.drives[best].host_root == "/") below = cwd;
    std::string dos_below;  // host names are UTF-8, DOS names code page 437
    if (!dos_from_host_text(below, &dos_below)) return -1;
    std::string dos_dir = std::string(1, static_cast<char>('A' + best)) + ":";
    for (char c : dos_below) dos_dir += c == '/' ? '\\' : c;
    // At the drive's root nothing is left below, and a bare "C:" would mean that drive's current
    // directory.
    if (dos_dir.size() == 2) dos_dir += '\\';
    return dos_start_in(dos_dir.c_str());
}

int dos_write_last_dir(const char* host_file)
{
    // The folder is asked for before the file is opened, since opening with "w" would already
    // empty it.
    std::string folder = dos_host_cwd();
    if (folder.empty()) return -1;
    FILE* f = std::fopen(host_file, "w");
    if (f == nullptr) return -1;
    int ok = std::fprintf(f, "%s\n", folder.c_str()) > 0;
    // Buffered text may fail to reach the disk only at the close, so its result counts too.
    if (std::fclose(f) != 0) ok = 0;
    return ok ? 0 : -1;
}
