// Linux text files: --unix (LF line ends, kept as the file has them) and
// --utf8 (UTF-8 text held as code page 437 bytes). Round trips byte for byte,
// the files that open read-only and the message that says why, editing and
// typing, block files, the emergency copy, and the real qme in a terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>


#include "editor_state.h"
#include "editor_harness.h"
#include "load_save.h"
#include "pty_harness.h"

namespace {

std::vector<std::string> with_options(const std::string& options, const std::string& path) {
    std::vector<std::string> args;
    if (options.find('u') != std::string::npos) args.push_back("--unix");
    if (options.find('8') != std::string::npos) args.push_back("--utf8");
    args.push_back(path);
    return args;
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    while (n-- > 0) out += s;
    return out;
}

struct RoundTrip {
    const char* name;
    const char* options;  // u: --unix, 8: --utf8
    std::string bytes;
    std::vector<std::string> lines;  // as loaded (code page 437 bytes), tab fill as '~'
    std::string saved;               // after F2
    std::string message;             // the start of what row 1 says after the load; "" for none
};

TEST(LinuxText, LoadAndSaveRoundTrips) {
    const std::string e = "\xC3\xA9";  // é in UTF-8; 0x82 in the editor
    const RoundTrip cases[] = {
        // --unix
        {"LF only", "u", "one\ntwo\n", {"one", "two", ""}, "one\ntwo\n", ""},
        {"CR LF kept", "u", "one\r\ntwo\r\n", {"one", "two", ""}, "one\r\ntwo\r\n", ""},
        {"no final line end", "u", "one\ntwo", {"one", "two"}, "one\ntwo", ""},
        {"one line without an end", "u", "solo", {"solo"}, "solo", ""},
        {"empty lines", "u", "\n\n", {"", "", ""}, "\n\n", ""},
        {"tabs and trailing blanks kept", "u", "\tx  \nab\tc\t\n \t \n", {"~~~~~~~~x", "ab~~~~~~c", "", ""},
         "\tx  \nab\tc\t\n \t \n", ""},
        {"UTF-8 stays bytes without --utf8", "u", "caf" + e + "\n", {"caf" + e, ""}, "caf" + e + "\n", ""},
        {"mixed line ends", "u", "a\nb\r\nc", {"a", "b", "c"}, "", "Lines end in both LF and CR LF"},
        // Bytes that a save would change: the file is shown as it is, read-only.
        {"a CR alone", "u", "a\nb\rc\n", {"a", "b\rc", ""}, "", "Line 2 col 2: a CR alone"},
        {"a CR inside the line", "u", "ab\rcdef\n", {"ab\rcdef", ""}, "", "Line 1 col 3: a CR alone"},
        {"a CR before CR LF", "u", "x\r\r\ny\r\n", {"x\r", "y", ""}, "", "Line 1 col 2: a CR alone"},
        {"a CR at the end", "u", "a\r", {"a\r"}, "", "Line 1 col 2: a CR alone"},
        {"0xFF bytes", "u", "ab\xFF\xFF\xFF" "cd\n", {"ab" + std::string(22, '~') + "cd", ""}, "",
         "Line 1 col 3: a 0xFF byte"},
        {"0xFF at the end", "u", "c\xFF\n", {"c", ""}, "", "Line 1 col 2: a 0xFF byte"},
        {"a 0 byte", "u", std::string("ab\0cd\nsecond\n", 14), {"ab cd", "second", ""}, "",
         "Line 1 col 3: a 0 byte"},
        {"line of 160", "u", std::string(160, 'b') + "\nz", {std::string(160, 'b'), "", "z"}, "",
         "Long lines."},
        // --utf8
        {"accents", "8", "caf" + e + " na\xC3\xAFve\r\n", {"caf\x82 na\x8Bve", ""},
         "caf" + e + " na\xC3\xAFve\r\n", ""},
        {"box drawing", "8", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x95\x91",
         {"\xDA\xC4\xBF", "\xBA"}, "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n\xE2\x95\x91", ""},
        {"LF stays in the text without --unix", "8", e + "\n", {"\x82\n"}, e + "\n", ""},
        {"bytes below 32 stay", "8", "a\x01\x1b\x1a\x7f", {"a\x01\x1b\x1a\x7f"}, "a\x01\x1b\x1a\x7f", ""},
        {"tab after an accent", "8", e + "\tx", {"\x82~~~~~~~x"}, e + "\tx", ""},
        {"tab near the end of the line", "8", std::string(150, 'a') + "\t" + e + "\r\nand more text after it",
         {std::string(150, 'a') + "~~\x82", "and more text after it"},
         std::string(150, 'a') + "\t" + e + "\r\nand more text after it", ""},
        {"159 accented characters", "8", repeat(e, 159), {std::string(159, '\x82')}, repeat(e, 159), ""},
        {"160 accented characters", "8", repeat(e, 160) + "\r\n", {std::string(160, '\x82'), "", ""}, "",
         "Long lines."},
        {"a lone lead byte", "8", "ab\xC3(", {"ab\xC3("}, "", "Line 1 col 3: not valid UTF-8"},
        {"a lone continuation byte", "8", "x\r\n\x80", {"x", "\x80"}, "", "Line 2 col 1: not valid UTF-8"},
        {"an overlong slash", "8", "\xC0\xAF", {"\xC0\xAF"}, "", "Line 1 col 1: not valid UTF-8"},
        {"an overlong of three bytes", "8", "a\xE0\x83\x87", {"a\xE0\x83\x87"}, "", "Line 1 col 2: not valid UTF-8"},
        {"a 0 byte in UTF-8", "8", std::string("ab\0cd\nsecond\n", 14), {"ab cd\nsecond\n"}, "",
         "Line 1 col 3: a 0 byte"},
        {"a CR alone in UTF-8", "8", "a\rb\r\n", {"a\rb", ""}, "", "Line 1 col 2: a CR alone"},
        {"a surrogate", "8", "-\xED\xA0\x80", {"-\xED\xA0\x80"}, "", "Line 1 col 2: not valid UTF-8"},
        {"cut off at the end", "8", "ab\xE2\x94", {"ab\xE2\x94"}, "", "Line 1 col 3: not valid UTF-8"},
        {"Latin-1 text", "8", "caf\xE9", {"caf\xE9"}, "", "Line 1 col 4: not valid UTF-8"},
        {"a wide character", "8", "1 \xE4\xB8\xAD", {"1 ?"}, "", "Line 1 col 3: character qme cannot show"},
        {"an emoji", "8", "a\xF0\x9F\x98\x80" "b", {"a?b"}, "", "Line 1 col 2: character qme cannot show"},
        {"a C1 control", "8", "\xC2\x85", {"?"}, "", "Line 1 col 1: character qme cannot show"},
        // both
        {"Linux UTF-8 text", "u8", "# \xC3\x9C" "ber\n\tcaf" + e + " \xE2\x94\x80  \n", {"# \x9A" "ber",
         "~~~~~~~~caf\x82 \xC4", ""}, "# \xC3\x9C" "ber\n\tcaf" + e + " \xE2\x94\x80  \n", ""},
        {"UTF-8 with CR LF", "u8", "caf" + e + "\r\n", {"caf\x82", ""}, "caf" + e + "\r\n", ""},
        {"mixed, with accents", "u8", e + "\r\n" + e + "\n", {"\x82", "\x82", ""}, "",
         "Lines end in both LF and CR LF"},
        {"column counts characters", "u8", "ok\n" + e + e + "\t\xE3\x81\x82", {"ok", "\x82\x82~~~~~~?"}, "",
         "Line 2 col 9: character qme cannot show"},
        {"invalid on a later line", "u8", "ok\nfine\n\xFFx", {"ok", "fine", "~~~~~~~~x"}, "",
         "Line 3 col 1: not valid UTF-8"},
        {"a 0 byte in Linux UTF-8", "u8", std::string("\xC3\xA9\n\t\0x", 6), {"\x82", "~~~~~~~~ x"}, "",
         "Line 2 col 9: a 0 byte"},
    };
    for (const RoundTrip& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, c.bytes);
        bool read_only = !c.message.empty();
        run_editor(with_options(c.options, path), read_only ? Keys{} : key::F2);
        if (read_only) {
            EXPECT_EQ(row_at_end(1).substr(1, c.message.size()), c.message) << c.name;
            more_keys(key::Enter + key::F2);
        }
        EXPECT_EQ(editor.read_only, read_only ? 1 : 0) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(read_file(path), read_only ? c.bytes : c.saved) << c.name;
        if (read_only) {
            // One message: the key that answers it leaves no other waiting.
            run_editor(with_options(c.options, path), key::Enter);
            EXPECT_FALSE(console.end_seen) << c.name << ": " << row_at_end(1);
        }
    }
}

