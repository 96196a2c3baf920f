// The source line shows the default source whole, in a second row when the
// panel does not hold it in one; only the entry field, 30 cells wide, cuts it.
#include "locations.h"

#include "dos/dos_drives.h"
#include "installer_state.h"
#include "run_widgets.h"
#include "start_location.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int FIELD_WIDTH = 30;
constexpr int FIELD_X = 322;
constexpr int LINE_RIGHT = 562;     // where a 30-character path ends
constexpr int CLIENT_RIGHT = 606;   // the panel's client area ends here
constexpr size_t ROW_CHARS = (CLIENT_RIGHT + 1 - FIELD_X) / 8;
constexpr int ROW_STEP = 10;        // a path's next row, above the line below it
constexpr int WORK_SIZE = 256;

enum Choice { CHOOSE_SOURCE, CHOOSE_TARGET, CHOOSE_OK };

const char* DEFAULT_TARGET = "C:\\QM";

const ScreenText DIALOG_TEXTS[] = {
    {125, 80, 0, "Please verify the location of the Source files"},
    {125, 90, 0, "and the Target Quillmar drive and directory."},
    {130, 140, 0, "Source drive/directory: "},
    {130, 160, 0, "Target drive/directory: "},
};

const Button DIALOG_BUTTONS[] = {
    {135, 240, 2, 12, "S", "ource", {'S'}, CHOOSE_SOURCE},
    {285, 240, 2, 12, "T", "arget", {'T'}, CHOOSE_TARGET},
    {435, 240, 2, 28, "Ok", "", {13}, CHOOSE_OK},
};

// A press on a path's line opens its field, as its button does.
const HotArea PATH_LINES[] = {
    {130, 140, LINE_RIGHT, 148, CHOOSE_SOURCE},
    {130, 160, LINE_RIGHT, 168, CHOOSE_TARGET},
};

// Copies a text into a path field, cut to the field.
void set_path(char* field, size_t size, const char* text)
{
    size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

// Draws a path at (322, y) in colour 1. What the panel does not hold in that
// row goes on in the rows below it, from x = 322 again, so a long default
// source is shown whole (DOS's 63-character directories take two rows).
// The rows drawn.
int show_path(int y, const char* path)
{
    const std::string text = path;
    set_color(1);
    int rows = 0;
    for (size_t at = 0; at < text.size() || rows == 0; at += ROW_CHARS) {
        out_text_xy(FIELD_X, y + ROW_STEP * rows++, text.substr(at, ROW_CHARS).c_str());
    }
    return rows;
}

// Wipes a path line, and the rows below it that the text drawn before took,
// and draws the path anew.
void redraw_path(int y, const char* path, int* rows_drawn)
{
    pointer(0);
    set_fill_style(SOLID_FILL, 7);
    if (*rows_drawn > 1) bar(FIELD_X, y, CLIENT_RIGHT, y + ROW_STEP * (*rows_drawn - 1) + 8);
    else bar(FIELD_X, y, LINE_RIGHT, y + 8);
    *rows_drawn = show_path(y, path);
}

void draw_screen(int* source_rows, int* target_rows)
{
    clear_panel();
    draw_texts(DIALOG_TEXTS);
    *source_rows = show_path(140, current_source());
    *target_rows = show_path(160, installer.target_path);
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    draw_buttons(DIALOG_BUTTONS);
    pointer(1);
}

// S: edits the source; Escape keeps the one there was.
void change_source(int* rows_drawn)
{
    press_button(DIALOG_BUTTONS, CHOOSE_SOURCE);
    char work[WORK_SIZE];
    std::snprintf(work, sizeof work, "%s", current_source());
    if (edit_field(FIELD_WIDTH, FIELD_X, 140, field_colours(15, 1), FIELD_UPPER_CASE, work) == 0 && !host_input_ended()) {
        normalise_path(work, sizeof work);
        set_path(installer.source_path, sizeof installer.source_path, work);
        source_changed();
    }
    redraw_path(140, current_source(), rows_drawn);
    raise_button(DIALOG_BUTTONS, CHOOSE_SOURCE);
}

// T: the field always opens with the default, and Escape leaves the default.
void change_target(int* rows_drawn)
{
    press_button(DIALOG_BUTTONS, CHOOSE_TARGET);
    char work[WORK_SIZE];
    std::snprintf(work, sizeof work, "%s", DEFAULT_TARGET);
    set_path(installer.target_path, sizeof installer.target_path, DEFAULT_TARGET);
    if (edit_field(FIELD_WIDTH, FIELD_X, 160, field_colours(15, 1), FIELD_UPPER_CASE, work) == 0 && !host_input_ended()) {
        normalise_path(work, sizeof work);
        set_path(installer.target_path, sizeof installer.target_path, work);
    }
    redraw_path(160, installer.target_path, rows_drawn);
    raise_button(DIALOG_BUTTONS, CHOOSE_TARGET);
}

// Ok: 0 when the target is accepted; otherwise the reason is shown.
int accept_target()
{
    press_button(DIALOG_BUTTONS, CHOOSE_OK);
    char drive = installer.target_path[0];
    if (drive == 'A' || drive == 'B') {
        run_message_box("Target must be a hard drive.");
        return 1;
    }
    if (make_target_dir(installer.target_path) != 0) {
        run_message_box("Unable to create Target.");
        return 1;
    }
    return 0;
}

}  // namespace

void normalise_path(char* path, int size)
{
    size_t len = std::strlen(path);
    if (len >= 2 && path[len - 1] == '\\' && path[len - 2] != ':') {
        path[len - 1] = '\0';
    } else if (len >= 1 && path[len - 1] == ':' && static_cast<int>(len) + 1 < size) {
        path[len] = '\\';
        path[len + 1] = '\0';
    }
}

int make_target_dir(const char* path)
{
    // Every later step names its files by the target's text: it must be a
    // whole path of its own drive, or the files would land elsewhere than
    // the directory made here (C:QM after a change into QM), or nowhere
    // (C:\Q:M, where the text after the last colon names a directory M).
    char full[DOS_PATH_MAX];
    if (path[0] == '\0' || path[1] != ':' || path[2] != '\\' || dos_full_path(path, full, sizeof full) != 0)
        return 1;
    int drive = path[0] - 'A';
    dos_set_drive(drive);
    if (dos_get_drive() != drive) return 1;
    const char* colon = std::strrchr(path, ':');
    const char* dir = colon != nullptr ? colon + 1 : path;
    int result = 0;
    if (dos_chdir(dir) != 0 && dos_mkdir(dir) != 0) result = 1;
    dos_set_drive(installer.start_drive);
    if (result == 0) {
        std::string start = std::string("\\") + whole_start_dir();
        dos_chdir(start.c_str());
    }
    return result;
}

int ask_locations()
{
    set_default_source();
    set_path(installer.target_path, sizeof installer.target_path, DEFAULT_TARGET);
    int source_rows = 0;
    int target_rows = 0;
    draw_screen(&source_rows, &target_rows);
    for (;;) {
        int choice = wait_button(DIALOG_BUTTONS, PATH_LINES);
        if (choice < 0) return -1;
        switch (choice) {
        case CHOOSE_SOURCE: change_source(&source_rows); break;
        case CHOOSE_TARGET: change_target(&target_rows); break;
        case CHOOSE_OK:
            if (accept_target() == 0) return 0;
            break;
        }
        if (host_input_ended()) return -1;
    }
}
