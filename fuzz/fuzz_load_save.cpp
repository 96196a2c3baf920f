// Fuzz target: any bytes as a file for the editor's loader and writer. A file
// that loads writable is saved, loaded and saved again: the second load must
// give the same lines, writable, and the second save the same bytes as the
// first. A file that loads read-only must come through a save untouched.
// Every input is tried in the default mode and with the Linux text options.
#include <string>
#include <vector>

#include "editor_harness.h"
#include "editor_main.h"
#include "fuzz_targets.h"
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

// Every line's bytes up to its last that is neither a blank nor tab fill (a
// save trims the rest), in list order.
std::vector<std::string> records() {
    std::vector<std::string> out;
    uint8_t scratch[LINE_WIDTH];
    LineSpot spot = spot_of(editor.first_line);
    do {
        const uint8_t* text = spot_text(spot, scratch);
        int n = LINE_WIDTH;
        while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == TAB_FILL)) --n;
        out.emplace_back(reinterpret_cast<const char*>(text), n);
    } while (spot_next(&spot));
    return out;
}

// One mode: the options given to every load.
std::string load_save_as(const std::vector<std::string>& options, const std::string& bytes) {
    const std::string path = folder().file("f.txt");
    write_file(path, bytes);

    std::string fault = load(options, path);
    if (!fault.empty()) return "first load: " + fault;
    if (editor.read_only) {
        if (save_file() == 0) return "a read-only text was saved";
        if (read_file(path) != bytes) return "a refused save changed the file";
        return "";
    }
    std::vector<std::string> lines = records();
    if (save_file() != 0) return "the first save failed";
    std::string first = read_file(path);

    fault = load(options, path);
    if (!fault.empty()) return "second load: " + fault;
    if (editor.read_only) return "the saved text loads read-only";
    if (records() != lines) return "the saved text loads as other lines";
    if (save_file() != 0) return "the second save failed";
    if (read_file(path) != first) return "the second save differs from the first";
    return "";
}

}  // namespace

// The same rules hold in the default mode and with each of the Linux text
// options: LF line ends, UTF-8, and both.
std::string fuzz_load_save(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> modes[] = {{}, {"--unix"}, {"--utf8"}, {"--unix", "--utf8"}};
    for (const auto& options : modes) {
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
