// --utf8 with characters that code page 437 lacks: each gets, for the file
// being edited, a byte the text does not use; it is shown, typed and found as
// itself and saved back as itself. Loads and saves, a file that uses every
// byte, typing and finding, the next file's bytes (F3, typed-ahead keys, the
// find string), block files and the emergency copy, and the real qme.
#include <gtest/gtest.h>

#include "editor_state.h"
#include "console/character_set.h"
#include "console/cp437.h"
#include "editor_harness.h"
#include "load_save.h"
#include "pty_harness.h"
#include "window.h"

namespace {

// Code points first .. last in UTF-8.
std::string utf8_run(char32_t first, char32_t last) {
    std::string out;
    for (char32_t c = first; c <= last; ++c) out += utf8_char(c);
    return out;
}

// Every glyph of the bytes 0x80 to 0xFE: a text that uses every byte value.
std::string every_code_page_glyph() {
    std::string out;
    for (int b = 0x80; b < 0xFF; ++b) out += utf8_char(cp437_to_unicode(static_cast<uint8_t>(b)));
    return out;
}

const std::string RSQUO = "\xE2\x80\x99", LDQUO = "\xE2\x80\x9C", RDQUO = "\xE2\x80\x9D", EURO = "\xE2\x82\xAC",
                  BULLET = "\xE2\x80\xA2", EM_DASH = "\xE2\x80\x94", NBSP = "\xC2\xA0", SHADE = "\xE2\x96\x91",
                  E_ACUTE = "\xC3\xA9";

std::vector<std::string> linux_args(const std::string& path) { return {"--unix", "--utf8", path}; }

struct Borrowed {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // as loaded; empty: not looked at
    std::string message;             // row 1 after the load; "" when writable
};

TEST(BorrowedBytes, FilesWithCharactersTheCodePageLacksSaveBackByteForByte) {
    const Borrowed cases[] = {
        {"quotes, euro sign and bullet", RSQUO + "s " + LDQUO + "x" + RDQUO + " 5" + EURO + " " + BULLET + "\n",
         {"\xB0s \xB1x\xB2 5\xB3 \xB4", ""}, ""},
        {"a character already borrowed", RSQUO + RSQUO + "\n" + RSQUO + "\n", {"\xB0\xB0", "\xB0", ""}, ""},
        // The shade's own byte went to the quote before the shade was met.
        {"a code page glyph whose byte was lent", RSQUO + SHADE + E_ACUTE + "\n", {"\xB0\xB1\x82", ""}, ""},
        {"no-break space", "a" + NBSP + "b\n", {"a\xB0" "b", ""}, ""},
        {"the picture of byte 1 beside byte 1", "\xE2\x98\xBA\x01\n", {"\xB0\x01", ""}, ""},
        {"byte order mark", "\xEF\xBB\xBFx\n", {"\xB0x", ""}, ""},
        {"combining accent and joiner", "e\xCC\x81 a\xE2\x80\x8D" "b\n", {"e\xB0 a\xB1" "b", ""}, ""},
        {"outside the basic plane", "\xF0\x9D\x90\x80=A\n", {"\xB0=A", ""}, ""},
        {"every byte value of the code page", every_code_page_glyph() + "\n", {}, ""},
        {"127 characters the code page lacks", utf8_run(0x100, 0x17E) + "\n", {}, ""},
        {"one more than there are byte values", "ok\n" + every_code_page_glyph() + RSQUO + "\n", {},
         "Line 2 col 128: a 128th kind of character; read-only."},
        {"128 characters the code page lacks", utf8_run(0x100, 0x17F) + "\n", {},
         "Line 1 col 128: a 128th kind of character; read-only."},
        {"a wide character stays refused", RSQUO + "\xE4\xB8\xAD\n", {}, "Line 1 col 2: character qme cannot show"},
    };
    for (const Borrowed& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, c.bytes);
        bool read_only = !c.message.empty();
        run_editor(linux_args(path), read_only ? Keys{} : key::F2);
        if (read_only) {
            EXPECT_EQ(row_at_end(1).substr(1, c.message.size()), c.message) << c.name;
            more_keys(key::Enter + key::F2);
        }
        EXPECT_EQ(editor.read_only, read_only ? 1 : 0) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        if (!c.lines.empty()) {
            EXPECT_EQ(all_lines(), c.lines) << c.name;
        }
        EXPECT_EQ(read_file(path), c.bytes) << c.name;
    }
}

