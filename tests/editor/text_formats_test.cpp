// Every format of the lists of line ends and codecs behaves as its named rules
// say, so that a format added to the lists is held to them at once: which
// bytes open a file read-only, what ends a line, how names are taken and
// shown, and whether a character the code page lacks can be typed and kept.
#include <gtest/gtest.h>

#include "console/character_set.h"
#include "editor_harness.h"
#include "editor_state.h"
#include "load_save.h"

using namespace std::string_literals;

namespace {

const std::string RSQUO = "\xE2\x80\x99";  // ’ as a terminal sends it; code page 437 lacks it

std::string options_name(const std::vector<std::string>& options) {
    std::string name = "default";
    for (size_t i = 0; i < options.size(); ++i) name = (i ? name + " " : "") + options[i];
    return name;
}

std::vector<std::string> with_file(std::vector<std::string> options, const std::string& path) {
    options.push_back(path);
    return options;
}

TEST(TextFormats, BytesASaveWouldChangeOpenReadOnlyExactlyInTheStrictFormats) {
    struct Strict {
        const char* bytes_name;
        std::string bytes;
        const char* where;  // the start of the read-only cause in a strict format
    };
    const Strict cases[] = {
        {"a CR alone", "a\rb\r\n", "line 1 col 2: "},
        {"a 0 byte", "ab\0c\r\n"s, "line 1 col 3: "},
        {"0xFF", "x\r\nab\xFF" "c\r\n", "line 2 col 3: "},
    };
    TempDir dir;
    for (const auto& options : every_format_options())
        for (const Strict& c : cases) {
            write_file(dir.file("t.txt"), c.bytes);
            run_editor(with_file(options, dir.file("t.txt")), {});
            std::string name = options_name(options) + ", " + c.bytes_name;
            if (strict_bytes(editor.format)) {
                EXPECT_EQ(editor.read_only, 1) << name;
                EXPECT_EQ(std::string(editor.read_only_why).substr(0, 14), c.where) << name;
            } else {
                // Read by the load's rules, editable, and the user is told where a save changes the file.
                EXPECT_EQ(editor.read_only, 0) << name;
                EXPECT_EQ(row_at_end(1).substr(1, 5), "Line ") << name;
                EXPECT_NE(row_at_end(1).find("holds bytes a save will change"), std::string::npos) << name;
            }
        }
}

TEST(TextFormats, LfEndsALineWhereTheRuleSaysAndASaveKeepsTheFilesOwnEnds) {
    TempDir dir;
    for (const auto& options : every_format_options()) {
        std::string name = options_name(options);
        write_file(dir.file("t.txt"), "one\ntwo\n");
        run_editor(with_file(options, dir.file("t.txt")), key::F2);
        std::vector<std::string> expected = lf_ends_lines(editor.format)
                                                ? std::vector<std::string>{"one", "two", ""}
                                                : std::vector<std::string>{"one\ntwo\n"};
        EXPECT_EQ(all_lines(), expected) << name;
        EXPECT_EQ(read_file(dir.file("t.txt")), "one\ntwo\n") << name;
    }
}

TEST(TextFormats, NamesAreTakenAsTypedOrLowerCasedAndShownDecodedWhereTheCodecEncodesThem) {
    for (const auto& options : every_format_options()) {
        std::string name = options_name(options);
        TempDir dir;
        run_editor(with_file(options, dir.file("New.TXT")), {});
        bool as_typed = names_as_typed(editor.format);
        EXPECT_EQ(folder_entries(dir.path), std::vector<std::string>{as_typed ? "New.TXT" : "new.txt"}) << name;

        // A UTF-8 name on the disk: its characters on row 1, or its bytes as the code page's glyphs.
        write_file(dir.file("caf\xC3\xA9.txt"), "x\r\n");
        run_editor(with_file(options, dir.file("caf\xC3\xA9.txt")), {});
        // (Row 1 as code page bytes: é is 0x82 there.)
        const std::string shown = encoded_names(editor.format) ? "caf\x82.txt" : "caf\xC3\xA9.txt";
        EXPECT_NE(screen_row(1).find(shown), std::string::npos) << name << ": " << screen_row(1);
    }
}

TEST(TextFormats, ACharacterTheCodePageLacksIsTypedAndKeptOnlyWhereTheCodecBorrowsBytes) {
    TempDir dir;
    // The text's last character, as the screen shows it.
    auto last_char = [] {
        std::string line = all_lines()[0];
        return line.empty() ? U'\0' : charset.glyph[static_cast<uint8_t>(line.back())];
    };
    for (const auto& options : every_format_options()) {
        std::string name = options_name(options);
        write_file(dir.file("t.txt"), "ab");
        run_editor(with_file(options, dir.file("t.txt")), {});
        // The terminal's bytes are decoded by the loaded file's character set.
        more_keys(key::End + decoded_keys(RSQUO) + key::F2);
        EXPECT_EQ(last_char() == U'\u2019', borrows_bytes(editor.format)) << name;
        if (!borrows_bytes(editor.format)) continue;
        // Saved as itself: the next load has it again.
        run_editor(with_file(options, dir.file("t.txt")), {});
        EXPECT_EQ(last_char(), U'\u2019') << name;
        EXPECT_EQ(editor.read_only, 0) << name;
    }
}

}  // namespace
