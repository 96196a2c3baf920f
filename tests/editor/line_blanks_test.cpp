// The blanks and tabs after a line's last character. In the Linux formats
// they are the line's own: a line not edited saves with every byte it had,
// an edited one keeps them unless the edit took them out. DOS text cuts
// them at every save. Random texts take random edits in every format, and
// the save is held against the same edits made on the file's bytes by a
// small model; then single cases for the commands the model leaves out.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "editor_state.h"
#include "editor_harness.h"

namespace {

constexpr int LIMIT = 159;  // the columns a line may hold

// Columns a line's bytes take, tabs to the next multiple of 8.
int width_of(const std::string& bytes) {
    int col = 0;
    for (char c : bytes) col = c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    return col;
}

std::string trimmed(std::string bytes) {
    while (!bytes.empty() && (bytes.back() == ' ' || bytes.back() == '\t')) bytes.pop_back();
    return bytes;
}

bool only_blanks(const std::string& bytes) { return bytes.find_first_not_of(' ') == std::string::npos; }

// The text as the model holds it: each line's bytes, a TAB for each tab.
struct Model {
    std::vector<std::string> lines;
    bool keeps;  // the format keeps the blanks and tabs at a line's end

    bool fits(const std::string& bytes) const { return width_of(keeps ? bytes : trimmed(bytes)) <= LIMIT; }

    // Where column `col` (0-based) falls: the byte whose columns hold it, or
    // the end of the line and the blanks that reach the column.
    size_t at(const std::string& bytes, int col, int* pad) const {
        int c = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
            int next = bytes[i] == '\t' ? (c / 8 + 1) * 8 : c + 1;
            if (col < next) {
                *pad = 0;
                return i;
            }
            c = next;
        }
        *pad = col - c;
        return bytes.size();
    }

    // The line up to column `col`, as much of it as stands left of it, with
    // blanks up to the column when the line ends before it.
    std::string before(const std::string& bytes, int col) const {
        int pad = 0;
        size_t i = at(bytes, col, &pad);
        return bytes.substr(0, i) + std::string(static_cast<size_t>(pad), ' ');
    }
    std::string from(const std::string& bytes, int col) const {
        int pad = 0;
        size_t i = at(bytes, col, &pad);
        return bytes.substr(i);
    }

    void put(size_t i, const std::string& bytes) {
        if (fits(bytes)) lines[i] = bytes;
    }

    void type(size_t i, int col, char ch, bool insert) {
        std::string& b = lines[i];
        std::string rest = from(b, col);
        if (!insert && !rest.empty()) rest.erase(0, 1);  // over a tab, the whole tab
        put(i, before(b, col) + ch + rest);
    }
    // Del; the line below joins where only blanks stand from the cursor on.
    void del(size_t i, int col) {
        std::string& b = lines[i];
        std::string rest = from(b, col);
        if (i + 1 < lines.size() && only_blanks(rest)) {
            join(i, col);
        } else if (!rest.empty()) {
            b = before(b, col) + rest.substr(1);
        }
    }
    // The next line goes in at the column, over the blanks there; an empty
    // one leaves them.
    void join(size_t i, int col) {
        const std::string& next = lines[i + 1];
        std::string joined = next.empty() ? lines[i] : before(lines[i], col) + next;
        if (!fits(joined)) return;
        lines[i] = joined;
        lines.erase(lines.begin() + static_cast<long>(i) + 1);
    }
    void backspace(size_t i, int col) {
        if (col > 0) {
            std::string& b = lines[i];
            if (!from(b, col - 1).empty()) b = before(b, col - 1) + from(b, col - 1).substr(1);
            return;
        }
        if (i == 0) return;
        // From the end of the text above: its own blanks go with the join, a
        // tab behind its text goes instead of the join.
        std::string& above = lines[i - 1];
        int end = width_of(trimmed(above));
        std::string rest = from(above, end);
        if (only_blanks(rest))
            join(i - 1, end);
        else
            above = before(above, end) + rest.substr(1);
    }
    void delete_to_end(size_t i, int col) {
        if (!from(lines[i], col).empty()) lines[i] = before(lines[i], col);
    }
    // Enter in insert mode: only blanks behind the cursor stay where they are.
    void enter(size_t i, int col) {
        std::string rest = from(lines[i], col);
        std::string below;
        if (!only_blanks(rest)) {
            below = rest;
            lines[i] = before(lines[i], col);
        }
        lines.insert(lines.begin() + static_cast<long>(i) + 1, below);
    }
    void delete_line(size_t i) {
        if (lines.size() == 1)
            lines[0].clear();
        else
            lines.erase(lines.begin() + static_cast<long>(i));
    }

    // `final_end`: the file ended with a line end, which a save in LF text
    // keeps also when the last line has lost its place to one with text.
    std::string saved(const std::string& line_end, bool final_end) const {
        std::string out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i) out += line_end;
            out += keeps ? lines[i] : trimmed(lines[i]);
        }
        std::string last = keeps ? lines.back() : trimmed(lines.back());
        if (final_end && !last.empty()) out += line_end;
        return out;
    }
};

