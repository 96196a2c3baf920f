// The replacement goes ahead only when the new text was written whole and
// the old file was backed up, and every file of the step takes its new bytes
// in one step of the DOS layer, so the user never ends up without
// AUTOEXEC.BAT or its backup, nor with a part of either, whatever stops the run.
#include "autoexec.h"

#include "autoexec_rewrite.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "file_copy.h"
#include "installer_state.h"
#include "run_widgets.h"
#include "ui/host.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Choice { CHOOSE_YES, CHOOSE_NO, CHOOSE_OK };

const ScreenText QUESTION_TEXTS[] = {
    {110, 80, 0, "The Quillmar directory must be in the PATH to allow"},
    {110, 90, 0, "the menuing system to work correctly. Also, the last"},
    {110, 100, 0, "line in AUTOEXEC.BAT must be QM.BAT to start Quillmar"},
    {110, 110, 0, "each time the system is powered up."},
    {135, 140, 0, "Would you like these changes made for you?"},
};

const Button QUESTION_BUTTONS[] = {
    {205, 240, 2, 25, "Y", "es", {'Y', 13}, CHOOSE_YES},
    {374, 240, 2, 27, "N", "o", {'N', 27}, CHOOSE_NO},
};

// The head of the notice after N, and of the one after a failed edit.
const ScreenText MANUAL_TEXTS[] = {
    {125, 80, 0, "Make sure that you make these changes yourself and"},
    {125, 90, 0, " re-boot the system before using Quillmar.          "},
};
const ScreenText CANNOT_EDIT_TEXTS[] = {
    {125, 80, 0, "Unable to edit the AUTOEXEC.BAT file. Changes must be"},
    {125, 90, 0, "made manually."},
};

// What both notices ask the user to do.
const ScreenText INSTRUCTION_TEXTS[] = {
    {135, 120, 0, ">  "},
    {AFTER, 0, 1, "Add Quillmar directory to the PATH"},
    {135, 140, 0, ">  "},
    {AFTER, 0, 1, "Make 'QM.BAT' the last line in AUTOEXEC.BAT"},
};

const Button OK_BUTTON[] = {{285, 240, 2, 28, "Ok", "", {13, 27}, CHOOSE_OK}};

// A notice: its head, the reason, the instructions and the Ok button, until
// Ok, Enter or Escape. 0, or -1 when no more input can come.
int show_notice(std::span<const ScreenText> head, const char* reason = nullptr)
{
    clear_panel();
    draw_texts(head);
    if (reason != nullptr) {
        const ScreenText why[] = {{125, 104, 4, reason}};
        draw_texts(why);
    }
    draw_texts(INSTRUCTION_TEXTS);
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    draw_buttons(OK_BUTTON);
    pointer(1);
    return wait_button(OK_BUTTON) < 0 ? -1 : 0;
}

// N: the changes are left to the user; no file is touched.
int manual_path()
{
    delay_ms(100);
    if (show_notice(MANUAL_TEXTS) != 0) return -1;
    press_button(OK_BUTTON, CHOOSE_OK);
    pointer(1);
    return 0;
}

// The boot drive field; Escape means C, and a text that does not begin with
// a letter opens the field again. The letter, or 0 when input ended.
char ask_boot_drive()
{
    static const ScreenText PROMPT[] = {{180, 160, 0, "Enter the Boot drive:"}};
    draw_texts(PROMPT);
    for (;;) {
        char work[8] = "C:";
        int result = edit_field(2, 356, 160, field_colours(15, 1), FIELD_UPPER_CASE, work);
        if (host_input_ended()) return 0;
        if (result == -1) return 'C';
        if (work[0] >= 'A' && work[0] <= 'Z') return work[0];
    }
}

std::string on_drive(char drive, const char* name) { return std::string(1, drive) + ":\\" + name; }

// A new AUTOEXEC.BAT where there was none. EDIT_DONE, or EDIT_FAILED
// (nothing is left).
int create_autoexec(const std::string& bat)
{
    int out = dos_open(bat.c_str(), DOS_CREATE | DOS_TEXT);
    if (out < 0) return EDIT_FAILED;
    std::string text = std::string("PATH ") + installer.target_path + "\nPROMPT $p$g\nQM.BAT";
    dos_write_text(out, text.c_str());
    return close_new_file(out) == 0 ? EDIT_DONE : EDIT_FAILED;
}

// Whether two files hold the same bytes: 1, 0, or -1 when one cannot be read.
int same_bytes(const std::string& a, const std::string& b)
{
    int in_a = dos_open(a.c_str(), DOS_READ);
    int in_b = in_a < 0 ? -1 : dos_open(b.c_str(), DOS_READ);
    int result = in_a < 0 || in_b < 0 ? -1 : dos_file_length(in_a) == dos_file_length(in_b) ? 1 : 0;
    uint8_t piece_a[512];
    uint8_t piece_b[512];
    while (result == 1) {
        int got_a = dos_read(in_a, piece_a, sizeof piece_a);
        int got_b = dos_read(in_b, piece_b, sizeof piece_b);
        if (got_a < 0 || got_b < 0) result = -1;
        else if (got_a != got_b || std::memcmp(piece_a, piece_b, static_cast<size_t>(got_a)) != 0) result = 0;
        else if (got_a == 0) break;
    }
    if (in_a >= 0) dos_close(in_a);
    if (in_b >= 0) dos_close(in_b);
    return result;
}

