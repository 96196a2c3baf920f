// InstallerState: the one run-wide state of qminst, zero at program start.
// The flow reads and writes the global `installer`; nothing else holds
// run-wide data. The toolkit never reads it: the flow hands its widgets what
// they draw with (run_widgets.h).
#pragma once

#include <cstdint>

#include "config_record.h"

constexpr int DIR_TEXT_SIZE = 40;  // 39 characters and the terminator
constexpr int COPY_BUFFER_SIZE = 10000;

struct InstallerState {
    int16_t start_drive;             // 0 = A, 1 = B, 2 = C ...
    char start_dir[DIR_TEXT_SIZE];   // as DOS reports it: no drive, no leading backslash
    int16_t mouse_present;           // result of mouse_init; non-zero = usable mouse
    char source_path[DIR_TEXT_SIZE];
    char target_path[DIR_TEXT_SIZE];
    int16_t files_installed;         // flag: copy step over (or skipped)
    int16_t autoexec_changed;        // flag: AUTOEXEC.BAT was replaced
    uint8_t copy_buffer[COPY_BUFFER_SIZE];  // every file copy, and a message box's saved image
    int32_t file_size;
    int32_t file_done;
    int32_t total_expected;
    int32_t total_done;
    ConfigRecord config;
};

extern InstallerState installer;