TEST(LinuxText, ProblemMessagesFitTheMessageLine) {
    // The longest reasons, with a line number of seven digits and column 160.
    TextScan scan;
    scan.problem = TextProblem::NoGlyph;
    scan.problem_line = 9999999;
    scan.problem_col = 160;
    for (const char* tail : {"; read-only. Press any key...", ", not read in. Press any key..."})
        EXPECT_LE(std::string(text_problem_message(scan, tail).text).size(), 79u) << tail;
}

struct Edit {
    const char* name;
    const char* options;
    std::string bytes;  // "" with `fresh`: no file before
    bool fresh;
    Keys keys;
    std::string saved;
};

TEST(LinuxText, EditsSaveWithTheFilesOwnLineEndsAndEncoding) {
    const Edit cases[] = {
        {"a new file gets LF, after its last line too", "u", "", true,
         text_keys("a") + key::Ins + key::Enter + text_keys("b") + key::F2, "a\nb\n"},
        {"an empty file likewise", "u", "", false, text_keys("a") + key::F2, "a\n"},
        {"an LF file without a final LF stays so", "u", "x\ny", false,
         key::CtrlPgDn + key::End + key::Ins + key::Enter + text_keys("z") + key::F2, "x\ny\nz"},
        {"typed on the empty last line", "u", "x\ny\n", false, key::CtrlPgDn + text_keys("z") + key::F2,
         "x\ny\nz\n"},
        {"the empty last line deleted", "u", "x\ny\n", false, key::CtrlPgDn + key::ctrl('Y') + key::F2, "x\ny\n"},
        {"the last two lines deleted", "u", "x\ny\n", false,
         key::CtrlPgDn + key::ctrl('Y') + key::ctrl('Y') + key::F2, "x\n"},
        {"a CR LF file typed into at its end", "u", "x\r\n", false, key::CtrlPgDn + text_keys("z") + key::F2,
         "x\r\nz\r\n"},
        {"without --unix the last line has no line end", "8", "x\r\n", false,
         key::CtrlPgDn + text_keys("z") + key::F2, "x\r\nz"},
        {"a CR LF file", "u", "x\r\ny\r\n", false, key::End + key::Ins + key::Enter + text_keys("z") + key::F2,
         "x\r\nz\r\ny\r\n"},
        {"a line joined away", "u", "ab\ncd\n", false, key::End + key::Del + key::F2, "abcd\n"},
        {"a typed accent", "8", "caf\r\n", false, key::End + text_keys("\x82") + key::F2, "caf\xC3\xA9\r\n"},
        {"a typed box corner", "u8", "x\n", false, text_keys("\xDA") + key::F2, "\xE2\x94\x8C\n"},
        {"Ctrl-P Esc stays a byte", "u8", "", true, key::ctrl('P') + key::Esc + key::F2, "\x1b\n"},
        {"without --utf8 an accent is its byte", "u", "caf\n", false, key::End + text_keys("\x82") + key::F2,
         "caf\x82\n"},
    };
    for (const Edit& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        if (!c.fresh) write_file(path, c.bytes);
        run_editor(with_options(c.options, path), c.keys);
        EXPECT_EQ(editor.read_only, 0) << c.name;
        EXPECT_EQ(read_file(path), c.saved) << c.name;
    }
}

