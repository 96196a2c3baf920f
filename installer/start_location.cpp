// When a text fits the fields of InstallerState the fields alone are used;
// the whole copies only differ from them when the start-up directory is
// longer than they hold.
#include "start_location.h"

#include "dos/dos_drives.h"
#include "installer_state.h"

#include <cstdio>
#include <string>

namespace {

std::string start_dir_whole;
std::string default_source_whole;
bool source_is_default;

void copy_cut(char* out, size_t size, const std::string& text)
{
    std::snprintf(out, size, "%s", text.c_str());
}

}  // namespace

void read_start_location()
{
    char cwd[DOS_DIR_MAX] = "";
    installer.start_drive = static_cast<int16_t>(dos_get_drive());
    dos_get_cwd(installer.start_drive, cwd, sizeof cwd);
    start_dir_whole = cwd;
    copy_cut(installer.start_dir, sizeof installer.start_dir, start_dir_whole);
    default_source_whole.clear();
    source_is_default = false;
}

const char* whole_start_dir() { return start_dir_whole.c_str(); }

void set_default_source()
{
    default_source_whole = std::string(1, static_cast<char>('A' + installer.start_drive)) + ":\\" + start_dir_whole;
    copy_cut(installer.source_path, sizeof installer.source_path, default_source_whole);
    source_is_default = true;
}

const char* current_source() { return source_is_default ? default_source_whole.c_str() : installer.source_path; }

void source_changed() { source_is_default = false; }
