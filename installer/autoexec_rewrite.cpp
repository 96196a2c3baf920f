// Lines are handled whole, however long, so a long line is never mistaken
// for several lines; a failed read or a short write is reported, so that the
// caller never puts a cut text in place of the user's file. The last
// non-empty line is held back until the end, since what follows it depends
// on whether it starts the menu, and from which folder.
#include "autoexec_rewrite.h"

#include "dos/dos_files.h"
#include "installer_state.h"
#include "ui/host.h"
#include "ui/text_case.h"

#include <cstring>

namespace {

// Lines rewritten between two looks at the window during a long file.
constexpr int LINES_PER_PASS = 64;

// One whole line with its line break, if it has one. 1 for a line, 0 at the
// end of the file, -1 after a failed read.
int read_whole_line(int handle, std::string* line)
{
    char piece[256];
    line->clear();
    for (;;) {
        int got = dos_read_line(handle, piece, sizeof piece);
        if (got < 0) return -1;
        if (got == 0) return line->empty() ? 0 : 1;
        line->append(piece, static_cast<size_t>(got));
        if (line->back() == '\n') return 1;
    }
}

bool starts_with(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

size_t skip_blanks(const std::string& text, size_t at)
{
    while (at < text.size() && is_blank(text[at])) ++at;
    return at;
}

// Whether the upper-cased text holds the word at `at`.
bool word_at(const std::string& up, size_t at, const char* word) { return up.compare(at, std::strlen(word), word) == 0; }

// Where the command of a line begins: past leading blanks and an @, which
// only keeps DOS from echoing the line.
size_t command_start(const std::string& line)
{
    size_t at = skip_blanks(line, 0);
    if (at < line.size() && line[at] == '@') at = skip_blanks(line, at + 1);
    return at;
}

// A PATH line taken apart: where its value begins (past PATH and the blanks
// and equals signs after it, or past SET PATH=), and whether PATH stands
// first on the line in capitals or in lower case, the form whose rewrite
// upper-cases the value. `is` false for any other line.
struct PathLine {
    bool is;
    bool plain;
    bool separated;  // something stands between PATH and the value
    size_t value;
};

PathLine take_path_line(const std::string& line)
{
    PathLine p{};
    std::string up = upper(line);
    size_t at = command_start(line);
    bool set = false;
    if (word_at(up, at, "SET") && at + 3 < up.size() && is_blank(up[at + 3])) {
        set = true;
        at = skip_blanks(up, at + 3);
    }
    if (!word_at(up, at, "PATH")) return p;
    size_t behind = at + 4;
    char next = behind < up.size() ? up[behind] : '\n';
    // SET PATH = would set a variable "PATH " instead.
    if (set ? next != '=' : !(is_blank(next) || next == '=' || next == ';' || next == '\n')) return p;
    p.is = true;
    p.plain = at == 0 && (starts_with(line, "PATH") || starts_with(line, "path"));
    p.value = behind;
    if (set) {
        p.value = behind + 1;
    } else {
        while (p.value < line.size() && (is_blank(line[p.value]) || line[p.value] == '=')) ++p.value;
    }
    p.separated = p.value > behind;
    return p;
}

// What the last line does at boot: nothing of the menu, start the menu in
// one of the forms that count since the first release (QM, QM.BAT, "QM "),
// start the target's QM.BAT otherwise (CALL, a path), or start the QM.BAT
// of another folder, whose menu is not the one being installed.
enum class Start { none, plain, target, other_folder };

// A folder named in a start command, as a whole path without a trailing
// backslash (but for a root), so that it compares with target_path. At boot
// every drive's current directory is its root.
std::string whole_folder(const std::string& folder, char drive)
{
    std::string rest = folder;
    if (folder.size() >= 2 && folder[1] == ':') {
        drive = folder[0];
        rest = folder.substr(2);
    }
    if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
    while (rest.size() > 1 && rest.back() == '\\') rest.pop_back();
    return std::string(1, drive) + ":" + rest;
}

Start start_kind(const std::string& line, char drive)
{
    std::string up = upper(line);
    if (starts_with(up, "QM.BAT") || starts_with(up, "QM ") || starts_with(up, "QM\n") || up == "QM") return Start::plain;
    size_t at = command_start(up);
    if (word_at(up, at, "CALL") && at + 4 < up.size() && is_blank(up[at + 4])) at = skip_blanks(up, at + 4);
    // The command's name ends where DOS ends it: at a blank, a switch, a
    // separator or a redirection.
    size_t end = up.find_first_of(" \t/=;,<>|\n", at);
    std::string command = up.substr(at, end == std::string::npos ? std::string::npos : end - at);
    size_t cut = command.find_last_of("\\:");
    std::string name = cut == std::string::npos ? command : command.substr(cut + 1);
    if (name != "QM" && name != "QM.BAT") return Start::none;
    if (cut == std::string::npos) return Start::target;  // found along the PATH, where the target comes first
    std::string folder = command.substr(0, cut + (command[cut] == ':' ? 1 : 0));
    return whole_folder(folder, drive) == installer.target_path ? Start::target : Start::other_folder;
}

// The new text as it is written: whether it ends with a line break, and
// whether a write fell short.
struct Output {
    int handle;
    bool ends_with_break;
    bool failed;
};

// Writes the whole text, NUL bytes of an odd line included, on a line of its
// own: a text before it that did not end its line gets a line break first.
void put_line(Output& out, const std::string& text)
{
    if (!out.ends_with_break && dos_write_text(out.handle, "\n") != 0) out.failed = true;
    if (dos_write(out.handle, text.data(), static_cast<int>(text.size())) != static_cast<int>(text.size())) {
        out.failed = true;
    }
    out.ends_with_break = !text.empty() && text.back() == '\n';
}

}  // namespace

bool is_path_line(const std::string& line) { return take_path_line(line).is; }

bool add_target_to_path(std::string& line)
{
    PathLine p = take_path_line(line);
    std::string target = installer.target_path;
    if (!p.is || target.empty()) return false;
    std::string value = upper(line.substr(p.value < line.size() ? p.value : line.size()));
    for (size_t at = value.find(target); at != std::string::npos; at = value.find(target, at + target.size())) {
        size_t behind = at + target.size();
        if (behind == value.size() || value[behind] == ';' || value[behind] == '\n') return false;
    }
    if (p.plain) {
        line = "PATH " + target + ";" + value;
    } else {
        // PATH;C:\DOS and a bare PATH need a blank before the new entry.
        std::string head = line.substr(0, p.value) + (p.separated ? "" : " ");
        line = head + target + ";" + line.substr(p.value);
    }
    if (line.back() != '\n') line += '\n';
    return true;
}

int rewrite_autoexec(int in_handle, int out_handle, char drive)
{
    Output out{out_handle, true, false};
    bool path_seen = false;
    std::string held;  // the last non-empty line so far, not yet written
    std::string line;
    int got;
    for (int count = 1; (got = read_whole_line(in_handle, &line)) > 0; ++count) {
        if (count % LINES_PER_PASS == 0) host_work_pass();
        if (host_input_ended()) return REWRITE_FAILED;
        if (is_path_line(line)) {
            path_seen = true;
            // A rewritten line ends with its line break.
            if (add_target_to_path(line) && line.size() - 1 > DOS_LINE_MAX) return REWRITE_TOO_LONG;
        }
        if (line == "\n") continue;
        if (!held.empty()) put_line(out, held);
        held = line;
    }
    if (got < 0) return REWRITE_FAILED;
    const std::string path_line = std::string("PATH ") + installer.target_path + "\n";
    Start start = held.empty() || is_path_line(held) ? Start::none : start_kind(held, drive);
    // The target's own start command runs only after the PATH it needs;
    // the one of another folder gives way to the target's.
    if (start == Start::target || start == Start::other_folder) {
        if (!path_seen) put_line(out, path_line);
        put_line(out, start == Start::target ? held : std::string("QM.BAT"));
    } else {
        if (!held.empty()) put_line(out, held);
        if (!path_seen) put_line(out, path_line);
        if (start == Start::none) put_line(out, "QM.BAT");
    }
    return out.failed ? REWRITE_FAILED : REWRITE_OK;
}
