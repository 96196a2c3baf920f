// The bars are computed in 64 bits and held inside their frames, whatever the
// file sizes. A window shows the bars as they grow and is heard from during a
// long file.
#include "file_copy.h"

#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "installer_state.h"
#include "outside_text.h"
#include "run_widgets.h"
#include "start_location.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/panels.h"
#include "ui/screen_table.h"

#include <cstdio>
#include <cstring>
#include <string>

const char* const DISTRIBUTION_FILES[DISTRIBUTION_FILE_COUNT] = {
    "QUILLMAR.EXE", "QMINST.EXE", "QUILLMAR.DOC", "QME.EXE", "ZOBIX.EXE",
    "VEXT.EXE",     "INFONOTE",   "ORDERFRM",     "ORDERFRM.DOD",
};

namespace {

constexpr int BAR_LEFT = 141;
constexpr int BAR_RIGHT = 544;   // the last column inside a bar's frame
constexpr int BAR_SPAN = 403;

int bar_end(int32_t done, int32_t whole)
{
    int64_t x = BAR_LEFT + static_cast<int64_t>(done) * BAR_SPAN / whole;
    if (x > BAR_RIGHT) x = BAR_RIGHT;
    if (x < BAR_LEFT) x = BAR_LEFT;
    return static_cast<int>(x);
}

// The 32-bit counters stop at their largest value: a file past 2 GiB
// shows a full bar instead of wrapping round.
int32_t capped(int64_t bytes)
{
    if (bytes > INT32_MAX) return INT32_MAX;
    return bytes < 0 ? 0 : static_cast<int32_t>(bytes);
}

void add_capped(int32_t& counter, int64_t bytes) { counter = capped(static_cast<int64_t>(counter) + bytes); }

void fill(int l, int t, int r, int b, int colour)
{
    pointer(0);
    set_fill_style(SOLID_FILL, colour);
    bar(l, t, r, b);
    pointer(1);
}

void say(int colour, const char* text)
{
    set_color(colour);
    out_text(text);
}

// Why a DOS call on a file failed, from its error number.
const char* dos_reason()
{
    switch (dos.last_error) {
    case DOS_ERR_FILE_NOT_FOUND: return "no such file";
    case DOS_ERR_PATH_NOT_FOUND: return "no such directory";
    case DOS_ERR_INVALID_DRIVE: return "no such drive";
    case DOS_ERR_TOO_MANY_FILES: return "too many open files";
    default: return "access denied";
    }
}

// A failed copy of a distribution file, for standard error: the file and why.
// A window shows the message box alone; a headless run has no one to read it.
void report_copy_failure(int code, const char* name, const char* source, const char* destination)
{
    if (!host.options.headless) return;
    std::string what;
    switch (code) {
    // The source was typed: its bytes reach the terminal only made visible.
    case COPY_NO_SOURCE: what = shown_text(source, SHOWN_PATH_MAX) + ": " + dos_reason(); break;
    case COPY_NO_DESTINATION: what = shown_text(destination, SHOWN_PATH_MAX) + ": cannot be made: " + dos_reason(); break;
    case COPY_SHORT_WRITE: what = shown_text(destination, SHOWN_PATH_MAX) + ": the disk is full"; break;
    case COPY_READ_FAILED: what = shown_text(source, SHOWN_PATH_MAX) + ": a read failed"; break;
    default: what = shown_text(destination, SHOWN_PATH_MAX) + ": a write failed"; break;
    }
    std::fprintf(stderr, "qminst: Unable to copy [%s]: %s\n", name, what.c_str());
}

// The bars of a watched copy; an unwatched one shows nothing.
void report_progress(CopyWatch watch)
{
    if (watch == CopyWatch::bars) show_copy_progress();
}

}  // namespace

void join_path(char* out, int size, const char* dir, const char* name)
{
    size_t len = std::strlen(dir);
    const char* sep = len > 0 && dir[len - 1] == '\\' ? "" : "\\";
    std::snprintf(out, static_cast<size_t>(size), "%s%s%s", dir, sep, name);
}

void show_copy_progress()
{
    pointer(0);
    set_fill_style(SOLID_FILL, 1);
    if (installer.file_size == 0) installer.file_size = 1;
    if (installer.total_expected == 0) installer.total_expected = 1;
    bar(BAR_LEFT, 251, bar_end(installer.file_done, installer.file_size), 259);
    bar(BAR_LEFT, 266, bar_end(installer.total_done, installer.total_expected), 274);
    pointer(1);
}

