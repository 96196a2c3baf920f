// Fuzz target: any text as AUTOEXEC.BAT for the line-by-line rewrite. The new
// text must keep every other line of the old one in order, hold no empty line,
// put the target on every PATH line (adding one when there was none) and end
// by starting the menu: the old last line when it already did, QM.BAT in the
// place of another folder's start command. A refusal is right only when a
// PATH line without the target is already near DOS's 127 characters.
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

// Where the PATH value of a line begins, or npos when the line sets no PATH.
size_t path_value(const std::string& line) {
    std::string up = upper(line);
    size_t at = up.find_first_not_of(" \t");
    if (at == std::string::npos) return std::string::npos;
    if (up[at] == '@') at = up.find_first_not_of(" \t", at + 1);
    if (at == std::string::npos) return std::string::npos;
    if (up.compare(at, 4, "SET ") == 0 || up.compare(at, 4, "SET\t") == 0) {
        at = up.find_first_not_of(" \t", at + 4);
        if (at == std::string::npos || up.compare(at, 5, "PATH=") != 0) return std::string::npos;
        return at + 5;
    }
    if (up.compare(at, 4, "PATH") != 0) return std::string::npos;
    at += 4;
    if (at < up.size() && up[at] != ' ' && up[at] != '\t' && up[at] != '=' && up[at] != ';') return std::string::npos;
    while (at < up.size() && (up[at] == ' ' || up[at] == '\t' || up[at] == '=')) ++at;
    return at;
}

bool is_path_line(const std::string& line) { return path_value(line) != std::string::npos; }

// Whether the target is on a PATH line: one of its entries ends with it.
bool path_holds(const std::string& line, const std::string& target) {
    std::string value = upper(line.substr(path_value(line))) + ";";
    for (size_t end = value.find(';'); end != std::string::npos; end = value.find(';', end + 1))
        if (end >= target.size() && value.compare(end - target.size(), target.size(), target) == 0) return true;
    return false;
}

// The forms QM, QM.BAT and "QM " that have always started the menu.
bool plain_start(const std::string& line) {
    std::string up = upper(line);
    return up.rfind("QM.BAT", 0) == 0 || up.rfind("QM ", 0) == 0 || up == "QM";
}

// The blank-separated words of a line.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ") {
        if (c != ' ' && c != '\t') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

// What a last line starts, booted from drive C: 0 nothing, 1 the target's
// menu, 2 another folder's.
int starts_menu(const std::string& line, const std::string& target) {
    if (plain_start(line)) return 1;
    if (is_path_line(line)) return 0;
    std::vector<std::string> words = words_of(upper(line));
    size_t w = 0;
    if (w < words.size() && words[w][0] == '@') {
        words[w].erase(0, 1);
        if (words[w].empty()) ++w;
    }
    if (w < words.size() && words[w] == "CALL") ++w;
    if (w >= words.size()) return 0;
    std::string command = words[w].substr(0, words[w].find_first_of("/=;,<>|"));
    size_t cut = command.find_last_of("\\:");
    std::string name = command.substr(cut == std::string::npos ? 0 : cut + 1);
    if (name != "QM" && name != "QM.BAT") return 0;
    if (cut == std::string::npos) return 1;
    std::string folder = command.substr(0, cut + 1);
    std::string drive = "C:";
    if (folder.size() >= 2 && folder[1] == ':') {
        drive = folder.substr(0, 2);
        folder.erase(0, 2);
    }
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    if (!folder.empty() && folder[0] == '\\') folder.erase(0, 1);
    return drive + "\\" + folder == target ? 1 : 2;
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
    if (new_text == "TOO LONG") {
        for (const std::string& l : old_lines)
            if (is_path_line(l) && !path_holds(l, target) && l.size() + target.size() + 2 > 127) return "";
        return "refused without a PATH line near 127 characters";
    }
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
    int start = starts_menu(old_last, target);
    bool appended = start != 1;
    if (start == 2) old_kept.pop_back();
    // The PATH line is added before a start command that needs it, but after
    // the forms QM, QM.BAT and "QM " as it always was.
    if (!old_has_path) {
        size_t behind = start == 1 && plain_start(old_last) ? 1 : 2;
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
    if (result == REWRITE_TOO_LONG) return check(old_text, "TOO LONG", target);
    if (result != 0) return "the rewrite reported a failure";
    return check(old_text, tree().read("c/~~~QM~~~.TMP"), target);
}

#ifndef FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz_report(fuzz_autoexec(data, size));
}
#endif
