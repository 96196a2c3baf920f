// Fuzz target: the byte values lent to characters that code page 437 lacks.
// The input chooses a UTF-8 text from a pool of characters (ASCII, glyphs of
// the code page, characters it lacks, marks and format characters, and the
// refused: wide ones and controls) and then characters typed at its end. A
// model says what must happen: the file opens writable exactly when it holds
// nothing refused and at most 127 kinds of character beyond ASCII; then an
// untouched save gives its bytes back, and a save after the typing gives the
// text with each typed character that could have a byte, in the order typed.
#include <set>
#include <string>
#include <vector>

#include "editor_harness.h"
#include "fuzz_targets.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"

namespace {

struct PoolChar {
    char32_t code_point;
    bool refused;  // no cell shows it: wide, or a control
};

const PoolChar pool[] = {
    {U'a', false}, {U'Z', false}, {U' ', false}, {U'\t', false}, {U'\n', false}, {U'\u00E9', false},
    {U'\u2591', false}, {U'\u00DF', false}, {U'\u2500', false}, {U'\u03B1', false}, {U'\u2019', false},
    {U'\u201C', false}, {U'\u20AC', false}, {U'\u2022', false}, {U'\u00A0', false}, {U'\u263A', false},
    {U'\u0301', false}, {U'\u200D', false}, {U'\uFEFF', false}, {U'\U0001D400', false},
    {U'\u4E2D', true}, {U'\U0001F600', true}, {U'\u0085', true}, {U'\u2028', true},
};
constexpr int POOL = sizeof pool / sizeof pool[0];

// One character from one input byte: from the pool, or (top bit set) one of
// 128 Latin letters the code page lacks, so that the 127 byte values run out.
PoolChar pick(uint8_t b) {
    if (b & 0x80) return {static_cast<char32_t>(0x100 + (b & 0x7F)), false};
    return pool[b % POOL];
}

const TempDir& folder() {
    static TempDir dir;
    return dir;
}

}  // namespace

std::string fuzz_borrowed_bytes(const uint8_t* data, size_t size) {
    // The first byte splits the input: the file's characters, then the typed ones.
    if (size == 0) return "";
    size_t split = 1 + data[0] % size;
    std::string text;
    std::set<char32_t> kinds;
    bool refused = false;
    int column = 0;
    for (size_t i = 1; i < split && i < size; ++i) {
        PoolChar c = pick(data[i]);
        // Lines are kept short, and without the blanks at their ends that a save cuts.
        if (c.code_point == U'\n' || column >= 60) {
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
            text += '\n';
            column = 0;
            if (c.code_point == U'\n') continue;
        }
        text += utf8_char(c.code_point);
        column += c.code_point == U'\t' ? 8 : 1;
        refused |= c.refused;
        if (c.code_point >= 0x80) kinds.insert(c.code_point);
    }
    // No line end after the last line, so that the typing goes on its text.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n')) text.pop_back();
    bool writable = !refused && kinds.size() <= 127;

    const std::string path = folder().file("b.txt");
    write_file(path, text);
    run_editor({"--unix", "--utf8", path}, {});
    if (editor.exit_code != 0 || !editor.first_line) return "the file did not load";
    std::string fault = check_invariants();
    if (!fault.empty()) return fault;
    if (editor.read_only != (writable ? 0 : 1))
        return writable ? "a file that fits opened read-only" : "a file that cannot be kept opened writable";
    if (!writable) return "";
    if (save_file() != 0) return "the untouched save failed";
    if (read_file(path) != text) return "the untouched save changed the file";

    // Typed at the end of the last line, through the terminal's decoder.
    std::string typed, expected_typed;
    for (size_t i = split; i < size && i < split + 40; ++i) {
        PoolChar c = pick(data[i]);
        if (c.code_point < 0x80 && c.code_point != U' ' && c.code_point != U'a' && c.code_point != U'Z') continue;
        typed += utf8_char(c.code_point);
        bool takes = c.code_point < 0x80 ||
                     (!c.refused && (kinds.count(c.code_point) || kinds.size() < 127));
        if (!takes) continue;
        if (c.code_point >= 0x80) kinds.insert(c.code_point);
        expected_typed += utf8_char(c.code_point);
    }
    more_keys(key::CtrlPgDn + key::End + decoded_keys(typed) + key::F2);
    fault = check_invariants();
    if (!fault.empty()) return "after typing: " + fault;
    std::string expected = text + expected_typed;
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    // An empty file is saved as a new one: its last line ends with a line end.
    if (text.empty() && !expected.empty()) expected += '\n';
    if (editor.changed == 0 && read_file(path) != expected) return "the typed characters were not saved as typed";
    if (editor.changed != 0) return "the save after typing failed";
    return "";
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_borrowed_bytes(data, size));
}
#endif
