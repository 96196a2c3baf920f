// The AUTOEXEC.BAT screens and the replacement of the file. The replacement
// goes ahead only when the new text was written whole and the old file was
// backed up, and it is one step of the DOS layer: the new text's file takes
// the name AUTOEXEC.BAT, so the user never ends up without the file or with
// a part of it, whatever stops the run.
#include "autoexec.h"

#include "autoexec_rewrite.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "file_copy.h"
#include "installer_state.h"
#include "ui/edit_field.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/panels.h"
#include "wait_choice.h"

#include <cstdio>
#include <string>

namespace {

enum Choice { CHOOSE_YES, CHOOSE_NO, CHOOSE_OK };

void label(int x, int y, const char* hot, const char* rest)
{
    set_color(4);
    out_text_xy(x, y, hot);
    set_color(0);
    out_text(rest);
}

// The two instruction lines, the frame and the Ok button; pointer on.
void draw_instructions()
{
    set_color(0);
    out_text_xy(135, 120, ">  ");
    set_color(1);
    out_text("Add Quillmar directory to the PATH");
    set_color(0);
    out_text_xy(135, 140, ">  ");
    set_color(1);
    out_text("Make 'QM.BAT' the last line in AUTOEXEC.BAT");
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    draw_button(285, 240, 2);
    set_color(4);
    out_text_xy(313, 248, "Ok");
    pointer(1);
}

int wait_ok()
{
    static const HotRect rects[] = {{285, 240, 355, 262, CHOOSE_OK}};
    static const HotKey keys[] = {{13, CHOOSE_OK}, {27, CHOOSE_OK}};
    return wait_choice(rects, 1, keys, 2) < 0 ? -1 : 0;
}

// N: the changes are left to the user; no file is touched.
int manual_path()
{
    pointer(0);
    draw_bevel(374, 240, 444, 262, BEVEL_SUNKEN);
    delay_ms(100);
    clear_panel();
    set_color(0);
    out_text_xy(125, 80, "Make sure that you make these changes yourself and");
    out_text_xy(125, 90, " re-boot the system before using Quillmar.          ");
    draw_instructions();
    if (wait_ok() != 0) return -1;
    pointer(0);
    draw_bevel(285, 240, 355, 262, BEVEL_SUNKEN);
    pointer(1);
    return 0;
}

// The boot drive field; Escape means C, and a text that does not begin with
// a letter opens the field again. The letter, or 0 when input ended.
char ask_boot_drive()
{
    set_color(0);
    out_text_xy(180, 160, "Enter the Boot drive:");
    for (;;) {
        char work[8] = "C:";
        int result = edit_field(2, 356, 160, 15, 1, FIELD_UPPER_CASE, work);
        if (host_input_ended()) return 0;
        if (result == -1) return 'C';
        if (work[0] >= 'A' && work[0] <= 'Z') return work[0];
    }
}

std::string on_drive(char drive, const char* name) { return std::string(1, drive) + ":\\" + name; }

// A new AUTOEXEC.BAT where there was none. 0, or 1 (nothing is left).
int create_autoexec(const std::string& bat)
{
    int out = dos_open(bat.c_str(), DOS_CREATE | DOS_TEXT);
    if (out < 0) return 1;
    std::string text = std::string("PATH ") + installer.target_path + "\nPROMPT $p$g\nQM.BAT";
    dos_write_text(out, text.c_str());
    bool failed = dos_write_failed(out) != 0;
    if (dos_close(out) != 0) failed = true;
    if (!failed) return 0;
    dos_delete(bat.c_str());
    return 1;
}

}  // namespace

int edit_autoexec(char drive)
{
    std::string bat = on_drive(drive, "AUTOEXEC.BAT");
    std::string backup = on_drive(drive, "AUTOEXEC.QM");
    std::string temp = on_drive(drive, "~~~QM~~~.TMP");
    int in = dos_open(bat.c_str(), DOS_READ | DOS_TEXT);
    if (in < 0) return create_autoexec(bat);  // the new file needs no re-boot advice
    // A read-only AUTOEXEC.BAT cannot be replaced: every file stays as it
    // is, an older backup included.
    int attributes = dos_get_attributes(bat.c_str());
    if (attributes < 0 || (attributes & DOS_ATTR_READ_ONLY) != 0) {
        dos_close(in);
        return 1;
    }
    int out = dos_open(temp.c_str(), DOS_CREATE | DOS_TEXT);
    if (out < 0) {
        dos_close(in);
        return 1;
    }
    bool written = rewrite_autoexec(in, out) == 0;
    if (dos_write_failed(out)) written = false;
    dos_close(in);
    if (dos_close(out) != 0) written = false;
    uint8_t* buffer = installer.copy_buffer;
    int result = 1;
    // After the backup the new text takes the old one's name in one step, so
    // AUTOEXEC.BAT never holds a part of either. A stop that came meanwhile
    // leaves the old text in place.
    if (written && !host_input_ended() &&
        copy_file(bat.c_str(), backup.c_str(), buffer, COPY_BUFFER_SIZE, no_progress) == COPY_OK &&
        !host_input_ended() && dos_replace(temp.c_str(), bat.c_str()) == 0) {
        installer.autoexec_changed = 1;
        result = 0;
    }
    dos_delete(temp.c_str());  // already gone when it became AUTOEXEC.BAT
    return result;
}

int show_manual_edit()
{
    clear_panel();
    set_color(0);
    out_text_xy(125, 80, "Unable to edit the AUTOEXEC.BAT file. Changes must be");
    out_text_xy(125, 90, "made manually.");
    draw_instructions();
    return wait_ok();
}

int update_autoexec()
{
    clear_panel();
    set_color(0);
    out_text_xy(110, 80, "The Quillmar directory must be in the PATH to allow");
    out_text_xy(110, 90, "the menuing system to work correctly. Also, the last");
    out_text_xy(110, 100, "line in AUTOEXEC.BAT must be QM.BAT to start Quillmar");
    out_text_xy(110, 110, "each time the system is powered up.");
    out_text_xy(135, 140, "Would you like these changes made for you?");
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    draw_button(205, 240, 2);
    draw_button(374, 240, 2);
    label(230, 248, "Y", "es");
    label(401, 248, "N", "o");
    pointer(1);
    static const HotRect rects[] = {{205, 240, 275, 262, CHOOSE_YES}, {374, 240, 444, 262, CHOOSE_NO}};
    static const HotKey keys[] = {{'Y', CHOOSE_YES}, {13, CHOOSE_YES}, {'N', CHOOSE_NO}, {27, CHOOSE_NO}};
    int choice = wait_choice(rects, 2, keys, 4);
    if (choice < 0) return -1;
    if (choice == CHOOSE_NO) return manual_path();
    pointer(0);
    draw_bevel(205, 240, 275, 262, BEVEL_SUNKEN);
    char drive = ask_boot_drive();
    if (drive == 0) return -1;
    if (edit_autoexec(drive) != 0) return host_input_ended() ? -1 : show_manual_edit();
    return 0;
}
