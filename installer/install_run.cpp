// Every later screen reuses the one panel drawn here. A closed window or a
// stop signal ends the run at once with code 1: nothing more is written, and
// the closing advice is not printed, since the installation did not finish.
#include "install_run.h"

#include "autoexec.h"
#include "config_record.h"
#include "dos/dos_drives.h"
#include "dos/dos_search.h"
#include "file_copy.h"
#include "installer_state.h"
#include "locations.h"
#include "outside_text.h"
#include "start_files.h"
#include "start_location.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/mouse.h"
#include "ui/panels.h"
#include "ui/screen_table.h"
#include "ui/text_screen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum Choice { CHOOSE_INSTALL, CHOOSE_CANCEL };

const ScreenText WELCOME_TEXTS[] = {
    {220, 70, 4, "Welcome to Quillmar 3.0 !"},
    {90, 100, 0, "This product was designed to maximize your productivity"},
    {90, 110, 0, "by minimizing the time and trouble often encountered when"},
    {90, 120, 0, "accessing the software on your hard drive. If you don't"},
    {90, 130, 0, "have the time or the desire to worry about a program's"},
    {90, 140, 0, "specific startup requirements each time you sit down to"},
    {90, 150, 0, "do some serious work (or serious play), Quillmar can be"},
    {90, 160, 0, "the easiest way to make life easier."},
};

const Button WELCOME_BUTTONS[] = {
    {205, 220, 2, 8, "I", "nstall", {'I'}, CHOOSE_INSTALL},
    {365, 220, 2, 12, "C", "ancel", {'C', 27}, CHOOSE_CANCEL},
};

// What each button does, under it.
const ScreenText WELCOME_NOTES[] = {
    {198, 254, 1, "Install the"},
    {186, 264, 1, "Quillmar Files"},
    {355, 254, 1, "Quit, do not"},
    {351, 264, 1, "install files"},
};

const char* const REFUSAL[] = {
    "\nQuillmar 3.0 requires a graphics adapter with at least\n",
    "640 X 350 EGA/VGA resolution. It has been determined that\n",
    "the current system will not support this requirement.\n\n",
    "It is suggested that the latest text version of Quillmar\n",
    "be used instead.\n\n",
};

void refuse_graphics()
{
    text_screen_clear();
    for (const char* line : REFUSAL) text_screen_print(line);
    std::fprintf(stderr, "qminst: %s; qminst --headless --script FILE runs without a display\n",
                 host_graphics_failure());
}

// Back to text mode. A --screenshot file that cannot be written is said, and
// the run must not look like a success: false then.
bool close_graphics()
{
    if (graphics_close() == 0) return true;
    std::fprintf(stderr, "qminst: cannot write the screenshot %s\n",
                 shown_text(host_screenshot_file(), SHOWN_PATH_MAX).c_str());
    return false;
}

// Source and target name one directory when their texts are equal, and also
// when two texts reach the same host folder (C:\QM and C:\QM\.): copying a
// file onto itself would delete it.
bool same_place(const char* source, const char* target)
{
    return std::strcmp(source, target) == 0 || dos_same_entry(source, target) == 1;
}

// The window was closed, a stop signal came, or the script ran out, while
// the run waited or copied: it stops where it was, and the user stays where
// the run began.
int stop_run()
{
    int code = host_end_exit_code();
    close_graphics();
    std::fprintf(stderr, "qminst: %s; the installation was not finished\n", host_end_reason());
    return code;
}

}  // namespace

void show_welcome()
{
    pointer(0);
    draw_texts(WELCOME_TEXTS);
    draw_bevel(80, 200, 560, 290, BEVEL_SUNKEN);
    draw_buttons(WELCOME_BUTTONS);
    draw_texts(WELCOME_NOTES);
}

void remove_stale_jump()
{
    char found[DOS_PATH_MAX];
    if (dos_search("JUMP.BAT", found, sizeof found) == 0) dos_delete(found);
}

int run_install()
{
    if (ask_locations() != 0) return 1;
    if (!same_place(current_source(), installer.target_path)) {
        if (copy_distribution() != 0) return 1;
    }
    installer.files_installed = 1;
    remove_stale_jump();
    // A stop that came during the AUTOEXEC.BAT step ends the run once that
    // step has left its files whole.
    if (update_autoexec() != 0 || host_input_ended()) return 1;
    return write_start_files();
}

int finish_installer(int code)
{
    if (!close_graphics() && code == 0) code = 1;
    if (installer.files_installed) {
        dos_set_drive(installer.target_path[0] - 'A');
        dos_chdir(installer.target_path);
        text_screen_print("To use Quillmar, type 'QM' at any DOS prompt.\n\n");
        if (installer.autoexec_changed) {
            text_screen_print("Changes have been made to the AUTOEXEC.BAT file.\n");
            text_screen_print("Re-boot your system now to allow changes to take effect.\n\n");
        }
    }
    return code;
}

int run_installer()
{
    read_start_location();
    if (graphics_open() != 0) {
        refuse_graphics();
        return 1;
    }
    std::string scale_note = host_scale_note();
    if (!scale_note.empty()) std::fprintf(stderr, "qminst: %s\n", scale_note.c_str());
    installer.mouse_present = static_cast<int16_t>(mouse_init());
    set_default_colours();
    set_fill_style(HATCH_FILL, 8);
    bar(0, 0, 636, 348);
    draw_panel(30, 30, 610, 320, 1, 7);
    static const ScreenText TITLE[] = {{204, 36, 15, "Installation for Quillmar 3.0"}};
    draw_texts(TITLE);
    show_welcome();
    pointer(1);
    int choice = wait_button(WELCOME_BUTTONS);
    if (choice < 0) return stop_run();
    press_button(WELCOME_BUTTONS, choice);
    delay_ms(100);
    if (choice == CHOOSE_CANCEL) return finish_installer(0);
    if (run_install() != 0) return host_input_ended() ? stop_run() : finish_installer(1);
    return finish_installer(0);
}