TEST(BorrowedBytes, ProblemMessagesFitTheMessageLine) {
    TextScan scan;
    scan.problem_line = 9999999;
    scan.problem_col = 160;
    for (TextProblem problem : {TextProblem::NotUtf8, TextProblem::NoGlyph, TextProblem::NoByteFree}) {
        scan.problem = problem;
        for (const char* tail : {"; read-only. Press any key...", ", not read in. Press any key..."})
            EXPECT_LE(std::string(text_problem_message(scan, tail).text).size(), 79u) << tail;
    }
}

TEST(BorrowedBytes, TypedAndFoundAsThemselves) {
    TempDir dir;
    std::string path = dir.file("t.txt");
    write_file(path, "It" + RSQUO + "s " + LDQUO + "it" + RDQUO + "\n5 " + EURO + " " + BULLET + " x\n");
    run_editor(linux_args(path), {});
    ASSERT_EQ(editor.read_only, 0);
    // A character the file has types its byte; one it has not gets a free
    // one, the no-break space too; a wide character gets none.
    Keys typed = decoded_keys(RSQUO + EM_DASH + NBSP + "\xE4\xB8\xAD" + EM_DASH);
    EXPECT_EQ(typed, (Keys{0xB0, 0xB5, 0xB6, 0xB5}));
    more_keys(key::Down + key::End + typed + key::F2);
    EXPECT_EQ(read_file(path), "It" + RSQUO + "s " + LDQUO + "it" + RDQUO + "\n5 " + EURO + " " + BULLET + " x" +
                                   RSQUO + EM_DASH + NBSP + EM_DASH + "\n");

    // Found from the top: the bullet, then the dash that was typed.
    more_keys(key::CtrlPgUp + key::AltF + decoded_keys(BULLET) + key::Enter);
    EXPECT_EQ(editor.current_line, line_at(1));
    EXPECT_EQ(text_col(), 6);
    more_keys(key::AltF + decoded_keys(EM_DASH) + key::Enter);
    EXPECT_EQ(text_col(), 10);
    more_keys(key::AltN);
    EXPECT_EQ(text_col(), 12);
}

TEST(BorrowedBytes, AFileThatUsesEveryByteValueTakesNoNewCharacter) {
    TempDir dir;
    std::string path = dir.file("t.txt");
    std::string text = every_code_page_glyph() + "\n";
    write_file(path, text);
    run_editor(linux_args(path), {});
    ASSERT_EQ(editor.read_only, 0);
    // Nothing is free: the no-break space and the quote do nothing, as a wide
    // character does; a glyph of the code page is still typed.
    EXPECT_EQ(decoded_keys(NBSP + RSQUO + "\xE4\xB8\xAD" + E_ACUTE), Keys{0x82});
    more_keys(key::End + decoded_keys(NBSP + RSQUO + E_ACUTE) + key::F2);
    EXPECT_EQ(read_file(path), every_code_page_glyph() + E_ACUTE + "\n");
    // A file read in with a character of its own brings nothing in.
    write_file(dir.file("in.txt"), "fine\n" + RSQUO + "\n");
    more_keys(key::AltR + text_keys(dir.file("in.txt")) + key::Enter);
    EXPECT_NE(row_at_end(1).find("Line 2 col 1: a 128th kind of character"), std::string::npos) << row_at_end(1);
    more_keys(key::Enter);
    EXPECT_EQ(all_lines().size(), 2u);
}

TEST(BorrowedBytes, TheNextFileHasBytesOfItsOwn) {
    TempDir dir;
    std::string first = dir.file("first.txt"), second = dir.file("second.txt");
    write_file(first, "a" + RSQUO + "b\n");
    // The shade's own byte was the quote's in the first file.
    write_file(second, SHADE + " " + LDQUO + RSQUO + "\n");
    run_editor(linux_args(first), {});
    more_keys(key::AltF + decoded_keys(RSQUO) + key::Enter);
    EXPECT_EQ(text_col(), 3);
    EXPECT_EQ(editor.find_text[0], '\xB0');
    // F3, the name, Ins and a quote typed ahead: the quote is decoded while
    // the first file's bytes still hold, and keeps its character.
    more_keys(key::F3 + text_keys(second) + key::Enter + key::Ins + decoded_keys(RSQUO));
    EXPECT_EQ(screen_text(2, 1, 5), "\xB0\xB1 \xB2\xB0");
    more_keys(key::F2);
    EXPECT_EQ(read_file(second), RSQUO + SHADE + " " + LDQUO + RSQUO + "\n");
    // The find string found in the new file's bytes.
    more_keys(key::CtrlPgUp + key::Right + key::AltN);
    EXPECT_EQ(text_col(), 6);
}

