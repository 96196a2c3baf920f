// Fuzz target: any text as AUTOEXEC.BAT for the line-by-line rewrite. The new
// text must keep every other line of the old one in order, hold no empty line,
// put the target on every PATH line (adding one when there was none) and end
// by starting the menu, unless the old text's last line already did.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "autoexec_rewrite.h"
#include "dos/dos_drives.h"
#include "dos/dos_files.h"
#include "dos/dos_startup.h"
#include "dos_test_util.h"
#include "fuzz_targets.h"
#include "installer_state.h"

namespace {

const char* const TARGETS[4] = {"C:\\QM", "C:\\", "D:\\MENU\\QUILLMAR", "C:\\Q"};

const TempTree& tree() {
    static TempTree made;
    static bool once = (made.dir("c"), true);
    (void)once;
    return made;
}

// The lines a program reading the file in text mode sees, each without its
// line break: CR LF or LF ends a line, Ctrl-Z ends the file.
std::vector<std::string> text_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (size_t i = 0; i < bytes.size() && bytes[i] != 26; ++i) {
        bool crlf = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (bytes[i] == '\n' || crlf) {
            lines.push_back(line);
            line.clear();
            open = false;
            if (crlf) ++i;
            continue;
        }
        line += bytes[i];
        open = true;
    }
    if (open) lines.push_back(line);
    return lines;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

bool is_path_line(const std::string& line) { return line.rfind("PATH", 0) == 0 || line.rfind("path", 0) == 0; }

// Whether the target is on a PATH line: one of its entries ends with it.
bool path_holds(const std::string& line, const std::string& target) {
    size_t start = 4;
    while (start < line.size() && (line[start] == ' ' || line[start] == '=')) ++start;
    std::string value = upper(line.substr(std::min(start, line.size()))) + ";";
    for (size_t end = value.find(';'); end != std::string::npos; end = value.find(';', end + 1))
        if (end >= target.size() && value.compare(end - target.size(), target.size(), target) == 0) return true;
    return false;
}

bool starts_menu(const std::string& line) {
    std::string up = upper(line);
    return up.rfind("QM.BAT", 0) == 0 || up.rfind("QM ", 0) == 0 || up == "QM";
}

std::string check(const std::string& old_text, const std::string& new_text, const std::string& target) {
    std::vector<std::string> old_lines = text_lines(old_text), new_lines = text_lines(new_text);
    std::vector<std::string> old_kept, new_kept;
    bool old_has_path = false;
    std::string old_last;
    for (const std::string& l : old_lines) {
        if (l.empty()) continue;
        old_last = l;
        if (is_path_line(l)) old_has_path = true;
        else old_kept.push_back(l);
    }
    int path_lines = 0;
    for (const std::string& l : new_lines) {
        if (l.empty()) return "an empty line in the new text";
        if (is_path_line(l)) {
            ++path_lines;
            if (!path_holds(l, target)) return "a PATH line without the target: " + l;
        } else {
            new_kept.push_back(l);
        }
    }
    if (path_lines == 0) return "no PATH line";
    // A PATH line never starts the menu, so only a last line that did is kept last.
    bool appended = !starts_menu(old_last);
    if (!old_has_path) {
        size_t behind = appended ? 2 : 1;
        if (new_lines.size() < behind || new_lines[new_lines.size() - behind] != "PATH " + target)
            return "no PATH line added at the end";
    }
    if (appended) {
        if (new_kept.empty() || new_kept.back() != "QM.BAT") return "no QM.BAT line at the end";
        if (new_text.size() < 6 || new_text.compare(new_text.size() - 6, 6, "QM.BAT") != 0)
            return "the text does not end with QM.BAT";
        new_kept.pop_back();
    }
    if (new_kept != old_kept) return "the other lines were not kept as they were";
    return "";
}

}  // namespace

std::string fuzz_autoexec(const uint8_t* data, size_t size) {
    if (size == 0) return "";
    const std::string target = TARGETS[data[0] % 4];
    const std::string old_text(reinterpret_cast<const char*>(data + 1), size - 1);
    dos_reset();
    if (dos_map_drive(2, tree().path("c").c_str()) != 0) return "drive C could not be mapped";
    installer = InstallerState{};
    std::snprintf(installer.target_path, sizeof installer.target_path, "%s", target.c_str());
    tree().write("c/AUTOEXEC.BAT", old_text);

    int in = dos_open("C:\\AUTOEXEC.BAT", DOS_READ | DOS_TEXT);
    int out = dos_open("C:\\~~~QM~~~.TMP", DOS_CREATE | DOS_TEXT);
    if (in < 0 || out < 0) return "the files did not open";
    int result = rewrite_autoexec(in, out, 'C');
    dos_close(in);
    dos_close(out);
    dos_reset();
    if (result != 0) return "the rewrite reported a failure";
    return check(old_text, tree().read("c/~~~QM~~~.TMP"), target);
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_autoexec(data, size));
}
#endif
