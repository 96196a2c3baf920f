// What the commands add to the reader and the writer: which file a name
// reaches, the line ends a save keeps, and what the user is told after a
// load. In the Linux formats a file that a save could not write back as it
// was opens read-only; DOS text learns where a save would change it.
#include "editor_state.h"
#include "load_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "blocks.h"
#include "console/console.h"
#include "console/key_codes.h"
#include "file_characters.h"
#include "journal.h"
#include "outside_text.h"
#include "screen.h"
#include "undo_history.h"
#include "window.h"

namespace {

void lower_case(char* name) {
    for (char* p = name; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

// The empty file that the load made for a new name, while new_file is set.
FileStamp made_file;
// The file as the load read it or the last save wrote it: a save that finds
// it otherwise would overwrite another writer's work.
FileStamp known_file;

// The name could be neither opened nor made: the editor ends, and after the
// system's line standard error says why.
void fail_to_open() {
    clear_screen();
    editor.exit_text = "\nUnable to open file.\n";
    editor.exit_code = 1;
    editor.exit_requested = 1;
    int error = 0;
    const char* why = "";
    switch (why_not_opened(editor.disk_name, &error)) {
    case OpenFault::Folder: why = "a folder, not a file"; break;
    case OpenFault::NoFolder: why = "no such folder"; break;
    case OpenFault::NotRegular: why = "not a regular file"; break;
    case OpenFault::LinkLoop: why = "too many levels of symbolic links"; break;
    case OpenFault::Error: why = std::strerror(error); break;
    }
    static std::string note;
    note = shown_text(editor.disk_name) + ": " + why;
    editor.exit_note = note.c_str();
}

// The text in the file's format, with the line ends its load found.
void write_edited_text(SafeWriter* writer) {
    show_message("Saving...");
    write_text(editor.first_line, editor.format, {editor.lf_line_ends != 0, editor.final_line_end != 0}, writer);
}

// The open file's lines into the empty line list: the first a record, as
// the window's lines are, the rest packed. False when only a part was read.
bool read_lines(TextReader* reader, TextScan* scan, bool* long_lines) {
    LineNode* last = nullptr;
    ++scan->line;
    TextLine* line = new_blank_line(true);
    LineEnd end = read_text_line(reader, line, scan);
    if (end == LineEnd::Full) *long_lines = true;
    append_line(&last, line);
    editor.first_line = list_head();
    return end == LineEnd::EndOfFile || read_rest_of_file(reader, &last, scan, long_lines);
}

// The load opens the file read-only, for the first of the causes it finds.
void set_read_only(const char* why) {
    if (!editor.read_only) std::snprintf(editor.read_only_why, sizeof editor.read_only_why, "%s", why);
    editor.read_only = 1;
}

}  // namespace

ProblemMessage text_problem_message(const TextScan& scan, const char* tail) {
    ProblemMessage message;
    const char* what = "character qme cannot show";
    switch (scan.problem) {
    case TextProblem::NotUtf8: what = "not valid UTF-8"; break;
    case TextProblem::ZeroByte: what = "a 0 byte"; break;
    case TextProblem::FillByte: what = "a 0xFF byte"; break;
    case TextProblem::LoneCr: what = "a CR alone"; break;
    // qme holds 127 kinds of character beyond ASCII, one for each byte value.
    case TextProblem::NoByteFree: what = "a 128th kind of character"; break;
    default: break;
    }
    std::snprintf(message.text, sizeof message.text, "Line %ld col %d: %s%s", scan.problem_line,
                  scan.problem_col, what, tail);
    return message;
}

namespace {

// After a load in the Linux modes: a file that a save could not write back
// byte for byte is read-only, and the user is told why. DOS text keeps the
// load's rules and stays editable, but the user learns where a save would
// change what the file holds.
void check_scan(const TextScan& scan) {
    if (!strict_bytes(editor.format)) {
        if (scan.problem == TextProblem::None || editor.read_only) return;
        static char text[REPLY_SIZE];
        std::snprintf(text, sizeof text, "Line %ld holds bytes a save will change. Press any key...",
                      scan.problem_line);
        press_any_key(text);
        return;
    }
    if (scan.problem != TextProblem::None) {
        std::string why = text_problem_message(scan, "").text;
        why[0] = 'l';  // "line 3 col 2: a CR alone"
        set_read_only(why.c_str());
        press_any_key(text_problem_message(scan, "; read-only. Press any key...").text);
    }
    if (scan.lf && scan.crlf) {
        set_read_only("lines end in both LF and CR LF");
        press_any_key("Lines end in both LF and CR LF: opened read-only. Press any key...");
    }
}

// A save of this file that was killed before it ended left its new text
// behind: the user is told where.
void tell_of_save_leftover() {
    static char path[NAME_SIZE * 2 + 64];
    SaveLeftover left = find_save_leftover(editor.disk_name, path, sizeof path);
    if (left == SaveLeftover::None) return;
    show_path_message(left == SaveLeftover::Copy ? "Copy from an interrupted save: " : "Left by an interrupted save: ",
                      path, ". Press any key...");
}

}  // namespace

void show_path_message(const char* head, const char* path, const char* tail) {
    // The message stays on row 1, from column 2 on: the home folder is
    // written ~, and a path still too long loses its start, as its end is
    // what tells it.
    const char* shown = path;
    const char* home = std::getenv("HOME");
    size_t home_length = home ? std::strlen(home) : 0;
    bool in_home = home_length > 1 && std::strncmp(path, home, home_length) == 0 && path[home_length] == '/';
    if (in_home) shown = path + home_length;
    constexpr int WIDTH = SCREEN_COLS - 1;
    int room = WIDTH - static_cast<int>(std::strlen(head) + std::strlen(tail)) - (in_home ? 1 : 0);
    int length = static_cast<int>(std::strlen(shown));
    static char text[NAME_SIZE * 2 + 128];
    if (length > room)
        std::snprintf(text, sizeof text, "%s...%s%s", head, shown + length - (room - 3), tail);
    else
        std::snprintf(text, sizeof text, "%s%s%s%s", head, in_home ? "~" : "", shown, tail);
    press_any_key(text);
}

void load_file() {
    journal_end(false);
    undo_forget();
    if (editor.file_loaded) {
        release_list();
        editor.first_line = list_head();
        window_release();
    }
    editor.new_file = editor.long_lines = editor.read_only = 0;
    editor.read_only_why[0] = 0;
    forget_block();
    begin_file_characters();
    // The name as typed reaches its file first; only a name that does not
    // exist is looked for in lower case and then in any case. A Linux name
    // is used and shown as typed.
    bool linux_names = names_as_typed(editor.format);
    bool unix_lines = lf_ends_lines(editor.format);
    bool as_typed = linux_names || path_exists(editor.file_name);
    if (as_typed) std::snprintf(editor.disk_name, sizeof editor.disk_name, "%s", editor.file_name);
    if (!linux_names) lower_case(editor.file_name);
    if (!as_typed) resolve_name(editor.file_name, editor.disk_name, sizeof editor.disk_name);

    // The file is read straight into the memory that its packed lines stay in.
    static TextReader reader;
    const ReadInto into = ReadInto::LineStore;
    // A link that another user may have planted is read but never written
    // through, nor is a file made where it leads.
    bool foreign_link = !links_may_be_followed(editor.disk_name);
    if (foreign_link) set_read_only("another user's link in a sticky folder");
    bool opened = open_text_reader(&reader, editor.disk_name, OpenMode::Update, editor.format, into);
    if (!opened) {
        opened = open_text_reader(&reader, editor.disk_name, OpenMode::ReadOnly, editor.format, into);
        if (opened) {
            int error = why_not_writable(editor.disk_name);
            set_read_only(error ? std::strerror(error) : "no write permission");
        }
    }
    if (!opened) {
        // Nothing to read: a new file is made, but none where a foreign link
        // leads, which leaves an empty text that cannot be saved.
        if (foreign_link) {
            known_file = {};
        } else if (create_empty_file(editor.disk_name, &made_file)) {
            editor.new_file = 1;
            known_file = made_file;
        } else {
            fail_to_open();
            return;
        }
        editor.lf_line_ends = editor.final_line_end = unix_lines;
        LineNode* last = nullptr;
        append_line(&last, new_blank_line(true));
        editor.first_line = list_head();
    } else {
        known_file = reader.file.stamp;
        show_message_now("Reading file...");
        TextScan scan;
        bool long_lines = false;
        bool read_whole = read_lines(&reader, &scan, &long_lines);
        if (long_lines) {
            set_read_only("long lines");
            editor.long_lines = 1;
        }
        // A load that an ending signal stopped is only a part of the file,
        // which must not replace it.
        if (!read_whole) {
            if (!console_quit_asked()) press_any_key("* Not enough memory to load entire file * - Press any key...");
            set_read_only("not read whole");
        }
        bool read_failed = reader.file.failed;
        close_text_reader(&reader);
        if (read_failed) {
            // What was read stays on screen, but the file on disk must not be
            // replaced by a part of it.
            set_read_only("not read whole");
            press_any_key("* Unable to read entire file * - Press any key...");
        }
        // A file keeps the line end it has; one without any gets LF.
        editor.lf_line_ends = unix_lines && (scan.lf_first || !scan.crlf);
        // A file that ended with a line end, or had no text yet, ends with
        // one once its last line holds text.
        editor.final_line_end = unix_lines && scan.last_empty;
        check_scan(scan);
        if (editor.long_lines) press_any_key("Long lines. Press any key...");
    }
    if (foreign_link) press_any_key("Another user's link in a sticky folder: opened read-only. Press any key...");
    tell_of_save_leftover();
    end_file_characters();
    editor.file_loaded = 1;
    window_to_column(0);
    window_place(editor.first_line, 0, TEXT_TOP);
    mark_status(1);
    mark_window();
    if (editor.read_only || !known_file.exists) return;
    switch (journal_start(known_file)) {
    case JournalStart::Edit: break;
    case JournalStart::ReadOnly:
        set_read_only("open in another qme");
        mark_status(1);
        break;
    case JournalStart::Reload: {
        static char head[REPLY_SIZE], path[2 * NAME_SIZE];
        JournalMessage message = journal_recovered_message();
        std::snprintf(head, sizeof head, "%s", message.head);
        std::snprintf(path, sizeof path, "%s", message.path);
        load_file();
        show_path_message(head, path, ". Press any key...");
        break;
    }
    }
}

bool read_text_of(const char* name) {
    static TextReader reader;
    if (!open_text_reader(&reader, name, OpenMode::ReadOnly, editor.format, ReadInto::LineStore)) return false;
    undo_forget();
    release_list();
    window_release();
    TextScan scan;
    bool long_lines = false;
    bool whole = read_lines(&reader, &scan, &long_lines) && !reader.file.failed;
    close_text_reader(&reader);
    window_to_column(0);
    window_place(editor.first_line, 0, TEXT_TOP);
    return whole;
}

namespace {

// Another program wrote the file, or put another in its place, since the
// editor last read or wrote it: its work is overwritten only on a yes. A file
// that is gone is simply made again.
bool may_overwrite() {
    FileStamp now = stamp_of(editor.disk_name);
    if (!now.exists || same_stamp(now, known_file)) return true;
    // The keyboard gone before an answer reads as Esc: no.
    uint8_t answer = ask("File changed on disk since it was read. Save anyway? (y,N): ",
                         {'Y', 'N', KEY_ENTER, KEY_ESC});
    if (answer == 'Y') return true;
    press_any_key("Not saved. Press any key...");
    return false;
}

}  // namespace

void refuse_read_only(const char* head) {
    static char text[REPLY_SIZE + 64];
    std::snprintf(text, sizeof text, "%s: the file is read-only (%s)", head, editor.read_only_why);
    text[SCREEN_COLS - 1] = 0;  // row 1 from column 2
    show_notice(text);
}

int save_file() {
    if (editor.read_only) {
        refuse_read_only("Not saved");
        return 1;
    }
    if (!may_overwrite()) return 1;
    static SafeWriter writer;
    if (!safe_writer_open(&writer, editor.disk_name)) {
        press_any_key("Unable to open file for save. Press any key...");
        return 1;
    }
    write_edited_text(&writer);
    bool written = safe_writer_commit(&writer);
    // What the editor wrote, or put back, is its own: only a later change is another's.
    if (writer.stamp.exists) known_file = writer.stamp;
    if (!written) {
        press_any_key("Unable to write file for save. Press any key...");
        return 1;
    }
    editor.new_file = 0;
    undo_note_saved();
    journal_saved(writer.stamp, hash_value(writer.hash));
    mark_status(1);
    return 0;
}

int ask_save_changes() {
    if (editor.changed && !editor.read_only) {
        // The keyboard gone before an answer: the editor stays, for the
        // emergency copy to keep the text.
        uint8_t answer = ask("File changed. Save? (Y,n,ESC): ", {'Y', 'N', KEY_ENTER, KEY_ESC}, true);
        if (answer == 0) return 0;
        if (answer == KEY_ESC) {
            mark_status(1);
            return 0;
        }
        if (answer != 'N') return save_file() == 0 ? 1 : 0;  // Y or Enter; a failed save stays
    }
    if (editor.new_file) remove_made_file(editor.disk_name, made_file.id);
    return 1;
}

void load_another_file() {
    if (!ask_save_changes()) return;
    prompt_reply("Enter filename to load: ", editor.load_name, REPLY_SIZE);
    if (editor.load_name[0]) {
        clear_text_rows(CYAN, BLACK);
        name_from_reply(editor.file_name, sizeof editor.file_name, editor.load_name);
        load_file();
        if (editor.exit_requested) return;
    }
    mark_status(1);
}

int write_text_copy(const char* base, char* path, size_t size) {
    free_copy_name(base, path, size);
    static SafeWriter writer;
    if (!safe_writer_open_private(&writer, path)) return writer.error;
    write_edited_text(&writer);
    return safe_writer_commit(&writer) ? 0 : writer.error;
}

int emergency_save() {
    static char beside[NAME_SIZE + 32], folder[NAME_SIZE], base[2 * NAME_SIZE];
    static char kept[2 * NAME_SIZE + 32];
    static std::string note;
    int error = 0;
    if (editor.changed) {
        error = write_text_copy(editor.disk_name, beside, sizeof beside);
        const char* where = beside;
        if (error) {
            int folder_error = make_state_folder(folder, sizeof folder);
            const char* slash = std::strrchr(editor.disk_name, '/');
            std::snprintf(base, sizeof base, "%s/%s", folder, slash ? slash + 1 : editor.disk_name);
            int beside_error = error;
            error = folder_error ? folder_error : write_text_copy(base, kept, sizeof kept);
            if (error) {
                // The journal, kept, still brings the changes back.
                note = std::string(journal_holds_changes() ? "unsaved changes not copied" : "unsaved changes lost") +
                       ": cannot write " + shown_text(beside, SHOWN_PATH_MAX) + " (" + std::strerror(beside_error) +
                       "), nor in " + shown_text(folder, SHOWN_PATH_MAX) + " (" + std::strerror(error) + ")" +
                       (journal_holds_changes() ? "; the next qme of the file recovers them from its journal" : "");
            }
            where = kept;
        }
        if (!error) note = "unsaved changes kept in " + shown_text(where, SHOWN_PATH_MAX);
        editor.exit_note = note.c_str();
    }
    // Left without a save: the empty file that the load made goes, as it does
    // when the user leaves.
    if (!error && editor.new_file) remove_made_file(editor.disk_name, made_file.id);
    return error ? 1 : 0;
}
