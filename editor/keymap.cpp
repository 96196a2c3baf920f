// One table for ordinary keys, one for extended keys (scan codes), and one
// for each prefix.
#include "keymap.h"

#include <new>

#include "block_files.h"
#include "blocks.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "cursor.h"
#include "editing.h"
#include "find.h"
#include "goto_marker.h"
#include "help.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"
#include "replace.h"
#include "screen.h"
#include "undo_history.h"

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
        type_char(KEY_TAB);
    } else {
        tab_forward();
    }
}

void run_ctrl_k(uint8_t);
void run_ctrl_q(uint8_t);

const KeyBinding ordinary_keys[] = {
    {ctrl_key('E'), [](uint8_t) { delete_to_eol(); }, false},
    {KEY_BACKSPACE, [](uint8_t) { backspace(); }, false},
    {KEY_TAB, tab_key, false},
    {ctrl_key('K'), run_ctrl_k, false},
    {ctrl_key('L'), [](uint8_t) { find_next(); }, false},
    {KEY_ENTER, [](uint8_t) { split_line(); }, false},
    {ctrl_key('N'), [](uint8_t) { insert_line(); }, true},
    {ctrl_key('P'), [](uint8_t) { literal_char(); }, false},  // reads its byte even when read-only
    {ctrl_key('Q'), run_ctrl_q, false},
    {ctrl_key('U'), [](uint8_t) { undo_line(); }, true},
    {ctrl_key('Y'), [](uint8_t) { delete_line(); }, true},
    {KEY_ESC, leave, false},
};
const KeyBinding typing = {0, [](uint8_t key) { type_char(key); }, true};

const KeyBinding extended_keys[] = {
    {SCAN_ALT_W, [](uint8_t) { write_block(); }, false},
    {SCAN_ALT_R, [](uint8_t) { read_in_file(); }, false},
    {SCAN_ALT_S, [](uint8_t) { save_file(); }, false},
    {SCAN_ALT_F, [](uint8_t) { find_prompt(); }, false},
    {SCAN_ALT_X, leave, false},
    {SCAN_ALT_N, [](uint8_t) { find_next(); }, false},
    {SCAN_F1, [](uint8_t) { show_help(); }, false},
    {SCAN_F2, [](uint8_t) { save_file(); }, false},
    {SCAN_F3, [](uint8_t) { load_another_file(); }, false},
    {SCAN_F4, [](uint8_t) { goto_line_prompt(); }, false},
    {SCAN_F5, [](uint8_t) { mark_block_begin(); }, false},
    {SCAN_F6, [](uint8_t) { mark_block_end(); }, false},
    {SCAN_F7, [](uint8_t) { hide_block(); }, false},
    {SCAN_F8, [](uint8_t) { delete_block(); }, false},
    {SCAN_F9, [](uint8_t) { copy_block(); }, false},
    {SCAN_F10, [](uint8_t) { move_block(); }, false},
    {SCAN_HOME, [](uint8_t) { cursor_home(); }, false},
    {SCAN_UP, [](uint8_t) { cursor_up(); }, false},
    {SCAN_PGUP, [](uint8_t) { page_up(); }, false},
    {SCAN_LEFT, [](uint8_t) { cursor_left(); }, false},
    {SCAN_RIGHT, [](uint8_t) { cursor_right(); }, false},
    {SCAN_END, [](uint8_t) { go_end_of_line(); }, false},
    {SCAN_DOWN, [](uint8_t) { cursor_down(); }, false},
    {SCAN_PGDN, [](uint8_t) { page_down(); }, false},
    {SCAN_INS, [](uint8_t) { toggle_insert(); }, false},
    {SCAN_DEL, [](uint8_t) { delete_char(0); }, false},
    {SCAN_CTRL_PGDN, [](uint8_t) { end_of_file(); }, false},
    {SCAN_CTRL_PGUP, [](uint8_t) { start_of_file(); }, false},
    // The terminal's conventions, which the PC's keys leave free.
    {SCAN_CTRL_END, [](uint8_t) { end_of_file(); }, false},
    {SCAN_CTRL_HOME, [](uint8_t) { start_of_file(); }, false},
    {SCAN_ALT_U, [](uint8_t) { undo_last_step(); }, true},
    {SCAN_ALT_Y, [](uint8_t) { redo_last_step(); }, true},
    {SCAN_PASTE_BEGIN, [](uint8_t) { paste(); }, false},  // takes its text whole, also when read-only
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
    {'A', [](uint8_t) { replace_prompt(); }, true},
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
    end_notice();
    if (binding->refused_read_only && editor.read_only) {
        refuse_read_only(binding == &typing ? "Not typed" : "Not done");
        return;
    }
    // Whatever the command changes in the text is one step of the history.
    // A command that an ending signal stopped, or that memory did not carry
    // to its end, leaves the text as before it; the key loop then ends for
    // the signal, or for want of records for the lines.
    StepOutcome outcome;
    try {
        undo_step_begin(binding == &typing);
        binding->command(key);
        outcome = console_quit_asked() || records_ran_out() ? undo_step_abandon() : undo_step_end();
    } catch (const std::bad_alloc&) {
        undo_step_fails("* Not enough memory: nothing was changed * - Press any key...");
        outcome = undo_step_abandon();
    }
    follow_step(outcome);
}

// While the terminal shows its size notice instead of the screen, only the
// keys that leave act (Esc, Alt-X, Ctrl-K Q): the text is out of sight, but
// their save question is on row 1, which the notice keeps in sight.
constexpr int NONE = -1;

// Reads the second key of a prefix: only a plain letter or digit can match,
// an extended key is read whole and matches nothing. `leaving` is the one
// that acts at the size notice, or NONE.
template <size_t N>
void run_prefix(const char* label, const KeyBinding (&table)[N], int leaving) {
    show_prefix(label);
    uint8_t key = read_answer_key();
    show_prefix("  ");
    if (console.small_screen && key != leaving) return;
    run(find_binding(table, key), key);
}

void run_ctrl_k(uint8_t) { run_prefix("^K", ctrl_k_keys, 'Q'); }
void run_ctrl_q(uint8_t) { run_prefix("^Q", ctrl_q_keys, NONE); }

}  // namespace

void dispatch_key(uint8_t key) {
    if (key == KEY_EXTENDED) {
        uint8_t scan = read_key();
        if (input_ended() && scan == KEY_ESC) return;  // the input ended inside the key
        if (console.small_screen && scan != SCAN_ALT_X) return;
        run(find_binding(extended_keys, scan), scan);
        return;
    }
    if (console.small_screen && key != KEY_ESC && key != ctrl_key('K')) return;
    const KeyBinding* binding = find_binding(ordinary_keys, key);
    run(binding ? binding : &typing, key);
}