TEST(LinuxText, TypedCharactersWithoutAByteAreRefusedSilently) {
    TempDir dir;
    std::string path = dir.file("t.txt");
    write_file(path, "x\n");
    // A wide character and a C1 control have no byte and leave no trace.
    const std::string refused = "\xE4\xB8\xAD" "\xC2\x85";
    run_editor(with_options("u8", path), decoded_keys(refused));
    EXPECT_EQ(editor.changed, 0);
    EXPECT_EQ(screen_row(1).substr(34, 4), "    ");
    Keys keys = decoded_keys(refused + "\xC3\xA9" + refused);
    EXPECT_EQ(keys, Keys{0x82});
    more_keys(keys + key::F2);
    EXPECT_EQ(read_file(path), "\xC3\xA9\n");

    // The find string follows the same rule.
    more_keys(key::AltF + decoded_keys(refused + "\xC3\xA9") + key::Enter);
    EXPECT_STREQ(editor.find_text, "\x82");

    // With --unix a line end typed as a character (Ctrl-P and the key) would
    // split the line when the file is read again: it is refused too.
    write_file(path, "abcdef\n");
    run_editor(with_options("u", path), key::Right + key::ctrl('P') + key::ctrl('J') + key::ctrl('P') +
                                            key::ctrl('M') + text_keys("!") + key::F2);
    EXPECT_EQ(read_file(path), "a!cdef\n");
}

