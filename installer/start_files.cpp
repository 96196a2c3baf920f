// Each new file takes its name only when the disk took it whole, so that no
// cut batch file or record is left for the menu program to trip over, and a
// user's record is never lost to a full disk. A file made here that could not
// be written leaves the one it would replace (or none) and shows its message
// box. A QUILLMAR.DAT found in the current directory or on the PATH is copied
// and the copy's result is not looked at: a failed copy leaves no file in the
// target and shows nothing, and the installation goes on. A stop (a closed
// window or a stop signal) drops the file being written and ends the run
// before the next one.
#include "start_files.h"

#include "config_record.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_search.h"
#include "file_copy.h"
#include "installer_state.h"
#include "run_widgets.h"
#include "ui/host.h"
#include "ui/text_case.h"

#include <cstring>

namespace {

constexpr int DATA_FILE_LINES = 702;

// A file that could not be made: its message box, unless the run is being
// stopped and shows nothing more. 1.
int not_made(const char* message)
{
    if (!host_input_ended()) run_message_box(message);
    return 1;
}

// Gives a written file its name; when it cannot have it, the message. 0, or 1.
int close_written(int handle, const char* message)
{
    return close_new_file(handle) == 0 ? 0 : not_made(message);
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
    if (out < 0) return not_made(MESSAGE);
    dos_write_text(out, "ECHO OFF\nCLS\n:START\n");
    dos_write_text(out, "QUILLMAR\n");
    dos_write_text(out, "IF ERRORLEVEL 2 GOTO START\n");
    dos_write_text(out, "IF ERRORLEVEL 1 GOTO DONE\n");
    dos_write_text(out, "CLS\nJUMP.BAT\nGOTO START\n:DONE\nCLS\n");
    dos_write_text(out, "ECHO Enter 'QM' for Menu.\n");
    return close_written(out, MESSAGE);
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
        copy_file(found, name, installer.copy_buffer, COPY_BUFFER_SIZE, CopyWatch::unwatched);
        return 0;
    }
    int out = dos_open(name, DOS_CREATE | DOS_TEXT);
    if (out < 0) return not_made(MESSAGE);
    for (int i = 0; i < DATA_FILE_LINES; ++i) dos_write_text(out, "\n");
    return close_written(out, MESSAGE);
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
    if (out < 0) return not_made(MESSAGE);
    dos_write(out, &installer.config, CONFIG_RECORD_SIZE);
    return close_written(out, MESSAGE);
}

int write_start_files()
{
    // A stop between two files ends the run there, too: nothing more is written.
    for (int (*step)() : {write_qm_bat, write_data_file, write_config_file}) {
        if (host_input_ended() || step() != 0) return 1;
    }
    return host_input_ended() ? 1 : 0;
}
