// Fuzz target: any bytes as a file for the editor's loader and writer. A file
// that loads writable is saved: the save must give back the file's own bytes
// but for the stated rules (in the default mode trailing blanks and tabs go,
// a 0 byte, 0xFF and a CR alone are read as the load reads them, and row 1
// names the first line that held one; the other formats give every byte back). Saved, it must load again as the same lines,
// writable, and save as the same bytes. A file that loads read-only must say
// why and come through a save untouched. Every input is tried in every
// format of the lists of line ends and codecs.
#include <string>
#include <vector>

#include "editor_harness.h"
#include "editor_main.h"
#include "fuzz_targets.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"

namespace {

const TempDir& folder() {
    static TempDir dir;
    return dir;
}

// Loads the file as the editor's start does, with the given options before
// the name; "" or what went wrong.
std::string load(std::vector<std::string> args, const std::string& path) {
    args.push_back(path);
    run_editor(args, {});
    if (editor.exit_code != 0 || !editor.first_line) return "the file did not load";
    return check_invariants();
}

// Every line's own columns, in list order: where a save trims them, up to
// its last that is neither a blank nor tab fill.
std::vector<std::string> records() {
    std::vector<std::string> out;
    uint8_t scratch[LINE_WIDTH];
    LineSpot spot = spot_of(editor.first_line);
    do {
        int n = 0;
        const uint8_t* text = spot_text(spot, scratch, &n);
        if (!keeps_line_blanks(editor.format)) n = text_length(text);
        out.emplace_back(reinterpret_cast<const char*>(text), n);
    } while (spot_next(&spot));
    return out;
}

// The file as a save of it, untouched, must write it, worked out from its
// bytes alone. Lines end at CR LF, and where LF ends lines at LF alone too.
// Where the format is not strict about bytes each loses its trailing blanks
// and tabs, a 0 byte reads as a blank, 0xFF as a tab, and a CR alone ends
// its line with the byte after it (a second CR as a blank); *first_changed is
// the line of the first such byte, else 0. (Files with any of these open
// read-only in the strict formats, which keep the blanks and tabs.)
std::string untouched_save(const std::string& bytes, bool unix_lines, bool dos, long* first_changed) {
    std::string out, line;
    long number = 1;
    *first_changed = 0;
    auto end_line = [&](const char* end) {
        while (dos && !line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        out += line + end;
        line.clear();
        ++number;
    };
    auto dos_byte = [](char c) { return c == '\0' ? ' ' : c == '\xFF' ? '\t' : c; };
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            end_line("\r\n");
            ++i;
        } else if (c == '\n' && unix_lines) {
            end_line("\n");
        } else if (dos && (c == '\0' || c == '\xFF' || c == '\r')) {
            if (!*first_changed) *first_changed = number;
            if (c != '\r') {
                line += dos_byte(c);
            } else if (++i < bytes.size()) {
                line += bytes[i] == '\r' ? ' ' : dos_byte(bytes[i]);
                end_line("\r\n");
            }
        } else {
            line += c;
        }
    }
    end_line("");
    return out;
}

// One mode: the options given to every load.
std::string load_save_as(const std::vector<std::string>& options, const std::string& bytes) {
    const std::string path = folder().file("f.txt");
    write_file(path, bytes);

    std::string fault = load(options, path);
    if (!fault.empty()) return "first load: " + fault;
    // What waited for a key after the load: the keys ended there.
    std::string said = console.end_seen ? row_at_end(1).substr(1) : "";
    if (editor.read_only) {
        if (said.empty()) return "read-only without a word";
        if (save_file() == 0) return "a read-only text was saved";
        if (read_file(path) != bytes) return "a refused save changed the file";
        return "";
    }
    bool dos = !strict_bytes(editor.format);
    long first_changed = 0;
    std::string expected = untouched_save(bytes, lf_ends_lines(editor.format), dos, &first_changed);
    std::string notice = first_changed ? "Line " + std::to_string(first_changed) + " holds bytes a save will change." : "";
    if (said.compare(0, notice.size(), notice) != 0 || (notice.empty() && !said.empty()))
        return "after the load row 1 said \"" + said + "\", not \"" + notice + "\"";
    std::vector<std::string> lines = records();
    if (save_file() != 0) return "the first save failed";
    std::string first = read_file(path);
    if (first != expected) return "the untouched file saved as other bytes";

    fault = load(options, path);
    if (!fault.empty()) return "second load: " + fault;
    if (editor.read_only) return "the saved text loads read-only";
    if (records() != lines) return "the saved text loads as other lines";
    if (save_file() != 0) return "the second save failed";
    if (read_file(path) != first) return "the second save differs from the first";
    return "";
}

}  // namespace

// The same rules hold in every format.
std::string fuzz_load_save(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const auto& options : every_format_options()) {
        std::string fault = load_save_as(options, bytes);
        if (!fault.empty()) {
            std::string name = options.empty() ? "default" : options[0] + (options.size() > 1 ? " " + options[1] : "");
            return name + ": " + fault;
        }
    }
    return "";
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_load_save(data, size));
}
#endif