TEST(LinuxText, BlockWrittenAndReadBack) {
    struct Case {
        const char* name;
        const char* options;
        std::string bytes;
        std::string block_file;  // lines 1 and 2 written
    };
    const Case cases[] = {
        {"LF and UTF-8", "u8", "\xC3\xA9t\xC3\xA9\n\t\xE2\x94\x80\nrest\n", "\xC3\xA9t\xC3\xA9\n\t\xE2\x94\x80"},
        {"CR LF and UTF-8", "u8", "\xC3\xA9\r\nb\r\nrest", "\xC3\xA9\r\nb"},
        {"LF bytes", "u", "\x82\nb\n", "\x82\nb"},
        {"UTF-8 in a DOS file", "8", "\xC3\xA9\r\nb\r\n", "\xC3\xA9\r\nb"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, c.bytes);
        std::string block = dir.file("block.txt");
        Keys mark = key::F5 + key::Down + key::F6;
        run_editor(with_options(c.options, path), mark + key::AltW + text_keys(block) + key::Enter);
        EXPECT_EQ(read_file(block), c.block_file) << c.name;
        std::vector<std::string> before = all_lines();
        // Read back in above the first line: the two lines come in as they were.
        more_keys(key::F7 + key::CtrlPgUp + key::AltR + text_keys(block) + key::Enter + key::F2);
        std::vector<std::string> after = all_lines();
        ASSERT_EQ(after.size(), before.size() + 2) << c.name;
        EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 2),
                  std::vector<std::string>(before.begin(), before.begin() + 2))
            << c.name;
        std::string line_end = c.block_file.find("\r\n") != std::string::npos ? "\r\n" : "\n";
        EXPECT_EQ(read_file(path), c.block_file + line_end + c.bytes) << c.name;
    }
}

TEST(LinuxText, ReadInTakesWhatASaveGivesBackAndRefusesTheRest) {
    struct Case {
        const char* name;
        const char* options;
        std::string bytes;                // the file read in above the line "end"
        std::vector<std::string> lines;   // the text afterwards
        std::string message;              // a refusal on row 1, the text unchanged
    };
    const std::vector<std::string> before = {"end", ""};
    const Case cases[] = {
        {"LF lines", "u", "x\ny\n", {"x", "y", "end", ""}, ""},
        {"CR LF lines into an LF file", "u", "x\r\ny\r\n", {"x", "y", "end", ""}, ""},
        {"no final line end", "u", "x\ny", {"x", "y", "end", ""}, ""},
        {"an empty line at the end", "u", "x\n\n", {"x", "", "end", ""}, ""},
        {"an empty file", "u", "", before, ""},
        {"UTF-8 CR LF lines", "u8", "\xC3\xA9one\r\ntwo", {"\x82one", "two", "end", ""}, ""},
        {"without --unix CR LF ends each line", "8", "x\r\n", {"x", "", "end", ""}, ""},
        {"mixed line ends", "u", "a\nb\r\n", before, "Lines end in both LF and CR LF, not read in."},
        {"a CR alone", "u", "x\ry\n", before, "Line 1 col 2: a CR alone, not read in."},
        {"a CR alone in UTF-8", "8", "x\r\n\ry", before, "Line 2 col 1: a CR alone, not read in."},
        {"0xFF", "u", "ok\nab\xFF\n", before, "Line 2 col 3: a 0xFF byte, not read in."},
        {"a 0 byte", "u8", std::string("a\0\n", 3), before, "Line 1 col 2: a 0 byte, not read in."},
        {"not UTF-8", "u8", "fine\nno\xE0\x83\x87", before, "Line 2 col 3: not valid UTF-8, not read in."},
        {"a wide character", "u8", "fine\nno\xE4\xB8\xAD", before,
         "Line 2 col 3: character qme cannot show, not read in."},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, std::string(c.options).find('u') != std::string::npos ? "end\n" : "end\r\n");
        write_file(dir.file("in.txt"), c.bytes);
        run_editor(with_options(c.options, path), key::AltR + text_keys(dir.file("in.txt")) + key::Enter);
        EXPECT_EQ(row_at_end(1).substr(1, c.message.size()), c.message) << c.name;
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(editor.changed, c.lines != before ? 1 : 0) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
    }
}

