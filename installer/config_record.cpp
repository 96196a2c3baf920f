// Defaults of the configuration record. Setting a text default writes the text
// and its terminator only: the bytes behind the terminator belong to whatever
// record was read before, and the menu program may rely on them.
#include "config_record.h"

#include <cstring>

#include "installer_state.h"

namespace {

constexpr uint8_t DEFAULT_COLOURS[CONFIG_COLOUR_COUNT] = {1, 7, 0, 1, 15, 4, 7, 0,
                                                          1, 15, 1, 4, 4, 15, 8};

// Copies text and its NUL into a field of `size` bytes, cutting the text so
// that the NUL always fits.
void set_text(char* field, size_t size, const char* text) {
    size_t n = strnlen(text, size - 1);
    memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

void put_le16(uint8_t field[2], int value) {
    field[0] = static_cast<uint8_t>(value & 0xFF);
    field[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void set_default_colours() {
    memcpy(installer.config.colours, DEFAULT_COLOURS, sizeof DEFAULT_COLOURS);
}

void set_config_defaults(const char* home_dir) {
    ConfigRecord& rec = installer.config;
    rec.version[0] = '3';
    rec.version[1] = '0';
    set_text(rec.home_dir, sizeof rec.home_dir, home_dir);
    set_text(rec.data_file, sizeof rec.data_file, "QUILLMAR.DAT");
    rec.setting_51 = 0;
    rec.setting_52 = '~';
    rec.setting_53 = '`';
    rec.setting_54 = 0;
    set_text(rec.key_prompt, sizeof rec.key_prompt, "Press any key...");
    rec.setting_134 = 0;
    rec.setting_135 = 0;
    rec.setting_136 = 1;
    set_text(rec.companion_program, sizeof rec.companion_program, "ZOBIX");
    set_text(rec.editor_program, sizeof rec.editor_program, "QME");
    for (auto& slot : rec.slots_40) slot[0] = '\0';
    for (auto& slot : rec.slots_69) slot[0] = '\0';
    set_default_colours();
    put_le16(rec.setting_1199, 600);
    rec.setting_1211 = 0;
    put_le16(rec.setting_1212, 0);
    put_le16(rec.setting_1214, 0);
}
