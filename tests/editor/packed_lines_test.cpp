// Lines kept packed after a load answer every command as records do: the
// same keys over the same file give the same screen, state and saved bytes
// whether the lines were left packed or all made records right after the
// load. Each case touches some lines with one kind of command and leaves
// others packed. Also the line limit, which counts packed lines, and texts
// longer than a block of packed lines.
#include <gtest/gtest.h>

#include <cstring>

#include "editor_state.h"
#include "editor_harness.h"
#include "fuzz_targets.h"
#include "load_save.h"
#include "test_hooks.h"

namespace {

// Lines that stay packed (tabs, trailing blanks and tabs, an empty line, a
// CR at the very end) beside lines that a load makes records at once (a 0
// byte, tab-fill bytes, a lone CR); many lines, so that runs reach past the
// window.
std::string mixed_text(const std::string& end) {
    std::string text;
    for (int i = 1; i <= 60; ++i) {
        std::string line = "line " + std::to_string(i);
        switch (i % 6) {
        case 1: line += "\tafter a tab\t\tand two"; break;
        case 2: line += "   "; break;
        case 3: line = "\t" + line + "\t  \t"; break;
        case 4: line = ""; break;
        case 5: line += " pattern here"; break;
        }
        if (i == 20) line += std::string("\0zero", 5);
        if (i == 21) line += "\xFF" "fill";
        if (i == 22) line += "\rlone";
        text += line + end;
    }
    return text + "last line\r";
}

struct Outcome {
    std::vector<std::string> screen;  // rows with their colours
    std::vector<std::string> lines;
    std::string state;
    std::string saved;
};

Outcome run_case(const std::vector<std::string>& options, const std::string& text, const Keys& keys,
                 bool records_only, long* packed_left) {
    // One file name for every run, as the status line shows it.
    static TempDir dir;
    std::string path = dir.file("p.txt");
    write_file(path, text);
    std::vector<std::string> args = options;
    args.push_back(path);
    run_editor(args, {});
    if (records_only) expand_all_lines();
    more_keys(keys);
    Outcome out;
    for (int row = 1; row <= 25; ++row) {
        std::string cells = screen_row(row);
        for (int col = 1; col <= SCREEN_COLS; ++col) cells += static_cast<char>(attr_at(col, row));
        out.screen.push_back(cells);
    }
    out.lines = all_lines();
    out.state = std::to_string(editor.cursor_col) + "," + std::to_string(editor.cursor_row) + "," +
                std::to_string(editor.top_line_index) + "," + std::to_string(editor.scroll_col) + "," +
                std::to_string(editor.changed) + "," + std::to_string(editor.read_only) + "," +
                std::to_string(editor.block_marked) + "," + std::to_string(number_of(editor.block_begin)) + "," +
                std::to_string(number_of(editor.block_end)) + "," + block_flags() + "," +
                std::string(reinterpret_cast<const char*>(editor.undo_text), LINE_WIDTH);
    std::string fault = check_invariants() + check_window();
    if (!fault.empty()) out.state += " fault: " + fault;
    *packed_left = packed_line_count();
    if (!editor.read_only && save_file() == 0) out.saved = read_file(path);
    return out;
}

// "" when the two screens agree, else the first row that differs in each.
std::string screen_difference(const Outcome& a, const Outcome& b) {
    for (size_t row = 0; row < a.screen.size(); ++row)
        if (a.screen[row] != b.screen[row])
            return "row " + std::to_string(row + 1) + ": '" + a.screen[row].substr(0, SCREEN_COLS) + "' / '" +
                   b.screen[row].substr(0, SCREEN_COLS) + "'";
    return "";
}

Keys ctrl_k(const char* second) { return key::ctrl('K') + text_keys(second); }

struct Case {
    const char* name;
    Keys keys;
};

const std::vector<Case> cases = {
    {"nothing", {}},
    {"typing", key::Down + key::Down + text_keys("xy") + key::Ins + key::Tab + text_keys("z")},
    {"typing far down", key::PgDn + key::PgDn + key::Down + text_keys("far")},
    {"Del joins", key::Down + key::End + key::Del + key::Down + key::Del},
    {"Backspace joins", key::Down + key::Down + key::Down + key::Backspace + key::Backspace},
    {"Enter splits and moves", key::Ins + key::Down + key::Right + key::Right + key::Enter + key::Ins +
                                   key::Enter + key::Enter},
    {"Ctrl-Y and Ctrl-N", key::Down + key::ctrl('Y') + key::ctrl('Y') + key::Down + key::ctrl('N')},
    {"Ctrl-E and Ctrl-U", key::Down + key::Right + key::ctrl('E') + key::ctrl('U') + key::Down + text_keys("q") +
                              key::ctrl('U')},
    {"find and type at the match", key::AltF + text_keys("PATTERN\r") + text_keys("!") + key::AltN +
                                       key::AltN + text_keys("?")},
    {"find with blanks and a miss", key::AltF + text_keys("here \r") + key::Home + key::AltF +
                                        text_keys("nowhere\r") + key::Enter},
    {"find a tab's text", key::AltF + text_keys("and two\r") + key::Left},
    {"goto and markers", go(33) + ctrl_k("1") + go(7) + text_keys("g") + key::ctrl('Q') + text_keys("1") +
                             text_keys("m")},
    {"goto past the end", go(999) + text_keys("e") + key::CtrlPgUp + key::CtrlPgDn + key::Up},
    {"block copy", go(10) + key::F5 + go(30) + key::F6 + go(3) + key::F9},
    {"block move down and up", go(10) + key::F5 + go(14) + key::F6 + go(40) + key::F10 + go(2) + key::F10},
    {"block delete", go(5) + key::F5 + go(45) + key::F6 + key::F8 + text_keys("y")},
    {"block from the first line deleted", key::F5 + go(12) + key::F6 + key::F8 + text_keys("y")},
    {"whole text deleted", key::F5 + key::CtrlPgDn + key::F6 + key::F8 + text_keys("y")},
    {"block hidden and marked again", go(8) + key::F5 + go(20) + key::F6 + key::F7 + go(8) + key::F5 +
                                          key::F9},
    {"page moves", key::PgDn + key::PgDn + key::PgUp + key::Down + text_keys("p") + key::PgDn + key::PgDn +
                       key::PgDn},
};

TEST(PackedLines, AnswerEveryCommandAsRecordsDo) {
    for (const char* end : {"\r\n", "\n"})
        for (const Case& c : cases) {
            long packed = 0, none = 0;
            std::string text = mixed_text(end);
            Outcome packed_run = run_case({}, text, c.keys, false, &packed);
            Outcome record_run = run_case({}, text, c.keys, true, &none);
            EXPECT_EQ(screen_difference(packed_run, record_run), "") << c.name;
            EXPECT_EQ(packed_run.lines, record_run.lines) << c.name;
            EXPECT_EQ(packed_run.state, record_run.state) << c.name;
            EXPECT_EQ(packed_run.saved, record_run.saved) << c.name;
            EXPECT_EQ(none, 0) << c.name;
            // The keys touch a few lines: the others must still be packed,
            // or the two runs would compare records with records. With LF
            // ends the file is one long line, all records.
            if (std::string(end) == "\r\n" && std::strcmp(c.name, "whole text deleted") != 0) {
                EXPECT_GT(packed, 10) << c.name;
            }
        }
}

TEST(PackedLines, AnswerAsRecordsDoInTheLinuxModes) {
    const std::vector<std::vector<std::string>> modes = {{"--unix"}, {"--utf8"}, {"--unix", "--utf8"}};
    const std::vector<std::string> texts = {
        "plain\tline\nsecond  \n\tthird\t\nfourth\n",
        "caf\xC3\xA9\tcr\r\nascii\r\n\xE2\x94\x80\xE2\x94\x80 box\r\nend",
        "one\r\ntwo\nthree\r\n",  // mixed ends: read-only with --unix
    };
    for (const auto& options : modes)
        for (const std::string& text : texts)
            for (const Case& c : cases) {
                long packed = 0, none = 0;
                Outcome packed_run = run_case(options, text, c.keys, false, &packed);
                Outcome record_run = run_case(options, text, c.keys, true, &none);
                std::string name = std::string(c.name) + " with " + options[0] + " on " + text.substr(0, 5);
                // UTF-8 lines stay packed as well: all but the first line of the second text.
                if (text == texts[1] && c.keys.empty()) {
                    EXPECT_EQ(packed, 3) << name;
                }
                EXPECT_EQ(screen_difference(packed_run, record_run), "") << name;
                EXPECT_EQ(packed_run.state, record_run.state) << name;
                EXPECT_EQ(packed_run.saved, record_run.saved) << name;
            }
}

TEST(PackedLines, TheSaveOfAnUntouchedFileGivesItsBytesBack) {
    const std::string text = "a\tb\r\n\t\r\nc  \t\t\r\n  d\r\n\r\n" + std::string(159, 'e') + "\r\nf\r";
    long packed = 0;
    Outcome out = run_case({}, text, key::ctrl('N') + key::ctrl('Y'), false, &packed);
    EXPECT_EQ(packed, 6);
    // Trailing blanks and tabs go, and the CR at the very end: as any save has it.
    EXPECT_EQ(out.saved, "a\tb\r\n\r\nc\r\n  d\r\n\r\n" + std::string(159, 'e') + "\r\nf");
}

// The load reads the file straight into the blocks that packed lines stay
// in, and closes each line up to the one before. Texts longer than a block,
// one with a stretch of more empty lines than a block has starts for, save
// as they were read and load again as the same lines (the load-save fuzz
// target's rules), in every format: one text for all of them, and one with
// the bytes that DOS text reads as other bytes.
TEST(PackedLines, TextsOfManyBlocksSaveAsTheyWereRead) {
    unsigned seed = 1;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    // Each part with the most columns it takes (a tab TAB_WIDTH, a byte of UTF-8 one
    // in DOS text), so that no line is long.
    const std::pair<std::string, int> plain_parts[] = {{"word", 4}, {" ", 1}, {"\t", TAB_WIDTH}, {"\xC3\xA9", 2},
                                                       {"\xE2\x94\x80", 3}, {"   ", 3}, {"x", 1}};
    const std::pair<std::string, int> dos_parts[] = {{"word", 4}, {"\t", TAB_WIDTH}, {std::string(1, '\0'), 1},
                                                     {"\xFF", TAB_WIDTH}, {"\r", 1}, {"\r\r", 1}, {" ", 1}};
    const std::vector<std::vector<std::string>> modes = every_format_options();
    for (bool dos : {false, true}) {
        std::string text;
        while (text.size() < (47u << 17)) {
            if (!dos && text.size() > (2u << 20) && text.size() < (3u << 20))
                for (int i = 0; i < 140000; ++i) text += "\r\n";
            std::string line;
            for (int col = 0, width = static_cast<int>(next(150)); col < width;) {
                const auto& [bytes, columns] = (dos ? dos_parts : plain_parts)[next(7)];
                line += bytes;
                col += columns;
            }
            text += line + "\r\n";
        }
        const char* name = dos ? "with DOS bytes" : "plain";
        EXPECT_EQ(fuzz_load_save(reinterpret_cast<const uint8_t*>(text.data()), text.size()), "") << name;
        // Those loads read the text whole and writable, so that the saves were checked.
        static TempDir dir;
        write_file(dir.file("b.txt"), text);
        for (const auto& options : dos ? std::vector<std::vector<std::string>>{{}} : modes) {
            std::vector<std::string> args = options;
            args.push_back(dir.file("b.txt"));
            run_editor(args, {});
            EXPECT_EQ(editor.read_only, 0) << name << " " << args.size();
        }
    }
}

TEST(PackedLines, TheLineLimitCountsPackedLines) {
    struct LimitCase {
        const char* name;
        long limit;
        Keys keys;
        const char* message;
        long live;  // lines after
    };
    // A copy that memory cannot carry whole is not made.
    const std::vector<LimitCase> limits = {
        {"load", 5, {}, "* Not enough memory to load entire file *", 5},
        {"Ctrl-N", 8, key::Down + key::ctrl('N'), "* Not enough memory to insert line *", 8},
        {"Enter", 8, key::Ins + key::Down + key::Enter, "* Not enough memory to add line *", 8},
        {"block copy", 10, go(3) + key::F5 + go(6) + key::F6 + go(2) + key::F9,
         "* Not enough memory to Copy entire Block *", 8},
    };
    TempDir dir;
    write_file(dir.file("l.txt"), numbered(8, "n\t"));
    for (const LimitCase& c : limits) {
        set_line_limit(c.limit);
        run_editor({dir.file("l.txt")}, c.keys);
        set_line_limit(0);
        EXPECT_NE(row_at_end(1).find(c.message), std::string::npos) << c.name << ": " << row_at_end(1);
        EXPECT_EQ(live_line_count(), c.live) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
    }
    // The load stopped at its limit: the lines read so far, read-only.
    set_line_limit(5);
    run_editor({dir.file("l.txt")}, {});
    set_line_limit(0);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"n~~~~~~~1", "n~~~~~~~2", "n~~~~~~~3", "n~~~~~~~4", "n~~~~~~~5"}));
    EXPECT_EQ(editor.read_only, 1);
}

TEST(PackedLines, WithoutMemoryForTheirRecordsTheEditorEndsAndKeepsTheText) {
    // The load needs no record but the first line's; the key after the
    // change goes on to a packed line, whose record memory no longer gives:
    // the first of a run, or one in its middle, which splits the run in two.
    const std::vector<std::pair<const char*, Keys>> moves = {
        {"Down", key::Down},
        {"goto the middle of a run", go(20)},
    };
    TempDir dir;
    std::string path = dir.file("m.txt");
    for (const auto& [name, keys] : moves) {
        write_file(path, numbered(40, "m"));
        std::remove((path + ".save").c_str());
        fail_new_record_chunks(true);
        int code = run_editor({path}, text_keys("x") + keys + text_keys("never typed"));
        fail_new_record_chunks(false);
        EXPECT_EQ(code, 1) << name;
        EXPECT_EQ(read_file(path), numbered(40, "m")) << name;
        EXPECT_EQ(read_file(path + ".save"), "x" + numbered(40, "m").substr(1)) << name;
        ASSERT_NE(editor.exit_note, nullptr) << name;
        EXPECT_EQ(std::string(editor.exit_note), "out of memory for the text; unsaved changes kept in " + path + ".save")
            << name;
    }
}

}  // namespace
