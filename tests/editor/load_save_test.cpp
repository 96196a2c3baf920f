// Load and save: DOS text into lines and back, byte for byte, the flags a
// load decides, new files, read-only files, and saves that fail.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "editor_state.h"
#include "editor_harness.h"
#include "load_save.h"
#include "test_hooks.h"

namespace {

struct RoundTrip {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // as loaded, tab fill as '~'
    std::string saved;               // after F2
    bool read_only;
    std::string message;  // what row 1 says after the load, before its key; "" for none
};

TEST(LoadSave, LoadAndSaveRoundTrips) {
    std::string line159(159, 'a'), line160(160, 'b'), line161(161, 'c'), line200(200, 'd');
    const std::string changed = "holds bytes a save will change. Press any key...";
    const RoundTrip cases[] = {
        {"empty file", "", {""}, "", false, ""},
        {"abc CR LF", "abc\r\n", {"abc", ""}, "abc\r\n", false, ""},
        {"no final CR LF", "one\r\ntwo", {"one", "two"}, "one\r\ntwo", false, ""},
        {"LF only stays in the text", "a\nb\n", {"a\nb\n"}, "a\nb\n", false, ""},
        {"tab at column 1", "\tx\r\n", {"~~~~~~~~x", ""}, "\tx\r\n", false, ""},
        {"two tabs", "\t\tx", {"~~~~~~~~~~~~~~~~x"}, "\t\tx", false, ""},
        {"tab at column 6", "abcde\tf", {"abcde~~~f"}, "abcde\tf", false, ""},
        {"trailing blanks and tab trimmed", "ab  \t\r\ncd   ", {"ab", "cd"}, "ab\r\ncd", false, ""},
        {"Ctrl-Z stays a character", "end\x1a", {"end\x1a"}, "end\x1a", false, ""},
        // The load's rules change these bytes: the file stays editable, and
        // row 1 names the first line that holds one.
        {"0xFF reads as a tab", "ab\xFFz", {"ab~~~~~~z"}, "ab\tz", false, "Line 1 " + changed},
        {"NUL becomes a blank", std::string("ab\0cd\nsecond\n", 14), {"ab cd\nsecond\n"}, "ab cd\nsecond\n",
         false, "Line 1 " + changed},
        {"lone CR then a byte", "ab\rcd", {"abc", "d"}, "abc\r\nd", false, "Line 1 " + changed},
        {"CR at the end", "ab\r", {"ab"}, "ab", false, "Line 1 " + changed},
        {"CR before CR LF", "x\r\n\r\r\ny", {"x", "", "\ny"}, "x\r\n\r\n\ny", false, "Line 2 " + changed},
        {"on a later line", "ok\r\nfine\r\n\t\xFF", {"ok", "fine", ""}, "ok\r\nfine\r\n",
         false, "Line 3 " + changed},
        {"line of 159", line159, {line159}, line159, false, ""},
        {"line of 160", line160 + "\r\nz", {line160, "", "z"}, "", true, "Long lines."},
        {"line of 161", line161, {std::string(160, 'c'), "c"}, "", true, "Long lines."},
        {"line of 200", line200, {std::string(160, 'd'), std::string(40, 'd')}, "", true, "Long lines."},
        // Read-only: no save will change anything.
        {"long line and a 0 byte", std::string(1, '\0') + line200, {" " + std::string(159, 'd'), std::string(41, 'd')}, "",
         true, "Long lines."},
    };
    for (const RoundTrip& c : cases) {
        TempDir dir;
        std::string path = dir.file("t.txt");
        write_file(path, c.bytes);
        // A message asks for a key after the load (the end of the keys gives
        // it one); F2 is refused when read-only.
        run_editor({path}, c.message.empty() ? key::F2 : Keys{});
        EXPECT_EQ(row_at_end(1).substr(1, c.message.size()), c.message) << c.name;
        if (!c.message.empty()) more_keys(key::F2);
        EXPECT_EQ(editor.read_only, c.read_only ? 1 : 0) << c.name;
        EXPECT_EQ(editor.long_lines, c.read_only ? 1 : 0) << c.name;
        EXPECT_EQ(check_invariants(), "") << c.name;
        // Lines as loaded (after the save, which does not change them).
        EXPECT_EQ(all_lines(), c.lines) << c.name;
        EXPECT_EQ(read_file(path), c.read_only ? c.bytes : c.saved) << c.name;
    }
}

TEST(LoadSave, LongLinesAreReportedAfterTheLoad) {
    TempDir dir;
    write_file(dir.file("l.txt"), std::string(170, 'x'));
    run_editor({dir.file("l.txt")}, {});
    EXPECT_EQ(row_at_end(1).substr(1, 28), "Long lines. Press any key...");
    EXPECT_EQ(editor.read_only, 1);
}

TEST(LoadSave, NewFileIsCreatedAndRemovedWhenLeftUnsaved) {
    TempDir dir;
    std::string path = dir.file("fresh.txt");
    run_editor({path}, {});
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(editor.new_file, 1);
    EXPECT_EQ(screen_text(1, 23, 3), "New");
    more_keys(key::Esc);
    EXPECT_TRUE(editor.exit_requested);
    EXPECT_FALSE(file_exists(path));

    run_editor({path}, key::F2 + key::Esc);
    EXPECT_TRUE(file_exists(path));
    EXPECT_EQ(read_file(path), "");
}

// The empty file made for a new name goes only while it is still that empty
// file: what another program wrote into it, or put in its place, stays,
// whether the editor is left, moves on with F3 or ends without its terminal.
TEST(LoadSave, ANewFileThatOthersFilledMeanwhileIsKept) {
    struct Meanwhile {
        const char* name;
        void (*act)(const std::string& path);
    } meanwhile[] = {
        {"written into", [](const std::string& path) { write_file(path, "their text\r\n"); }},
        {"replaced by another file", [](const std::string& path) {
             write_file(path + ".new", "");  // empty, yet another file
             std::rename((path + ".new").c_str(), path.c_str());
         }},
    };
    struct Leaving {
        const char* name;
        Keys keys;
        const char* opened;  // the file F3 goes on to, in the test's folder
    } leavings[] = {
        {"Esc", key::Esc, nullptr},
        {"F3", key::F3, "other.txt"},
        {"the terminal gone", {}, nullptr},
    };
    for (const Meanwhile& m : meanwhile)
        for (const Leaving& l : leavings) {
            TempDir dir;
            std::string path = dir.file("fresh.txt");
            run_editor({path}, {});
            ASSERT_EQ(editor.new_file, 1);
            std::string before = read_file(path);
            m.act(path);
            std::string theirs = read_file(path);
            if (l.keys.empty())
                emergency_save();
            else if (l.opened)
                more_keys(l.keys + text_keys(dir.file(l.opened)) + key::Enter);
            else
                more_keys(l.keys);
            EXPECT_TRUE(file_exists(path)) << m.name << ", " << l.name;
            EXPECT_EQ(read_file(path), theirs) << m.name << ", " << l.name;
            EXPECT_EQ(before, "");
        }
}

TEST(LoadSave, ReadOnlyFileRefusesEditingAndSave) {
    TempDir dir;
    std::string path = dir.file("ro.txt");
    write_file(path, "keep me");
    chmod(path.c_str(), 0444);
    run_editor({path}, text_keys("xyz") + key::ctrl('Y') + key::ctrl('N') + key::F2);
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(editor.changed, 0);
    EXPECT_EQ(all_lines(), std::vector<std::string>{"keep me"});
    EXPECT_EQ(screen_text(2, 1, 7), "keep me");
    EXPECT_EQ(read_file(path), "keep me");
    // Ctrl-K D on a read-only file leaves without asking.
    more_keys(key::ctrl('K') + text_keys("d"));
    EXPECT_TRUE(editor.exit_requested);
}

TEST(LoadSave, NameIsShownInLowerCaseAndReachesTheFileWhateverItsCase) {
    TempDir dir;
    mkdir(dir.file("Docs").c_str(), 0755);
    write_file(dir.file("Docs/ReadMe.TXT"), "found");
    run_editor({dir.file("DOCS/README.txt")}, {});
    EXPECT_EQ(std::string(editor.file_name), dir.file("docs/readme.txt"));
    EXPECT_EQ(editor.new_file, 0);
    EXPECT_EQ(screen_text(2, 1, 5), "found");
    // A new name is created in lower case, inside the folder that matched.
    run_editor({dir.file("DOCS/New.txt")}, {});
    EXPECT_TRUE(file_exists(dir.file("Docs/new.txt")));
}

TEST(LoadSave, TheNameAsTypedReachesItsFileFirst) {
    struct Case {
        const char* name;
        std::vector<std::string> on_disk;  // each file holds its own name
        std::string typed, opened;
    };
    const Case cases[] = {
        {"typed spelling exists", {"Notes.txt"}, "Notes.txt", "Notes.txt"},
        {"only another case exists", {"notes.TXT"}, "NOTES.txt", "notes.TXT"},
        {"both exist, the mixed case typed", {"Notes.txt", "notes.txt"}, "Notes.txt", "Notes.txt"},
        {"both exist, the lower case typed", {"Notes.txt", "notes.txt"}, "notes.txt", "notes.txt"},
        {"both exist, neither typed", {"Notes.txt", "notes.txt"}, "NOTES.TXT", "notes.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const auto& name : c.on_disk) write_file(dir.file(name), name);
        run_editor({dir.file(c.typed)}, {});
        EXPECT_EQ(all_lines(), std::vector<std::string>{c.opened}) << c.name;
        EXPECT_EQ(std::string(editor.file_name), dir.file("notes.txt")) << c.name;
        EXPECT_NE(screen_row(1).find("/notes.txt"), std::string::npos) << c.name << screen_row(1);
        // The save goes to the file that was opened, and to no other.
        more_keys(text_keys("S") + key::F2);
        for (const auto& name : c.on_disk)
            EXPECT_EQ(read_file(dir.file(name)), name == c.opened ? "S" + name.substr(1) : name)
                << c.name << ": " << name;
    }
}

TEST(LoadSave, SaveReplacesTheFileAndKeepsItsMode) {
    TempDir dir;
    std::string path = dir.file("m.txt");
    write_file(path, "old");
    chmod(path.c_str(), 0640);
    run_editor({path}, {});
    editor.first_line->text[0] = 'n';  // an edit, made directly while editing commands are elsewhere
    editor.changed = 1;
    more_keys(key::F2);
    EXPECT_EQ(read_file(path), "nld");
    struct stat info;
    stat(path.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(editor.changed, 0);
}

TEST(LoadSave, SaveIntoAFullDiskLeavesTheOldFileAndStaysOpen) {
    TempDir dir;
    std::string path = dir.file("full.txt");
    std::string old;
    for (int i = 0; i < 100; ++i) old += std::string(48, 'o') + "\r\n";
    write_file(path, old);
    run_editor({path}, {});
    expand_all_lines();  // the lines are changed here directly, so they must be records
    for (TextLine* l = editor.first_line; l; l = next_line(l)) l->text[0] = 'N';
    // Grow the text past the limit: 40 lines of 150 characters.
    for (int i = 0; i < 40; ++i) {
        TextLine* line = new_blank_line();
        std::memset(line->text, 'w', 150);
        link_after(editor.first_line, line);
    }
    editor.changed = 1;
    more_keys_with_size_limit(key::F2 + key::Enter + key::Esc + key::Enter, 4096);
    EXPECT_EQ(read_file(path), old);
    EXPECT_EQ(editor.changed, 1);
    EXPECT_FALSE(editor.exit_requested);  // Esc, then Y (Enter) failed again: the editor stays
    EXPECT_EQ(folder_entries(dir.path).size(), 1u);  // no temporary file left behind
    EXPECT_EQ(row_at_end(1).substr(1, 47), "Unable to write file for save. Press any key...");
}

TEST(LoadSave, SaveWhereNoFileCanBeMadeSaysSo) {
    TempDir dir;
    std::string folder = dir.file("gone");
    mkdir(folder.c_str(), 0755);
    std::string path = folder + "/x.txt";
    write_file(path, "abc");
    run_editor({path}, {});
    unlink(path.c_str());
    rmdir(folder.c_str());  // even root cannot make a file in a folder that is gone
    editor.changed = 1;
    more_keys(key::F2);
    EXPECT_EQ(row_at_end(1).substr(1, 46), "Unable to open file for save. Press any key...");
    EXPECT_EQ(editor.changed, 1);
}

TEST(LoadSave, OutOfRecordsWhileLoading) {
    TempDir dir;
    write_file(dir.file("m.txt"), "1\r\n2\r\n3\r\n4\r\n5");
    set_line_limit(3);
    run_editor({dir.file("m.txt")}, key::Enter);
    set_line_limit(0);
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(check_invariants(), "");
}

TEST(LoadSave, EmptyExistingFileWithNoRecordsLeftStillHasOneLine) {
    TempDir dir;
    write_file(dir.file("e.txt"), "abc");
    set_line_limit(1);
    run_editor({dir.file("e.txt")}, {});
    more_keys(key::F3 + text_keys(dir.file("e.txt")) + key::Enter);
    set_line_limit(0);
    EXPECT_EQ(all_lines(), std::vector<std::string>{"abc"});
}

}  // namespace
