// Fuzz target: any bytes as the CONFIG.QM found in the target directory. The
// record written back is 1216 bytes of version "30": the old one as read when
// it was of that version, else with every listed default in place and the
// unlisted areas kept. A message box then drawn takes the record's colours
// and gives the screen back unchanged.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config_record.h"
#include "dos/dos_drives.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"
#include "fuzz_targets.h"
#include "installer_state.h"
#include "run_widgets.h"
#include "start_files.h"
#include "ui/graphics.h"
#include "ui/host.h"
#include "ui/script.h"

namespace {

const TempTree& tree() {
    static TempTree made;
    static bool once = (made.dir("c/QM"), true);
    (void)once;
    return made;
}

std::string record_bytes(const ConfigRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

bool same(const std::string& a, const std::string& b, size_t offset, size_t count) {
    return a.compare(offset, count, b, offset, count) == 0;
}

std::string check_record(const std::string& read, const std::string& written) {
    if (written.size() != CONFIG_RECORD_SIZE) return "CONFIG.QM is " + std::to_string(written.size()) + " bytes";
    if (written != record_bytes(installer.config)) return "the file is not the record in memory";
    if (read[0] == '3' && read[1] == '0') return written == read ? "" : "a record of version 30 was changed";
    const ConfigRecord& rec = installer.config;
    if (rec.version[0] != '3' || rec.version[1] != '0') return "the version is not 30";
    if (std::strcmp(rec.home_dir, "C:\\QM") != 0) return "home_dir is not the target";
    if (std::strcmp(rec.key_prompt, "Press any key...") != 0) return "key_prompt is not the default";
    if (rec.colours[COLOUR_FIELD_CURSOR] != 15) return "the colours are not the defaults";
    if (!same(read, written, 55, 39) || !same(read, written, 1201, 10)) return "an area the installer keeps changed";
    return "";
}

// Opens a box and closes it again over a screen of all sixteen colours.
std::string check_box() {
    host.options = default_host_options();
    host.options.headless = true;
    host.options.no_mouse = true;
    script_clear();
    if (graphics_open() != 0) return "no headless screen";
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) screen.pixels[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 16);
    static uint8_t before[SCREEN_HEIGHT][SCREEN_WIDTH];
    std::memcpy(before, screen.pixels, sizeof before);
    std::string fault;
    open_box(1, box_colours(), box_image());
    if (get_pixel(BOX_LEFT + 60, BOX_TOP + 10) != (installer.config.colours[COLOUR_BOX_FILL] & 15))
        fault = "the box is not filled in the record's colour";
    close_box(box_image());
    if (fault.empty() && std::memcmp(before, screen.pixels, sizeof before) != 0)
        fault = "the screen under the box did not come back";
    graphics_close();
    return fault;
}

}  // namespace

std::string fuzz_config_record(const uint8_t* data, size_t size) {
    dos_reset();
    if (dos_map_drive(2, tree().path("c").c_str()) != 0) return "drive C could not be mapped";
    installer = InstallerState{};
    set_default_colours();
    std::snprintf(installer.target_path, sizeof installer.target_path, "C:\\QM");
    // What the record holds once the file is read: its bytes over the start-up record.
    std::string read = record_bytes(installer.config);
    read.replace(0, std::min<size_t>(size, CONFIG_RECORD_SIZE), reinterpret_cast<const char*>(data),
                 std::min<size_t>(size, CONFIG_RECORD_SIZE));
    tree().write("c/QM/CONFIG.QM", std::string(reinterpret_cast<const char*>(data), size));

    int result = write_config_file();
    dos_reset();
    if (result != 0) return "CONFIG.QM was not written";
    std::string fault = check_record(read, tree().read("c/QM/CONFIG.QM"));
    return fault.empty() ? check_box() : fault;
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_config_record(data, size));
}
#endif