TEST(LinuxText, EmergencyCopyUsesTheFilesFormat) {
    TempDir dir;
    std::string path = dir.file("t.txt");
    write_file(path, "a\nb\n");
    // Typed into the empty last line too: the copy ends with a line end, as a save would.
    run_editor(with_options("u8", path), text_keys("\x82") + key::CtrlPgDn + key::Home + text_keys("c"));
    ASSERT_EQ(emergency_save(), 0);
    EXPECT_EQ(read_file(path + ".save"), "\xC3\xA9\nb\nc\n");
    EXPECT_EQ(read_file(path), "a\nb\n");
}

// Which file a name reaches, what the status line shows, and what is on disk
// afterwards: with --unix a name is exact; without it DOS case rules hold. A
// symbolic link to a file that does not exist yet makes that file, in any mode.
TEST(LinuxText, NamesReachTheirFiles) {
    struct Case {
        const char* name;
        const char* options;
        std::vector<std::string> files;  // made with "old" in them
        std::string arg;                 // in the folder
        Keys keys;
        std::string shown;                 // the end of row 1
        std::vector<std::string> entries;  // the folder afterwards
        std::string text;                  // of arg afterwards, "" for none
    };
    const Keys type_and_save = text_keys("new") + key::F2 + key::Esc;
    const Case cases[] = {
        {"a new Linux name", "u", {}, "Makefile", type_and_save, "/Makefile", {"Makefile"}, "new\n"},
        {"no other case is looked for", "u", {"notes.txt"}, "Notes.TXT", type_and_save, "/Notes.TXT",
         {"Notes.TXT", "notes.txt"}, "new\n"},
        {"an existing one", "u8", {"README"}, "README", {}, "/README", {"README"}, "old"},
        {"a DOS name is made in lower case", "", {}, "Makefile", type_and_save, "/makefile", {"makefile"},
         "new"},
        {"a DOS name reaches its file in any case", "", {"notes.txt"}, "NOTES.TXT", type_and_save,
         "/notes.txt", {"notes.txt"}, "new"},
        {"UTF-8 DOS text keeps the DOS rules", "8", {}, "Makefile", {}, "/makefile", {"makefile"}, ""},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const std::string& f : c.files) write_file(dir.file(f), "old");
        run_editor(with_options(c.options, dir.file(c.arg)), {});
        std::string row = screen_row(1);
        EXPECT_EQ(row.substr(row.find_last_not_of(' ') + 1 - c.shown.size(), c.shown.size()), c.shown) << c.name;
        more_keys(c.keys);
        EXPECT_EQ(folder_entries(dir.path), c.entries) << c.name;
        if (!c.text.empty()) {
            EXPECT_EQ(read_file(dir.path + c.shown), c.text) << c.name;
        }
    }

    // Block files follow the same rule.
    for (const char* options : {"u", ""}) {
        TempDir dir;
        write_file(dir.file("block.txt"), "old");
        run_editor(with_options(options, dir.file("t.txt")),
                   text_keys("b") + key::F5 + key::F6 + key::AltW + text_keys(dir.file("Block.TXT")) + key::Enter);
        std::vector<std::string> entries = *options ? std::vector<std::string>{"Block.TXT", "block.txt", "t.txt"}
                                                    : std::vector<std::string>{"block.txt", "t.txt"};
        EXPECT_EQ(folder_entries(dir.path), entries) << options;
        EXPECT_EQ(read_file(dir.file(*options ? "Block.TXT" : "block.txt")), "b") << options;
    }

    // A link to a file not made yet: the file is made, removed again when it
    // is left unsaved, and written when saved; the link stays a link.
    for (const char* options : {"", "u", "u8"}) {
        for (bool save : {false, true}) {
            TempDir dir;
            ASSERT_EQ(symlink("real.txt", dir.file("d.txt").c_str()), 0);
            EXPECT_EQ(run_editor(with_options(options, dir.file("d.txt")),
                                 save ? text_keys("x") + key::F2 + key::Esc : key::Esc), 0)
                << options;
            EXPECT_EQ(editor.new_file, save ? 0 : 1) << options;
            const std::vector<std::string> entries =
                save ? std::vector<std::string>{"d.txt", "real.txt"} : std::vector<std::string>{"d.txt"};
            EXPECT_EQ(folder_entries(dir.path), entries) << options;
            struct stat info;
            EXPECT_EQ(lstat(dir.file("d.txt").c_str(), &info), 0);
            EXPECT_TRUE(S_ISLNK(info.st_mode)) << options;
            if (save) {
                EXPECT_EQ(read_file(dir.file("real.txt")), *options == 'u' ? "x\n" : "x") << options;
            }
        }
    }
}