int copy_file(const char* source, const char* destination, uint8_t* buffer, int size, CopyWatch watch, CopyMode mode)
{
    int in = dos_open(source, DOS_READ);
    if (in < 0) return COPY_NO_SOURCE;
    if (dos_same_entry(source, destination)) {
        // Deleting the destination would delete the source: the file is
        // already where it should be.
        int64_t length = dos_file_length(in);
        dos_close(in);
        installer.file_size = capped(length);
        installer.file_done = installer.file_size;
        add_capped(installer.total_done, length);
        report_progress(watch);
        return COPY_OK;
    }
    int out = dos_open(destination, DOS_CREATE);
    if (out >= 0 && mode == CopyMode::of_source && dos_take_mode_of(out, in) != 0) {
        dos_discard(out);
        out = -1;
    }
    if (out < 0) {
        dos_close(in);
        return COPY_NO_DESTINATION;
    }
    installer.file_size = capped(dos_file_length(in));
    installer.file_done = 0;
    DosFileTime stamp;
    bool stamped = dos_get_time(in, &stamp) == 0;
    int code = COPY_OK;
    for (;;) {
        int got = dos_read(in, buffer, size);
        if (got < 0) {
            code = COPY_READ_FAILED;
            break;
        }
        if (got == 0) {
            report_progress(watch);
            break;
        }
        int put = dos_write(out, buffer, got);
        if (put < 0) {
            code = COPY_WRITE_FAILED;
            break;
        }
        if (put < got) {
            code = COPY_SHORT_WRITE;
            break;
        }
        add_capped(installer.file_done, got);
        add_capped(installer.total_done, got);
        report_progress(watch);
        host_work_pass();
        // A closed window or a stop signal stops every copy: the file it
        // would replace stays as it is.
        if (host_input_ended()) {
            code = COPY_STOPPED;
            break;
        }
    }
    dos_close(in);
    if (code != COPY_OK) {
        dos_discard(out);  // no partial copy is left, and the old file stays
        return code;
    }
    if (stamped) dos_set_time(out, &stamp);
    if (close_new_file(out) != 0) return host_input_ended() ? COPY_STOPPED : COPY_WRITE_FAILED;
    return COPY_OK;
}

int close_new_file(int handle)
{
    if (dos_write_failed(handle) || host_input_ended()) {
        dos_discard(handle);
        return -1;
    }
    return dos_close(handle) == 0 ? 0 : -1;
}

int copy_distribution()
{
    installer.total_expected = DISTRIBUTION_TOTAL;
    installer.total_done = 0;
    clear_panel();
    draw_bevel(80, 240, 560, 284, BEVEL_SUNKEN);
    set_color(4);
    rectangle(140, 250, 545, 260);
    rectangle(140, 265, 545, 275);
    static const ScreenText BAR_NAMES[] = {{100, 251, 0, "File"}, {92, 266, 0, "Total"}};
    draw_texts(BAR_NAMES);
    for (int row = 0; row < DISTRIBUTION_FILE_COUNT; ++row) {
        const char* name = DISTRIBUTION_FILES[row];
        char source[DOS_PATH_MAX];
        char destination[DOS_PATH_MAX];
        join_path(source, sizeof source, current_source(), name);
        join_path(destination, sizeof destination, installer.target_path, name);
        int y = 70 + 18 * row;
        move_to(50, y);
        say(0, "Installing ");
        say(1, destination);
        say(0, " ... ");
        int after_x = screen.cur_x;
        fill(BAR_LEFT, 251, BAR_RIGHT, 259, 7);
        int code = copy_file(source, destination, installer.copy_buffer, COPY_BUFFER_SIZE, CopyWatch::bars);
        move_to(after_x, y);
        if (code == COPY_STOPPED || host_input_ended()) return 1;
        if (code != COPY_OK) {
            report_copy_failure(code, name, source, destination);
            say(4, "Error");
            char text[48];
            std::snprintf(text, sizeof text, "Unable to copy [%s]", name);
            run_message_box(text);
            return 1;
        }
        say(0, "Done.");
        if (row == DISTRIBUTION_FILE_COUNT - 1) fill(BAR_LEFT, 266, BAR_RIGHT, 274, 1);
        delay_ms(1000);
        if (host_input_ended()) return 1;  // the window was closed or a stop signal came meanwhile
    }
    return 0;
}
