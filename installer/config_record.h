// ConfigRecord: the 1216-byte record of CONFIG.QM, read by the menu program.
// Every field is a byte array, so the layout has no padding and the offsets
// below hold on any compiler; 16-bit values are stored little-endian by hand.
// The installer's message boxes and text field take their colours from it.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CONFIG_RECORD_SIZE = 1216;
constexpr int CONFIG_COLOUR_COUNT = 15;

// Entries of `colours` that the installer's own widgets use.
constexpr int COLOUR_BOX_BAND = 5;
constexpr int COLOUR_BOX_FILL = 6;
constexpr int COLOUR_BOX_TEXT = 7;
constexpr int COLOUR_FIELD_CURSOR = 9;
constexpr int COLOUR_BOX_LABEL = 11;

struct ConfigRecord {
    char version[2];  // two ASCII digits, no terminator
    char home_dir[36];
    char data_file[13];
    uint8_t setting_51;
    uint8_t setting_52;
    uint8_t setting_53;
    uint8_t setting_54;
    uint8_t area_55[39];
    char key_prompt[40];
    uint8_t setting_134;
    uint8_t setting_135;
    uint8_t setting_136;
    char companion_program[13];
    char editor_program[13];
    char slots_40[10][40];
    char slots_69[9][69];
    uint8_t colours[CONFIG_COLOUR_COUNT];
    uint8_t setting_1199[2];
    uint8_t area_1201[10];
    uint8_t setting_1211;
    uint8_t setting_1212[2];
    uint8_t setting_1214[2];
};

static_assert(offsetof(ConfigRecord, version) == 0);
static_assert(offsetof(ConfigRecord, home_dir) == 2);
static_assert(offsetof(ConfigRecord, data_file) == 38);
static_assert(offsetof(ConfigRecord, setting_51) == 51);
static_assert(offsetof(ConfigRecord, setting_54) == 54);
static_assert(offsetof(ConfigRecord, area_55) == 55);
static_assert(offsetof(ConfigRecord, key_prompt) == 94);
static_assert(offsetof(ConfigRecord, setting_134) == 134);
static_assert(offsetof(ConfigRecord, setting_136) == 136);
static_assert(offsetof(ConfigRecord, companion_program) == 137);
static_assert(offsetof(ConfigRecord, editor_program) == 150);
static_assert(offsetof(ConfigRecord, slots_40) == 163);
static_assert(offsetof(ConfigRecord, slots_69) == 563);
static_assert(offsetof(ConfigRecord, colours) == 1184);
static_assert(offsetof(ConfigRecord, setting_1199) == 1199);
static_assert(offsetof(ConfigRecord, area_1201) == 1201);
static_assert(offsetof(ConfigRecord, setting_1211) == 1211);
static_assert(offsetof(ConfigRecord, setting_1212) == 1212);
static_assert(offsetof(ConfigRecord, setting_1214) == 1214);
static_assert(sizeof(ConfigRecord) == CONFIG_RECORD_SIZE);

// Writes the fifteen default colour numbers into `colours` of installer.config;
// no other byte changes.
void set_default_colours();

// Fills in every default of a new record (or one of another version) in
// installer.config, in the record's listed order; home_dir gets the target
// directory (cut to fit its field). Bytes not listed keep what they held,
// including those behind each text's terminator.
void set_config_defaults(const char* home_dir);

// A 16-bit little-endian field of the record.
void put_le16(uint8_t field[2], int value);
