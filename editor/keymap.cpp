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
#include "mouse.h"
#include "replace.h"
#include "screen.h"
#include "undo_history.h"
#include "word_moves.h"

namespace {

using Command = void (*)(uint8_t key);

// On a read-only file a binding that changes the text is refused before
// its command runs: row 1 says so, `refused` first ("Not done: the file is
// read-only (...)"). What such a command does first on any file, taking its
// input or moving the cursor, it does there too (`read_only_part`), and the
// refusal follows when that part finds something to refuse.
struct KeyBinding {
    uint8_t code;
    Command command;
    const char* refused = nullptr;  // null: the command changes no text
    bool (*read_only_part)() = nullptr;
};

constexpr const char* NOT_DONE = "Not done";

bool block_is_marked() { return editor.block_marked != 0; }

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

// Tab types a tab in insert mode; in overwrite mode it only moves, also on a
// read-only file.
bool tab_types_or_moves() {
    if (editor.insert_mode) return true;
    tab_forward();
    return false;
}

void run_ctrl_k(uint8_t);
void run_ctrl_q(uint8_t);

const KeyBinding ordinary_keys[] = {
    {ctrl_key('E'), [](uint8_t) { delete_to_eol(); }, NOT_DONE},
    {KEY_BACKSPACE, [](uint8_t) { backspace(); }, NOT_DONE, backspace_cursor_move},
    {KEY_TAB, tab_key, "Not typed", tab_types_or_moves},
    {ctrl_key('K'), run_ctrl_k},
    {ctrl_key('L'), [](uint8_t) { find_next(); }},
    {KEY_ENTER, [](uint8_t) { split_line(); }},
    {ctrl_key('N'), [](uint8_t) { insert_line(); }, NOT_DONE},
    {ctrl_key('P'), [](uint8_t) { literal_char(); }, "Not typed", take_literal_key},
    {ctrl_key('Q'), run_ctrl_q},
    {ctrl_key('U'), [](uint8_t) { undo_line(); }, NOT_DONE},
    {ctrl_key('Y'), [](uint8_t) { delete_line(); }, NOT_DONE},
    {KEY_ESC, leave},
};
const KeyBinding typing = {0, [](uint8_t key) { type_char(key); }, "Not typed"};

const KeyBinding extended_keys[] = {
    {SCAN_ALT_W, [](uint8_t) { write_block(); }},
    {SCAN_ALT_R, [](uint8_t) { read_in_file(); }, "Not read in"},
    {SCAN_ALT_S, [](uint8_t) { save_file(); }},
    {SCAN_ALT_F, [](uint8_t) { find_prompt(); }},
    {SCAN_ALT_X, leave},
    {SCAN_ALT_N, [](uint8_t) { find_next(); }},
    {SCAN_F1, [](uint8_t) { show_help(); }},
    {SCAN_F2, [](uint8_t) { save_file(); }},
    {SCAN_F3, [](uint8_t) { load_another_file(); }},
    {SCAN_F4, [](uint8_t) { goto_line_prompt(); }},
    {SCAN_F5, [](uint8_t) { mark_block_begin(); }},
    {SCAN_F6, [](uint8_t) { mark_block_end(); }},
    {SCAN_F7, [](uint8_t) { hide_block(); }},
    {SCAN_F8, [](uint8_t) { delete_block(); }, NOT_DONE, block_is_marked},
    {SCAN_F9, [](uint8_t) { copy_block(); }, NOT_DONE, block_is_marked},
    {SCAN_F10, [](uint8_t) { move_block(); }, NOT_DONE, block_is_marked},
    {SCAN_HOME, [](uint8_t) { cursor_home(); }},
    {SCAN_UP, [](uint8_t) { cursor_up(); }},
    {SCAN_PGUP, [](uint8_t) { page_up(); }},
    {SCAN_LEFT, [](uint8_t) { cursor_left(); }},
    {SCAN_RIGHT, [](uint8_t) { cursor_right(); }},
    {SCAN_END, [](uint8_t) { go_end_of_line(); }},
    {SCAN_DOWN, [](uint8_t) { cursor_down(); }},
    {SCAN_PGDN, [](uint8_t) { page_down(); }},
    {SCAN_INS, [](uint8_t) { toggle_insert(); }},
    {SCAN_DEL, [](uint8_t) { delete_char(0); }, NOT_DONE},
    {SCAN_CTRL_PGDN, [](uint8_t) { end_of_file(); }},
    {SCAN_CTRL_PGUP, [](uint8_t) { start_of_file(); }},
    // The terminal's conventions, which the PC's keys leave free.
    {SCAN_CTRL_END, [](uint8_t) { end_of_file(); }},
    {SCAN_CTRL_HOME, [](uint8_t) { start_of_file(); }},
    {SCAN_CTRL_LEFT, [](uint8_t) { word_left(); }},
    {SCAN_CTRL_RIGHT, [](uint8_t) { word_right(); }},
    {SCAN_ALT_U, [](uint8_t) { undo_last_step(); }, NOT_DONE},
    {SCAN_ALT_Y, [](uint8_t) { redo_last_step(); }, NOT_DONE},
    {SCAN_PASTE_BEGIN, [](uint8_t) { paste(); }, "Not pasted", take_paste},
    // With --mouse; a click on the key bar is its key (mouse_key).
    {SCAN_MOUSE_CLICK, [](uint8_t) { click_in_text(); }},
    {SCAN_WHEEL_UP, [](uint8_t) { scroll_window(-WHEEL_LINES); }},
    {SCAN_WHEEL_DOWN, [](uint8_t) { scroll_window(WHEEL_LINES); }},
};

const KeyBinding ctrl_k_keys[] = {
    {'1', [](uint8_t) { set_marker(0); }},
    {'2', [](uint8_t) { set_marker(1); }},
    {'3', [](uint8_t) { set_marker(2); }},
    {'4', [](uint8_t) { set_marker(3); }},
    {'B', [](uint8_t) { mark_block_begin(); }},
    {'C', [](uint8_t) { copy_block(); }, NOT_DONE, block_is_marked},
    {'D', save_and_leave},
    {'H', [](uint8_t) { hide_block(); }},
    {'K', [](uint8_t) { mark_block_end(); }},
    {'Q', leave},
    {'R', [](uint8_t) { read_in_file(); }, "Not read in"},
    {'S', [](uint8_t) { save_file(); }},
    {'V', [](uint8_t) { move_block(); }, NOT_DONE, block_is_marked},
    {'W', [](uint8_t) { write_block(); }},
    {'X', save_and_leave},
    {'Y', [](uint8_t) { delete_block(); }, NOT_DONE, block_is_marked},
};

const KeyBinding ctrl_q_keys[] = {
    {'1', [](uint8_t) { goto_marker(0); }},
    {'2', [](uint8_t) { goto_marker(1); }},
    {'3', [](uint8_t) { goto_marker(2); }},
    {'4', [](uint8_t) { goto_marker(3); }},
    {'A', [](uint8_t) { replace_prompt(); }, NOT_DONE},
    {'F', [](uint8_t) { find_prompt(); }},
    {'I', [](uint8_t) { goto_line_prompt(); }},
    {'Y', [](uint8_t) { delete_to_eol(); }, NOT_DONE},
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
    if (binding->refused && editor.read_only) {
        if (!binding->read_only_part || binding->read_only_part()) refuse_read_only(binding->refused);
        renew_undo_copy(false);  // Backspace may have gone up a line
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
    // Ctrl-U's copy of the line the cursor came to, or of the line it stands
    // on when the lines changed.
    renew_undo_copy(outcome.lines_changed);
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

// The key's command, its refusal, or nothing.
void carry_out(uint8_t key) {
    if (key == KEY_EXTENDED) {
        uint8_t scan = read_key();
        if (input_ended() && scan == KEY_ESC) return;  // the input ended inside the key
        if (console.small_screen && scan != SCAN_ALT_X) return;
        scan = mouse_key(scan);
        run(find_binding(extended_keys, scan), scan);
        return;
    }
    if (console.small_screen && key != KEY_ESC && key != ctrl_key('K')) return;
    const KeyBinding* binding = find_binding(ordinary_keys, key);
    run(binding ? binding : &typing, key);
}

}  // namespace

void dispatch_key(uint8_t key) {
    carry_out(key);
    redisplay();
}