std::string random_line(std::mt19937& random) {
    std::string line;
    int pieces = static_cast<int>(random() % 6);
    for (int k = 0; k < pieces; ++k) {
        switch (random() % 4) {
        case 0: line += '\t'; break;
        case 1: line += std::string(1 + random() % 3, ' '); break;
        default: line += std::string(1 + random() % 5, static_cast<char>('a' + random() % 26));
        }
    }
    // What ends it: nothing, blanks, tabs or both.
    for (int k = static_cast<int>(random() % 4); k > 0; --k) line += random() % 3 ? ' ' : '\t';
    return line;
}

enum Kind { Insert, Overwrite, InsertBlank, InsertTab, Del, Backspace, CtrlE, Enter, CtrlY, CtrlN, UndoRedo, KINDS };
const char* const KIND_NAMES[] = {"insert", "overwrite", "insert blank", "insert tab", "Del", "Backspace",
                                  "Ctrl-E", "Enter", "Ctrl-Y", "Ctrl-N", "Alt-U Alt-Y"};

std::string escaped(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    return out;
}

// One random text in one format, through random edits; "" or what differs.
std::string edited_text_saves_as_model(const std::vector<std::string>& options, unsigned seed) {
    std::mt19937 random(seed);
    TextFormat format = DOS_TEXT;
    for (const std::string& o : options) {
        if (o == "--unix") format.line_ends = LineEnds::CrLfOrLf;
        if (o == "--utf8") format.encoding = Encoding::Utf8;
    }
    const std::string line_end = lf_ends_lines(format) ? "\n" : "\r\n";
    Model model{{}, keeps_line_blanks(format)};
    for (int n = 2 + static_cast<int>(random() % 4); n > 0; --n) model.lines.push_back(random_line(random));
    std::string bytes;
    for (size_t i = 0; i < model.lines.size(); ++i) bytes += (i ? line_end : "") + model.lines[i];
    bool final_end = lf_ends_lines(format) && model.lines.back().empty();

    TempDir dir;
    const std::string path = dir.file("t.txt");
    write_file(path, bytes);
    std::vector<std::string> args = options;
    args.push_back(path);
    run_editor(args, {});
    std::ostringstream log;
    log << "seed " << seed << ", file \"" << escaped(bytes) << "\":";
    for (int step = 0; step < 12; ++step) {
        size_t i = random() % model.lines.size();
        int col = static_cast<int>(random() % static_cast<unsigned>(width_of(model.lines[i]) + 5));
        auto kind = static_cast<Kind>(random() % KINDS);
        char letter = static_cast<char>('A' + random() % 26);
        log << " " << KIND_NAMES[kind] << " at " << i + 1 << ":" << col + 1 << ";";
        place(static_cast<long>(i) + 1, 2, col + 1);
        editor.insert_mode = kind != Overwrite;
        switch (kind) {
        case Insert: model.type(i, col, letter, true); more_keys(text_keys(std::string(1, letter))); break;
        case Overwrite: model.type(i, col, letter, false); more_keys(text_keys(std::string(1, letter))); break;
        case InsertBlank: model.type(i, col, ' ', true); more_keys(text_keys(" ")); break;
        case InsertTab: model.type(i, col, '\t', true); more_keys(key::Tab); break;
        case Del: model.del(i, col); more_keys(key::Del); break;
        case Backspace: model.backspace(i, col); more_keys(key::Backspace); break;
        case CtrlE: model.delete_to_end(i, col); more_keys(key::ctrl('E')); break;
        case Enter: model.enter(i, col); more_keys(key::Enter); break;
        case CtrlY: model.delete_line(i); more_keys(key::ctrl('Y')); break;
        case CtrlN: model.lines.insert(model.lines.begin() + static_cast<long>(i), ""); more_keys(key::ctrl('N')); break;
        case UndoRedo: more_keys(key::AltU + key::AltY); break;
        case KINDS: break;
        }
        std::string fault = check_invariants();
        if (!fault.empty()) return log.str() + " " + fault;
    }
    more_keys(key::F2);
    std::string saved = read_file(path), expected = model.saved(line_end, final_end);
    if (saved == expected) return "";
    return log.str() + "\n  saved    \"" + escaped(saved) + "\"\n  expected \"" + escaped(expected) + "\"";
}

TEST(LineBlanks, RandomEditsSaveAsTheSameEditsOnTheBytes) {
    for (const auto& options : every_format_options())
        for (unsigned seed = 1; seed <= 300; ++seed) {
            std::string fault = edited_text_saves_as_model(options, seed);
            ASSERT_EQ(fault, "") << (options.empty() ? "default" : options[0] + " " + options.back());
        }
}

struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string bytes;      // t.txt
    Keys keys;              // F2 follows
    std::string saved;      // t.txt after them
    std::string other = "";  // o.txt: a block written (expected) or a file read in (given)
};

