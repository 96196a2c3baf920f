// QM.BAT, QUILLMAR.DAT and CONFIG.QM in the target directory. A file the
// disk could not take whole counts as not made: its remains are deleted and
// its message box is shown, so that no cut batch file or record is left for
// the menu program to trip over.
#include "start_files.h"

#include "config_record.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_search.h"
#include "file_copy.h"
#include "installer_state.h"
#include "ui/message_box.h"
#include "ui/text_case.h"

#include <cstring>

namespace {

constexpr int DATA_FILE_LINES = 702;

// Closes a written file; on any failed write or close, deletes it and shows
// the message. 0, or 1.
int close_written(int handle, const char* name, const char* message)
{
    bool failed = dos_write_failed(handle) != 0;
    if (dos_close(handle) != 0) failed = true;
    if (!failed) return 0;
    dos_delete(name);
    message_box(message);
    return 1;
}

}  // namespace

int write_qm_bat()
{
    static const char* const MESSAGE = "Unable to create QM.BAT file.";
    char name[DOS_PATH_MAX];
    join_path(name, sizeof name, installer.target_path, "QM.BAT");
    int in = dos_open(name, DOS_READ | DOS_TEXT);
    if (in >= 0) {
        char line[255] = "";
        char last[255] = "";
        for (int i = 0; i < 4 && dos_read_line(in, line, sizeof line) > 0; ++i) std::memcpy(last, line, sizeof last);
        dos_close(in);
        if (upper(last).starts_with("QUILLMAR")) return 0;
    }
    int out = dos_open(name, DOS_CREATE | DOS_TEXT);
    if (out < 0) {
        message_box(MESSAGE);
        return 1;
    }
    dos_write_text(out, "ECHO OFF\nCLS\n:START\n");
    dos_write_text(out, "QUILLMAR\n");
    dos_write_text(out, "IF ERRORLEVEL 2 GOTO START\n");
    dos_write_text(out, "IF ERRORLEVEL 1 GOTO DONE\n");
    dos_write_text(out, "CLS\nJUMP.BAT\nGOTO START\n:DONE\nCLS\n");
    dos_write_text(out, "ECHO Enter 'QM' for Menu.\n");
    return close_written(out, name, MESSAGE);
}

int write_data_file()
{
    static const char* const MESSAGE = "Unable to create QUILLMAR.DAT";
    char name[DOS_PATH_MAX];
    join_path(name, sizeof name, installer.target_path, "QUILLMAR.DAT");
    int in = dos_open(name, DOS_READ | DOS_TEXT);
    if (in >= 0) {
        dos_close(in);
        return 0;
    }
    char found[DOS_PATH_MAX];
    if (dos_search("QUILLMAR.DAT", found, sizeof found) == 0) {
        copy_file(found, name, installer.copy_buffer, COPY_BUFFER_SIZE, no_progress);
        return 0;
    }
    int out = dos_open(name, DOS_CREATE | DOS_TEXT);
    if (out < 0) {
        message_box(MESSAGE);
        return 1;
    }
    for (int i = 0; i < DATA_FILE_LINES; ++i) dos_write_text(out, "\n");
    return close_written(out, name, MESSAGE);
}

int write_config_file()
{
    static const char* const MESSAGE = "Unable to create CONFIG.QM";
    char name[DOS_PATH_MAX];
    join_path(name, sizeof name, installer.target_path, "CONFIG.QM");
    int in = dos_open(name, DOS_READ);
    if (in >= 0) {
        dos_read(in, &installer.config, CONFIG_RECORD_SIZE);
        dos_close(in);
    }
    if (in < 0 || installer.config.version[0] != '3' || installer.config.version[1] != '0') {
        set_config_defaults(installer.target_path);
    }
    int out = dos_open(name, DOS_CREATE);
    if (out < 0) {
        message_box(MESSAGE);
        return 1;
    }
    dos_write(out, &installer.config, CONFIG_RECORD_SIZE);
    return close_written(out, name, MESSAGE);
}

int write_start_files()
{
    if (write_qm_bat() != 0) return 1;
    if (write_data_file() != 0) return 1;
    return write_config_file();
}
