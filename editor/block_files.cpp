// The lines go through the load's and the save's own line rules
// (read_text_line, write_lines), so a block file is text as the edited file is.
#include "block_files.h"

#include <cstdio>

#include "blocks.h"
#include "console/console.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"
#include "posix_files.h"
#include "screen.h"
#include "file_characters.h"
#include "undo_history.h"
#include "window.h"

namespace {

// Asks for a file name; false when the reply is empty (the command is given up).
bool ask_name(const char* prompt, char* host_name, int size) {
    char reply[REPLY_SIZE];
    prompt_reply(prompt, reply, REPLY_SIZE);
    if (!reply[0]) {
        mark_status(1);
        return false;
    }
    static char name[3 * REPLY_SIZE];
    name_from_reply(name, sizeof name, reply);
    // A DOS name reaches its file whatever its case; a Linux name is exact.
    if (names_as_typed(editor.format))
        std::snprintf(host_name, static_cast<size_t>(size), "%s", name);
    else
        resolve_name(name, host_name, static_cast<size_t>(size));
    return true;
}

}  // namespace

void write_block() {
    if (!editor.block_marked) return;
    static char name[NAME_SIZE];
    if (!ask_name("Enter name of file to write block to: ", name, sizeof name)) return;
    static SafeWriter writer;
    if (!safe_writer_open(&writer, name)) {
        press_any_key("Unable to open file. Press any key...");
        return;
    }
    show_message("Saving...");
    write_lines(editor.block_begin, editor.block_end, editor.format, editor.lf_line_ends != 0, &writer);
    if (!safe_writer_commit(&writer)) {
        press_any_key("Unable to write block to file. Press any key...");
        return;
    }
    mark_status(1);
}

void read_in_file() {
    static char name[NAME_SIZE];
    if (!ask_name("Enter name of file to read in: ", name, sizeof name)) return;
    // A file that the load would open read-only stays out whole, for the
    // reason the load would give: in every mode a line of 160 columns or
    // more (an edit never makes one), and where the format is strict about
    // bytes one that a save would not give back as it is.
    TextScan check;
    bool scanned = scan_text_file(name, editor.format, &check);
    if (scanned && check.long_line) {
        static char text[REPLY_SIZE];
        std::snprintf(text, sizeof text, "Line %ld col %d: longer than %d columns, not read in. Press any key...",
                      check.long_line, LINE_WIDTH, LINE_WIDTH - 1);
        press_any_key(text);
        return;
    }
    if (scanned && strict_bytes(editor.format)) {
        if (check.problem != TextProblem::None) {
            press_any_key(text_problem_message(check, ", not read in. Press any key...").text);
            return;
        }
        if (check.lf && check.crlf) {
            press_any_key("Lines end in both LF and CR LF, not read in. Press any key...");
            return;
        }
        // --unix: an empty file has no line to bring.
        if (lf_ends_lines(editor.format) && check.line == 1 && check.last_empty) {
            mark_status(1);
            return;
        }
    }
    static TextReader stream;
    if (!open_text_reader(&stream, name, OpenMode::ReadOnly, editor.format)) {
        press_any_key("Unable to open file. Press any key...");
        return;
    }
    hide_block();

    TextLine* first = nullptr;
    TextLine* last = nullptr;
    TextScan scan;  // line ends of either kind are taken
    // An ending signal stops the read-in; the key loop takes back what it did.
    while (!console_quit_asked()) {
        ++scan.line;
        TextLine* line = new_blank_line();
        if (!line) {
            // Read in part, the file is not read in: the step is taken back.
            undo_step_fails("* Not enough memory to load entire file * - Press any key...");
            break;
        }
        LineEnd end = read_text_line(&stream, line, &scan);
        // --unix: the file's last line end closed its last line; nothing follows it.
        if (end == LineEnd::EndOfFile && lf_ends_lines(editor.format) && scan.last_empty && last) {
            release_line(line);
            break;
        }
        line->in_block = 1;
        if (last)
            link_after(last, line);
        else
            first = line;
        last = line;
        if (end == LineEnd::EndOfFile) break;
    }
    if (first) {
        insert_lines_before(editor.current_line, first, last);
        window_recount(first);  // on the cursor's row: it took the cursor line's place
    }
    bool read_failed = stream.file.failed;
    close_text_reader(&stream);
    // What was read stays in; the user is told that the file was not read whole.
    if (read_failed) press_any_key("* Unable to read entire file * - Press any key...");

    // Without a line read in, the first end stays where it was.
    remember_block_ends(first ? first : editor.block_begin, last);
    window_to_column(0);
    mark_status(1);
    mark_window();
}