Keys file_prompt(const TempDir& dir, const Keys& command) { return command + text_keys(dir.file("o.txt")) + key::Enter; }
Keys pasted(const std::string& text) { return decoded_keys("\x1b[200~" + text + "\x1b[201~"); }

// The commands that carry whole lines or put text in: the lines keep the
// blanks and tabs that end them, where the format keeps them.
TEST(LineBlanks, LinesKeepTheirEndsThroughBlocksFilesPasteAndReplace) {
    const std::vector<std::string> unix_lines = {"--unix"}, utf8 = {"--utf8"}, dos = {};
    TempDir dir;
    const std::string text = "one  \ntwo\t\nthree \n";
    const Keys mark_two = key::F5 + key::Down + key::F6;  // lines 1 and 2
    const Case cases[] = {
        {"untouched", unix_lines, "a  \nb\t\n \n", {}, "a  \nb\t\n \n"},
        {"untouched UTF-8", utf8, "a  \r\n\xC3\xA9\t \r\n", {}, "a  \r\n\xC3\xA9\t \r\n"},
        {"untouched DOS text", dos, "a  \r\nb\t\r\n \r\n", {}, "a\r\nb\r\n\r\n"},
        {"block copy", unix_lines, text, mark_two + key::Down + key::Down + key::F9,
         "one  \ntwo\t\nthree \none  \ntwo\t\n"},
        {"block move", unix_lines, text, key::F5 + key::F6 + key::Down + key::Down + key::Down + key::F10,
         "two\t\nthree \none  \n"},
        {"block write", unix_lines, text, mark_two + file_prompt(dir, key::AltW), text, "one  \ntwo\t"},
        {"block write, DOS text", dos, "one  \r\ntwo\t\r\n", mark_two + file_prompt(dir, key::AltW),
         "one\r\ntwo\r\n", "one\r\ntwo"},
        {"read in", unix_lines, text, key::Down + key::Down + file_prompt(dir, key::AltR),
         "one  \ntwo\t\nin  \n\tx\t\nthree \n", "in  \n\tx\t"},
        {"paste behind the text: the blanks stay on the first line", unix_lines, text,
         key::Down + key::Down + key::End + pasted("p  \rq\t"), "one  \ntwo\t\nthreep   \nq\t\n"},
        {"paste before text: it goes to the last line", unix_lines, text, key::Down + pasted("p \r "),
         "one  \np \n two\t\nthree \n"},
        {"replace", unix_lines, text,
         key::ctrl('Q') + text_keys("Aone") + key::Enter + text_keys("1") + key::Enter + text_keys("Y") + key::Esc,
         "1  \ntwo\t\nthree \n"},
        {"Enter behind the text leaves the blanks", unix_lines, text, key::Ins + key::End + key::Enter,
         "one  \n\ntwo\t\nthree \n"},
        {"Ctrl-E takes them", unix_lines, text, key::End + key::ctrl('E'), "one\ntwo\t\nthree \n"},
        {"Ctrl-U brings them back", unix_lines, text, key::Down + key::End + text_keys("x") + key::ctrl('E') + key::ctrl('U'),
         text},
    };
    for (const Case& c : cases) {
        write_file(dir.file("t.txt"), c.bytes);
        bool reads_in = c.name == std::string("read in");
        std::remove(dir.file("o.txt").c_str());
        if (reads_in) write_file(dir.file("o.txt"), c.other);
        std::vector<std::string> args = c.options;
        args.push_back(dir.file("t.txt"));
        run_editor(args, c.keys + key::F2);
        EXPECT_EQ(escaped(read_file(dir.file("t.txt"))), escaped(c.saved)) << c.name;
        if (!c.other.empty() && !reads_in) {
            EXPECT_EQ(escaped(read_file(dir.file("o.txt"))), escaped(c.other)) << c.name;
        }
        EXPECT_EQ(check_invariants(), "") << c.name;
    }
}

// A line holds 159 columns: where the blanks at its end are its own, an edit
// that would push them past that is refused with a word; DOS text cuts them
// and takes it.
TEST(LineBlanks, OwnBlanksCountTowardTheColumnLimit) {
    const std::string line = "a" + std::string(157, ' ');  // 158 columns
    for (bool keeps : {true, false}) {
        TempDir dir;
        write_file(dir.file("t.txt"), line + (keeps ? "\n" : "\r\n") + "b");
        std::vector<std::string> args;
        if (keeps) args.push_back("--unix");
        args.push_back(dir.file("t.txt"));
        run_editor(args, key::Ins + text_keys("x"));
        EXPECT_EQ(screen_row(1).find("Not done"), std::string::npos) << keeps;
        more_keys(text_keys("y"));
        EXPECT_EQ(screen_row(1).find("Not done: a line holds at most 159 columns") != std::string::npos, keeps);
        more_keys(key::F2);
        EXPECT_EQ(read_file(dir.file("t.txt")), keeps ? "x" + line + "\nb" : "xya\r\nb") << keeps;
    }
}

}  // namespace
