// The key map as data: one table for ordinary keys, one for extended keys
// (scan codes), and one for each prefix. A binding may be refused on a
// read-only file before its command runs; every refusal is silent.
#include "keymap.h"

#include <cstring>

#include "block_files.h"
#include "blocks.h"
#include "console/console.h"
#include "cursor.h"
#include "editing.h"
#include "file_io.h"
#include "find.h"
#include "goto_marker.h"
#include "help.h"
#include "line_store.h"
#include "screen.h"
#include "text_encoding.h"

namespace {

using Command = void (*)(uint8_t key);

struct KeyBinding {
    uint8_t code;
    Command command;
    bool refused_read_only;
};

void leave(uint8_t) {
    if (ask_save_changes()) editor.exit_requested = 1;
}

void save_and_leave(uint8_t) {
    // A save that was tried and failed keeps the editor open: leaving would
    // lose the text. A read-only file is left without a save.
    if (save_file() == 0 || editor.read_only) editor.exit_requested = 1;
}

void tab_key(uint8_t) {
    if (editor.insert_mode) {
        if (!editor.read_only) type_char(9);
    } else {
        tab_forward();
    }
}

void run_ctrl_k(uint8_t);
void run_ctrl_q(uint8_t);

const KeyBinding ordinary_keys[] = {
    {5, [](uint8_t) { delete_to_eol(); }, false},
    {8, [](uint8_t) { backspace(); }, false},
    {9, tab_key, false},
    {11, run_ctrl_k, false},
    {12, [](uint8_t) { find_next(); }, false},
    {13, [](uint8_t) { split_line(); }, false},
    {14, [](uint8_t) { insert_line(); }, true},
    {16, [](uint8_t) { literal_char(); }, false},  // reads its byte even when read-only
    {17, run_ctrl_q, false},
    {21, [](uint8_t) { undo_line(); }, true},
    {25, [](uint8_t) { delete_line(); }, true},
    {27, leave, false},
};
const KeyBinding typing = {0, [](uint8_t key) { type_char(key); }, true};

const KeyBinding extended_keys[] = {
    {0x11, [](uint8_t) { write_block(); }, false},
    {0x13, [](uint8_t) { read_in_file(); }, false},
    {0x1F, [](uint8_t) { save_file(); }, false},
    {0x21, [](uint8_t) { find_prompt(); }, false},
    {0x2D, leave, false},
    {0x31, [](uint8_t) { find_next(); }, false},
    {0x3B, [](uint8_t) { show_help(); }, false},
    {0x3C, [](uint8_t) { save_file(); }, false},
    {0x3D, [](uint8_t) { load_another_file(); }, false},
    {0x3E, [](uint8_t) { goto_line_prompt(); }, false},
    {0x3F, [](uint8_t) { mark_block_begin(); }, false},
    {0x40, [](uint8_t) { mark_block_end(); }, false},
    {0x41, [](uint8_t) { hide_block(); }, false},
    {0x42, [](uint8_t) { delete_block(); }, false},
    {0x43, [](uint8_t) { copy_block(); }, false},
    {0x44, [](uint8_t) { move_block(); }, false},
    {0x47, [](uint8_t) { cursor_home(); }, false},
    {0x48, [](uint8_t) { cursor_up(); }, false},
    {0x49, [](uint8_t) { page_up(); }, false},
    {0x4B, [](uint8_t) { cursor_left(); }, false},
    {0x4D, [](uint8_t) { cursor_right(); }, false},
    {0x4F, [](uint8_t) { go_end_of_line(); }, false},
    {0x50, [](uint8_t) { cursor_down(); }, false},
    {0x51, [](uint8_t) { page_down(); }, false},
    {0x52, [](uint8_t) { toggle_insert(); }, false},
    {0x53, [](uint8_t) { delete_char(0); }, false},
    {0x76, [](uint8_t) { end_of_file(); }, false},
    {0x84, [](uint8_t) { start_of_file(); }, false},
};

const KeyBinding ctrl_k_keys[] = {
    {'1', [](uint8_t) { set_marker(0); }, false},
    {'2', [](uint8_t) { set_marker(1); }, false},
    {'3', [](uint8_t) { set_marker(2); }, false},
    {'4', [](uint8_t) { set_marker(3); }, false},
    {'B', [](uint8_t) { mark_block_begin(); }, false},
    {'C', [](uint8_t) { copy_block(); }, false},
    {'D', save_and_leave, false},
    {'H', [](uint8_t) { hide_block(); }, false},
    {'K', [](uint8_t) { mark_block_end(); }, false},
    {'Q', leave, false},
    {'R', [](uint8_t) { read_in_file(); }, false},
    {'S', [](uint8_t) { save_file(); }, false},
    {'V', [](uint8_t) { move_block(); }, false},
    {'W', [](uint8_t) { write_block(); }, false},
    {'X', save_and_leave, false},
    {'Y', [](uint8_t) { delete_block(); }, false},
};

const KeyBinding ctrl_q_keys[] = {
    {'1', [](uint8_t) { goto_marker(0); }, false},
    {'2', [](uint8_t) { goto_marker(1); }, false},
    {'3', [](uint8_t) { goto_marker(2); }, false},
    {'4', [](uint8_t) { goto_marker(3); }, false},
    {'F', [](uint8_t) { find_prompt(); }, false},
    {'I', [](uint8_t) { goto_line_prompt(); }, false},
    {'Y', [](uint8_t) { delete_to_eol(); }, false},
};

template <size_t N>
const KeyBinding* find_binding(const KeyBinding (&table)[N], uint8_t code) {
    for (const KeyBinding& binding : table)
        if (binding.code == code) return &binding;
    return nullptr;
}

void run(const KeyBinding* binding, uint8_t key) {
    if (!binding) return;
    if (binding->refused_read_only && editor.read_only) return;
    binding->command(key);
}

void show_prefix(const char* text) {
    move_cursor(78, 1);
    put_colored(LIGHT_GREY, BLUE, text);
    place_cursor();
    set_colors(CYAN, BLACK);
}

// Reads the second key of a prefix: only a plain letter or digit can match,
// an extended key is read whole and matches nothing.
template <size_t N>
void run_prefix(const char* label, const KeyBinding (&table)[N]) {
    show_prefix(label);
    uint8_t key = read_key();
    bool extended = key == 0;
    if (extended) read_key();
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
    show_prefix("  ");
    if (!extended) run(find_binding(table, key), key);
}

void run_ctrl_k(uint8_t) { run_prefix("^K", ctrl_k_keys); }
void run_ctrl_q(uint8_t) { run_prefix("^Q", ctrl_q_keys); }

}  // namespace