// An AUTOEXEC.QM that is not a copy of the AUTOEXEC.BAT being backed up
// holds an earlier text, perhaps the user's only one: it moves to the first
// free name AUTOEXEC.Q01 to AUTOEXEC.Q99. 0 when the backup's name is free
// for the new copy (or holds the same bytes), -1 when no name was free.
int keep_earlier_backup(char drive, const std::string& bat, const std::string& backup)
{
    if (dos_file_exists(backup.c_str()) != 1 || same_bytes(backup, bat) == 1) return 0;
    for (int number = 1; number <= 99; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "AUTOEXEC.Q%02d", number);
        std::string earlier = on_drive(drive, name);
        DosResolved r;
        if (dos_resolve(earlier.c_str(), &r) != 0 || r.exists) continue;
        return dos_rename(backup.c_str(), earlier.c_str());
    }
    return -1;
}

}  // namespace

int edit_autoexec(char drive)
{
    std::string bat = on_drive(drive, "AUTOEXEC.BAT");
    std::string backup = on_drive(drive, "AUTOEXEC.QM");
    std::string temp = on_drive(drive, "~~~QM~~~.TMP");
    // The three names must be three files: through a link, the backup or the
    // new text would land on the old text, which would then exist nowhere.
    if (dos_same_entry(bat.c_str(), backup.c_str()) || dos_same_entry(bat.c_str(), temp.c_str()) ||
        dos_same_entry(backup.c_str(), temp.c_str())) {
        return EDIT_FAILED;
    }
    dos_delete(temp.c_str());  // one that a killed run left behind
    int in = dos_open(bat.c_str(), DOS_READ | DOS_TEXT);
    if (in < 0) return create_autoexec(bat);  // the new file needs no re-boot advice
    // A read-only AUTOEXEC.BAT cannot be replaced: every file stays as it
    // is, an older backup included.
    int attributes = dos_get_attributes(bat.c_str());
    if (attributes < 0 || (attributes & DOS_ATTR_READ_ONLY) != 0) {
        dos_close(in);
        return EDIT_FAILED;
    }
    int out = dos_open(temp.c_str(), DOS_CREATE | DOS_TEXT);
    if (out < 0) {
        dos_close(in);
        return EDIT_FAILED;
    }
    int rewritten = rewrite_autoexec(in, out, drive);
    dos_close(in);
    if (rewritten != REWRITE_OK) {
        dos_discard(out);
        return rewritten == REWRITE_TOO_LONG ? EDIT_TOO_LONG : EDIT_FAILED;
    }
    if (close_new_file(out) != 0) return EDIT_FAILED;
    // A text that is already as it should be (a second run, a run stopped
    // after the replacement) is left alone, and so is its backup, which may
    // be the user's only copy of the text before the first run.
    if (same_bytes(temp, bat) == 1) {
        dos_delete(temp.c_str());
        return EDIT_DONE;
    }
    // AUTOEXEC.BAT is replaced only after its backup is whole, and by the
    // new text's own file, so that the disk needs no room for a third copy.
    // A stop that came meanwhile leaves the old text in place.
    uint8_t* buffer = installer.copy_buffer;
    int result = EDIT_FAILED;
    if (!host_input_ended() && keep_earlier_backup(drive, bat, backup) == 0 &&
        copy_file(bat.c_str(), backup.c_str(), buffer, COPY_BUFFER_SIZE, CopyWatch::unwatched, CopyMode::of_source) ==
            COPY_OK &&
        !host_input_ended() && dos_replace(temp.c_str(), bat.c_str()) == 0) {
        installer.autoexec_changed = 1;
        result = EDIT_DONE;
    }
    dos_delete(temp.c_str());  // already gone when it became AUTOEXEC.BAT
    return result;
}

int show_manual_edit(const char* reason) { return show_notice(CANNOT_EDIT_TEXTS, reason); }

int update_autoexec()
{
    clear_panel();
    draw_texts(QUESTION_TEXTS);
    draw_bevel(80, 220, 560, 284, BEVEL_SUNKEN);
    draw_buttons(QUESTION_BUTTONS);
    pointer(1);
    int choice = wait_button(QUESTION_BUTTONS);
    if (choice < 0) return -1;
    press_button(QUESTION_BUTTONS, choice);
    if (choice == CHOOSE_NO) return manual_path();
    char drive = ask_boot_drive();
    if (drive == 0) return -1;
    int edited = edit_autoexec(drive);
    if (edited == EDIT_DONE) return 0;
    if (host_input_ended()) return -1;
    if (edited != EDIT_TOO_LONG) {
        // A headless run has no one to read the notice.
        if (host.options.headless) {
            std::fprintf(stderr,
                         "qminst: %c:\\AUTOEXEC.BAT was left as it was: it could not be edited; the changes must "
                         "be made by hand\n",
                         drive);
        }
        return show_manual_edit();
    }
    // DOS would cut the line and lose the PATH's last entries.
    if (host.options.headless) {
        std::fprintf(stderr,
                     "qminst: %c:\\AUTOEXEC.BAT was left as it was: with %s its PATH line would pass %d characters, "
                     "the longest line DOS reads; the changes must be made by hand\n",
                     drive, installer.target_path, static_cast<int>(DOS_LINE_MAX));
    }
    return show_manual_edit("The PATH line would pass 127 characters.");
}
