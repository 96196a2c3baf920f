// Lines are handled whole, however long, so a long line is never mistaken
// for several lines; a failed read or a short write is reported, so that the
// caller never puts a cut text in place of the user's file.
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

// Whether the last line already starts the menu: QM.BAT, "QM " or QM alone.
bool starts_menu(const std::string& last)
{
    std::string up = upper(last);
    return starts_with(up, "QM.BAT") || starts_with(up, "QM ") || starts_with(up, "QM\n") || up == "QM";
}

// Writes the whole text, NUL bytes of an odd line included.
bool put(int handle, const std::string& text)
{
    return dos_write(handle, text.data(), static_cast<int>(text.size())) == static_cast<int>(text.size());
}

}  // namespace

void add_target_to_path(std::string& line)
{
    size_t start = 4;
    while (start < line.size() && (line[start] == ' ' || line[start] == '=')) ++start;
    std::string value = upper(line.substr(start < line.size() ? start : line.size()));
    std::string target = installer.target_path;
    if (target.empty()) return;
    for (size_t at = value.find(target); at != std::string::npos; at = value.find(target, at + target.size())) {
        size_t behind = at + target.size();
        if (behind == value.size() || value[behind] == ';' || value[behind] == '\n') return;
    }
    line = "PATH " + target + ";" + value;
    if (line.back() != '\n') line += '\n';
}

int rewrite_autoexec(int in_handle, int out_handle)
{
    bool path_seen = false;
    bool ends_with_break = true;
    bool failed = false;
    std::string last;
    std::string line;
    int got;
    for (int count = 1; (got = read_whole_line(in_handle, &line)) > 0; ++count) {
        if (count % LINES_PER_PASS == 0) host_work_pass();
        if (host_input_ended()) return -1;
        if (starts_with(line, "PATH") || starts_with(line, "path")) {
            add_target_to_path(line);
            path_seen = true;
        }
        if (line == "\n") continue;
        if (!put(out_handle, line)) failed = true;
        last = line;
        ends_with_break = line.back() == '\n';
    }
    if (got < 0) failed = true;
    if (!path_seen) {
        if (!ends_with_break && dos_write_text(out_handle, "\n") != 0) failed = true;
        std::string path_line = std::string("PATH ") + installer.target_path + "\n";
        if (!put(out_handle, path_line)) failed = true;
        ends_with_break = true;
    }
    if (!starts_menu(last)) {
        if (!ends_with_break && dos_write_text(out_handle, "\n") != 0) failed = true;
        if (dos_write_text(out_handle, "QM.BAT") != 0) failed = true;
    }
    return failed ? -1 : 0;
}