TEST(LinuxText, NamesAreUtf8OnDiskAndCodePageCharactersOnScreen) {
    TempDir dir;
    const std::string cafe = "caf\xC3\xA9.txt", typed_cafe = "caf\x82.txt";
    write_file(dir.file(cafe), "x\n");
    run_editor(with_options("u8", dir.file(cafe)), {});
    EXPECT_EQ(editor.new_file, 0);
    EXPECT_NE(screen_row(1).find("/" + typed_cafe), std::string::npos) << screen_row(1);

    // Names typed at a prompt reach the same file, for a load and a block write.
    run_editor(with_options("u8", dir.file("other.txt")),
               key::F3 + text_keys(dir.file(typed_cafe)) + key::Enter + key::F5 + key::F6 + key::AltW +
                   text_keys(dir.file("bl\x94" "ck.txt")) + key::Enter);
    EXPECT_EQ(editor.new_file, 0);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"x", ""}));
    EXPECT_EQ(read_file(dir.file("bl\xC3\xB6" "ck.txt")), "x");
    // Without --utf8 a name is its bytes, as typed.
    run_editor({dir.file(typed_cafe)}, {});
    EXPECT_EQ(editor.new_file, 1);
}

// The real qme on a Linux text file in a terminal: shown in its characters,
// edited with a typed accent (and a wide character that goes nowhere), saved in
// UTF-8 with its LF line ends, tabs and final line end as they were.
TEST(LinuxText, EndToEndEditAndSave) {
    const std::string text =
        "# Notizen f\xC3\xBCr die Woche\n"
        "\n"
        "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90\tcaf\xC3\xA9, na\xC3\xAFve, \xC2\xBD Tasse\n"
        "\xE2\x94\x94\xE2\x94\x80\xE2\x94\x80\xE2\x94\x98\tEnde\n";
    TempDir dir;
    write_file(dir.file("notes.txt"), text);
    PtyRun run;
    PtyOptions options;
    options.cwd = dir.path;
    ASSERT_TRUE(pty_start(run, {QME_BINARY, "--unix", "--utf8", "notes.txt"}, options));
    ASSERT_TRUE(pty_wait_text(run, "Notizen")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), "# Notizen f\xC3\xBCr die Woche");
    EXPECT_EQ(pty_row(run, 4), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x80\xE2\x94\x90    caf\xC3\xA9, na\xC3\xAFve, \xC2\xBD Tasse");
    EXPECT_EQ(pty_row(run, 1).find("R/O"), std::string::npos) << pty_screen(run);

    // Down twice, the end of the line, Ins, and " \xE4\xB8\xAD\xC3\xA9!": the wide character is refused.
    pty_send(run, "\x1b[B\x1b[B\x1b[F\x1b[2~ \xE4\xB8\xAD\xC3\xA9!");
    ASSERT_TRUE(pty_wait_text(run, "Tasse \xC3\xA9!")) << pty_screen(run);
    pty_send(run, "\x1bOQ");  // F2, then Esc leaves the saved file
    pty_send(run, "\x1b");
    EXPECT_EQ(pty_wait_exit(run), 0) << pty_screen(run);
    std::string expected = text;
    expected.insert(expected.find("Tasse") + 5, " \xC3\xA9!");
    EXPECT_EQ(read_file(dir.file("notes.txt")), expected);
}

}  // namespace