void dispatch_key(uint8_t key) {
    if (key == 0) {
        uint8_t scan = read_key();
        if (input_ended() && scan == 27) return;
        run(find_binding(extended_keys, scan), scan);
        return;
    }
    const KeyBinding* binding = find_binding(ordinary_keys, key);
    run(binding ? binding : &typing, key);
}

void toggle_insert() {
    move_cursor(27, 1);
    if (editor.insert_mode) {
        editor.insert_mode = 0;
        put_colored(LIGHT_GREY, BLUE, "   ");
        set_cursor_shape(editor.start_cursor_shape);
    } else {
        editor.insert_mode = 1;
        put_colored(LIGHT_GREY, BLUE, "Ins");
        set_cursor_shape(CURSOR_INSERT);
    }
    place_cursor();
    set_colors(CYAN, BLACK);
}

void load_another_file() {
    if (!ask_save_changes()) return;
    prompt_reply("Enter filename to load: ", editor.load_name, REPLY_SIZE);
    if (editor.load_name[0]) {
        text_window(1, TEXT_TOP, SCREEN_COLS, TEXT_BOTTOM);
        clear_screen();
        text_window(1, 1, SCREEN_COLS, SCREEN_ROWS);
        name_from_reply(editor.file_name, sizeof editor.file_name, editor.load_name);
        load_file();
        if (editor.exit_requested) return;
    }
    draw_status(1);
}