// Keys typed ahead of the next file's load keep what they are: a character
// of the code page that the first file had lent its byte away keeps its own
// byte against a next file that lends 82 (é is 0x82, lent 82nd), and a scan
// code whose byte was lent is still a scan code.
TEST(BorrowedBytes, KeysTypedAheadOfTheNextFileKeepTheirCharacters) {
    TempDir dir;
    std::string first = dir.file("first.txt"), second = dir.file("second.txt");
    write_file(first, utf8_run(0x100, 0x153) + "\n");  // 84 bytes lent: 0xB0 to 0xFE, 0x80 to 0x84
    const std::string lent = utf8_run(0x100, 0x151);   // 82
    write_file(second, "x\n" + lent + "\n");
    run_editor(linux_args(first), {});
    ASSERT_EQ(editor.read_only, 0);
    more_keys(key::F3 + text_keys(second) + key::Enter + key::Down + key::CtrlPgUp + key::Ins +
              decoded_keys(E_ACUTE) + key::F2);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(read_file(second), E_ACUTE + "x\n" + lent + "\n");
}

// Row 1 as the characters its bytes stand for, in UTF-8.
std::string row_as_characters(int row, int col, int length) {
    std::string out;
    for (char b : screen_text(row, col, length)) out += utf8_char(charset.glyph[static_cast<uint8_t>(b)]);
    return out;
}

// The file's name on row 1 in its own characters: those the code page lacks
// get bytes the text leaves free, and only a text that uses every byte
// leaves the name a ? for them; the text keeps all its bytes either way.
TEST(BorrowedBytes, TheFileNameShowsInItsOwnCharacters) {
    const std::string name = "caf" + E_ACUTE + " \xC3\xB8ld " + RSQUO + "q" + RSQUO + ".txt";
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    } cases[] = {
        {"a text of ASCII", "x\n", name},
        {"a text with a borrowed character", RSQUO + LDQUO + "\n", name},
        {"a text that uses every byte", every_code_page_glyph() + "\n", "caf" + E_ACUTE + " ?ld ?q?.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file(name);
        write_file(path, c.text);
        run_editor(linux_args(path), key::F2);
        EXPECT_EQ(editor.read_only, 0) << c.name;
        std::string shown = row_as_characters(1, 40, 38);
        EXPECT_NE(shown.find("/" + c.shown), std::string::npos) << c.name << ": " << shown;
        EXPECT_EQ(read_file(path), c.text) << c.name;
    }
}

TEST(BorrowedBytes, BlockFilesAndTheEmergencyCopyKeepTheCharacters) {
    TempDir dir;
    std::string path = dir.file("t.txt"), block = dir.file("block.txt"), in = dir.file("in.txt");
    write_file(path, RSQUO + "one\ntwo" + EURO + "\n");
    write_file(in, BULLET + " " + RSQUO);
    run_editor(linux_args(path), key::F5 + key::F6 + key::AltW + text_keys(block) + key::Enter);
    EXPECT_EQ(read_file(block), RSQUO + "one");
    // The read-in's new character gets a byte of its own, its quote the file's.
    more_keys(key::F7 + key::Down + key::AltR + text_keys(in) + key::Enter);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"\xB0one", "\xB2 \xB0", "two\xB1", ""}));
    more_keys(key::Ins + decoded_keys(EM_DASH));
    ASSERT_EQ(emergency_save(), 0);
    EXPECT_EQ(read_file(path + ".save"), RSQUO + "one\n" + EM_DASH + BULLET + " " + RSQUO + "\ntwo" + EURO + "\n");
}

