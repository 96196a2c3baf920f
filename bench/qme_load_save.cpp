// Loads and saves a generated file of 1,000,000 lines through the editor's
// own load and save, and reports the time of each and the memory per line:
// in the default mode on DOS text, and with --unix --utf8 on the same text
// as a Linux file (LF line ends, UTF-8). Each is run several times; the
// figures are the medians. Two texts: plain ASCII with a tab, and one with
// accented letters and a box-drawing character in every line; with FILE, a
// third: the lines of that UTF-8 prose, repeated (in code page 437 with CR LF
// for the default mode).
// Run by hand: build/qme_load_save [lines] [runs] [FILE]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/character_set.h"
#include "console/cp437.h"
#include "console/utf8.h"
#include "editor_main.h"
#include "editor_state.h"
#include "line_store.h"
#include "load_save.h"
#include "test_hooks.h"

namespace {

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

enum class Text { Ascii, Accents, Prose };

struct Mode {
    const char* name;
    bool linux_text;  // --unix --utf8, LF line ends and UTF-8
    Text text;
};

// A line of UTF-8 prose in code page 437, or false when a character has no
// byte there (the editor would open such a file read-only) or it is too long.
bool to_cp437(const std::string& utf8, std::string* out) {
    out->clear();
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    for (size_t i = 0; i < utf8.size();) {
        Utf8Char c = utf8_decode(bytes + i, utf8.size() - i);
        if (c.status != Utf8Status::Valid || c.code_point >= BMP_END) return false;
        int byte = unicode_to_cp437(c.code_point);
        if (c.code_point >= 0x80 && (byte < 0x80 || byte == 0xFF)) return false;
        *out += static_cast<char>(byte);
        i += static_cast<size_t>(c.length);
    }
    return out->size() < 120 && out->find('\r') == std::string::npos;
}

// The lines of a UTF-8 prose file that the editor can keep, in both encodings.
bool read_prose(const char* name, std::vector<std::string>* utf8, std::vector<std::string>* cp437) {
    FILE* in = std::fopen(name, "rb");
    if (!in) return false;
    char buffer[4096];
    std::string line, converted;
    while (std::fgets(buffer, sizeof buffer, in)) {
        line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (!to_cp437(line, &converted)) continue;
        utf8->push_back(line);
        cp437->push_back(converted);
    }
    std::fclose(in);
    return !utf8->empty();
}

std::vector<std::string> prose_utf8, prose_cp437;

// Writes the benchmark text for the mode; false when no file could be made.
bool make_file(char* path, long lines, const Mode& mode) {
    int fd = mkstemp(path);
    if (fd < 0) return false;
    FILE* out = fdopen(fd, "wb");
    const char* end = mode.linux_text ? "\n" : "\r\n";
    if (mode.text == Text::Prose) {
        const std::vector<std::string>& from = mode.linux_text ? prose_utf8 : prose_cp437;
        for (long i = 0; i < lines; ++i) std::fprintf(out, "%s%s", from[i % from.size()].c_str(), end);
        std::fclose(out);
        return true;
    }
    // The same characters in either encoding: e acute, u umlaut and a horizontal line.
    const char* e = mode.linux_text ? "\xC3\xA9" : "\x82";
    const char* u = mode.linux_text ? "\xC3\xBC" : "\x81";
    const char* line = mode.linux_text ? "\xE2\x94\x80" : "\xC4";
    for (long i = 0; i < lines; ++i) {
        if (mode.text == Text::Accents)
            std::fprintf(out, "Line %07ld\tof the caf%s text, with a t%s and some w%srds %s%s.%s", i, e, u, e,
                         line, line, end);
        else
            std::fprintf(out, "Line %07ld\tof the benchmark text, with a tab and some words.%s", i, end);
    }
    std::fclose(out);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    if (runs < 1) runs = 1;
    bool prose = argc > 3 && read_prose(argv[3], &prose_utf8, &prose_cp437);
    if (argc > 3 && !prose) {
        std::fprintf(stderr, "%s: no line of UTF-8 prose that code page 437 can hold\n", argv[3]);
        return 1;
    }
    const Mode modes[] = {
        {"default, ASCII", false, Text::Ascii},
        {"--unix --utf8, ASCII", true, Text::Ascii},
        {"default, accents", false, Text::Accents},
        {"--unix --utf8, accents", true, Text::Accents},
        {"default, prose", false, Text::Prose},
        {"--unix --utf8, prose", true, Text::Prose},
    };
    std::printf("%ld lines, median of %d runs\n", lines, runs);
    std::printf("%-24s %10s %14s %16s\n", "mode, text", "load", "save (fsync)", "memory per line");
    for (const Mode& mode : modes) {
        if (mode.text == Text::Prose && !prose) continue;
        char path[] = "/tmp/qme-bench-XXXXXX";
        if (!make_file(path, lines, mode)) return 1;
        std::vector<double> loads, saves;
        double per_line = 0;
        bool failed = false;
        for (int run = 0; run < runs; ++run) {
            long before = peak_kib();
            console_reset_queue();
            reset_editor();
            if (mode.linux_text) editor.format = {LineEnds::CrLfOrLf, Encoding::Utf8};
            std::snprintf(editor.file_name, sizeof editor.file_name, "%s", path);
            auto start = std::chrono::steady_clock::now();
            load_file();
            loads.push_back(seconds_since(start));
            if (run == 0 && &mode == modes)
                per_line = (peak_kib() - before) * 1024.0 / static_cast<double>(live_line_count());
            failed |= editor.read_only != 0;

            set_changed(true);
            start = std::chrono::steady_clock::now();
            failed |= save_file() != 0;
            saves.push_back(seconds_since(start));
        }
        std::printf("%-24s %8.3f s %12.3f s", mode.name, median(loads), median(saves));
        if (&mode == modes) std::printf(" %10.1f bytes", per_line);
        std::printf("%s\n", failed ? "  FAILED" : "");
        unlink(path);
    }
    // The peak only grows, so only the first load shows what a line costs.
    std::printf("(line record %zu bytes; memory per line from the first load)\n", sizeof(TextLine));
    return 0;
}