TEST(BorrowedBytes, TypedCharactersTakeFreeBytesOnlyInAnExactSet) {
    // The PC's keyboard (the default mode) has no free bytes and its look-alikes.
    charset_reset(false);
    EXPECT_EQ(decoded_keys(RSQUO + "\xCE\xB2" + NBSP), (Keys{0xE1, ' '}));
    const uint8_t free_bytes[] = {0xC0, 0xC1};
    charset_reset(true, free_bytes, 2);
    // Beta is no sharp s here; combining marks and format characters have a
    // cell to stand in; wide characters, controls and unassigned ones none.
    EXPECT_EQ(decoded_keys("\xCE\xB2" "\xE4\xB8\xAD" "\xC2\x85" "\xF0\x9F\x98\x80" "\xCD\xB8" "\xCC\x81"), (Keys{0xC0, 0xC1}));
    EXPECT_EQ(decoded_keys("\xCE\xB2" "\xCC\x81" + RSQUO), (Keys{0xC0, 0xC1}));
    EXPECT_EQ(charset.glyph[0xC0], U'\u03B2');
    EXPECT_EQ(charset.width[0xC1], CellWidth::Mark);
    EXPECT_EQ(cell_width(U'\u200D'), CellWidth::Format);
    EXPECT_EQ(cell_width(U'\u2019'), CellWidth::One);
    EXPECT_EQ(cell_width(U'\U0001F600'), CellWidth::Two);
    EXPECT_EQ(cell_width(U'\u0085'), CellWidth::Unshown);
    charset_reset(false);
    // The code page's own glyphs each fill one cell, or rows would shift.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(charset.width[b], CellWidth::One) << "byte " << b;
}

TEST(BorrowedBytes, AnExactSetOfOtherGlyphsShowsAndTypesThoseAlone) {
    // Bytes 0x80 to 0xFF as the Latin Extended-A letters U+0100 to U+017F.
    char32_t glyphs[128];
    for (int i = 0; i < 128; ++i) glyphs[i] = static_cast<char32_t>(0x100 + i);
    charset_reset(true, nullptr, 0, glyphs);
    EXPECT_EQ(charset.glyph[0x80], U'\u0100');
    EXPECT_EQ(charset.glyph[0x41], U'A');
    // A's macron types its byte; the code page's own e acute, and the tab
    // fill's character, no byte at all.
    EXPECT_EQ(decoded_keys("\xC4\x80" "x" "\xC3\xA9" "\xC5\xBF"), (Keys{0x80, 'x'}));
    charset_reset(false);
    EXPECT_EQ(charset.glyph[0x82], U'\u00E9');
    EXPECT_EQ(decoded_keys("\xC3\xA9"), (Keys{0x82}));
}

// The real qme in a terminal: the borrowed characters shown as themselves (a
// combining accent on its dotted circle), a quote typed, the file saved, and
// after F3 the bytes that the next file uses otherwise redrawn as its own.
TEST(BorrowedBytes, EndToEndShownTypedAndSaved) {
    const std::string text = RSQUO + "Tis " + LDQUO + "done" + RDQUO + ": 5" + EURO + " " + BULLET + " e\xCC\x81\n";
    TempDir dir;
    write_file(dir.file("notes.txt"), text);
    write_file(dir.file("other.txt"), SHADE + SHADE + "\n");
    PtyRun run;
    PtyOptions options;
    options.cwd = dir.path;
    ASSERT_TRUE(pty_start(run, {QME_BINARY, "--unix", "--utf8", "notes.txt"}, options));
    ASSERT_TRUE(pty_wait_text(run, "done")) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), RSQUO + "Tis " + LDQUO + "done" + RDQUO + ": 5" + EURO + " " + BULLET +
                                   " e\xE2\x97\x8C\xCC\x81");
    EXPECT_EQ(pty_row(run, 1).find("R/O"), std::string::npos) << pty_screen(run);
    pty_send(run, "\x1b[F\x1b[2~" + RSQUO + EM_DASH);  // End, Ins, two characters
    ASSERT_TRUE(pty_wait_text(run, RSQUO + EM_DASH)) << pty_screen(run);
    pty_send(run, "\x1bOQ");  // F2
    pty_send(run, "\x1bOR");  // F3, then the other file
    ASSERT_TRUE(pty_wait_text(run, "Enter filename")) << pty_screen(run);
    pty_send(run, "other.txt\r");
    ASSERT_TRUE(pty_wait_text(run, "other.txt")) << pty_screen(run);
    ASSERT_TRUE(pty_wait_text(run, SHADE + SHADE)) << pty_screen(run);
    EXPECT_EQ(pty_row(run, 2), SHADE + SHADE);
    pty_send(run, "\x1b");
    EXPECT_EQ(pty_wait_exit(run), 0) << pty_screen(run);
    std::string expected = text;
    expected.insert(expected.size() - 1, RSQUO + EM_DASH);
    EXPECT_EQ(read_file(dir.file("notes.txt")), expected);
}

}  // namespace
