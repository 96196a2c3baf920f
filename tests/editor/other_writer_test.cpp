// A save after another program wrote the file: the editor asks before it
// overwrites, whatever the key that saves, and only for a change that is not
// its own. The bytes on disk are checked after every answer.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "editor_state.h"
#include "editor_harness.h"

namespace {

const std::string LOADED = "line one\r\nline two\r\n";
const std::string OURS = "mine one\r\nline two\r\n";  // "mine" typed over "line"
const std::string QUESTION = "File changed on disk since it was read. Save anyway? (y,N): ";
const std::string NOT_SAVED = "Not saved. Press any key...";

timespec modified(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mtim;
}

void set_modified(const std::string& path, timespec when) {
    timespec times[2] = {{0, UTIME_OMIT}, when};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// What another program does to the file between the load (or the editor's
// own save) and the save. Each leaves `theirs` on disk.
struct OtherWriter {
    const char* name;
    void (*act)(const std::string& path);
    std::string theirs;
    bool asked;
};

const OtherWriter writers[] = {
    {"size changed", [](const std::string& path) { write_file(path, LOADED + "theirs\r\n"); },
     LOADED + "theirs\r\n", true},
    // Same size, and a time one nanosecond on: only the time tells.
    {"same size, newer time", [](const std::string& path) {
         timespec was = modified(path);
         write_file(path, "LINE ONE\r\nLINE TWO\r\n");
         was.tv_nsec += 1;
         if (was.tv_nsec == 1000000000) was = {was.tv_sec + 1, 0};
         set_modified(path, was);
     }, "LINE ONE\r\nLINE TWO\r\n", true},
    // Another file of the same size and time under the name: only the inode tells.
    {"replaced by another file", [](const std::string& path) {
         timespec was = modified(path);
         write_file(path + ".new", "LINE ONE\r\nLINE TWO\r\n");
         set_modified(path + ".new", was);
         std::rename((path + ".new").c_str(), path.c_str());
     }, "LINE ONE\r\nLINE TWO\r\n", true},
    {"removed", [](const std::string& path) { unlink(path.c_str()); }, "", false},
    {"unchanged", [](const std::string&) {}, "", false},
};

// Where the editor's own stamp of the file comes from: the load, a save that
// renamed a new file over it, or a save in place (a file with a second name).
struct Start {
    const char* name;
    bool saved, in_place;
};
const Start starts[] = {{"after the load", false, false},
                        {"after a save", true, false},
                        {"after a save in place", true, true}};

struct Answer {
    const char* name;
    Keys keys;
    bool saves;
};
const Answer answers[] = {
    {"Y", text_keys("Y"), true},  {"y", text_keys("y"), true},          {"N", text_keys("N"), false},
    {"Esc", key::Esc, false},     {"Enter", key::Enter, false},        {"no key", {}, false},
};

// The editor on `path` with "mine" typed over "line", from the given start.
void edit(const TempDir& dir, const std::string& path, const Start& start) {
    write_file(path, LOADED);
    if (start.in_place) {
        ASSERT_EQ(link(path.c_str(), dir.file("second.txt").c_str()), 0);
    }
    run_editor({path}, start.saved ? text_keys("X") + key::F2 + key::Home + text_keys("mine") : text_keys("mine"));
    ASSERT_EQ(read_file(path), start.saved ? "Xine one\r\nline two\r\n" : LOADED);
}

TEST(OtherWriter, ASaveAsksOnlyAfterAnotherWritersChange) {
    for (const OtherWriter& w : writers)
        for (const Start& s : starts)
            for (const Answer& a : answers) {
                TempDir dir;
                std::string path = dir.file("t.txt");
                edit(dir, path, s);
                w.act(path);
                more_keys(key::F2 + (w.asked ? a.keys : Keys{}));
                std::string what = std::string(w.name) + ", " + s.name + ", " + a.name;
                bool saved = !w.asked || a.saves;
                EXPECT_EQ(read_file(path), saved ? OURS : w.theirs) << what;
                EXPECT_EQ(editor.changed, saved ? 0 : 1) << what;
                // A question where none belongs would meet the end of the
                // keys, a no, and leave the file unsaved: the bytes tell.
                std::string row = row_at_end(1);
                if (w.asked && a.keys.empty()) {
                    EXPECT_EQ(row.substr(1, QUESTION.size()), QUESTION) << what;
                } else if (!saved) {
                    EXPECT_EQ(row.substr(1, NOT_SAVED.size()), NOT_SAVED) << what;
                }
                // The editor's own save is no other writer's: the next one does not ask.
                if (saved) {
                    more_keys(key::Home + text_keys("MINE") + key::F2);
                    EXPECT_EQ(read_file(path), "MINE one\r\nline two\r\n") << what;
                }
            }
}

// Every key that saves asks; a leaving key whose save was refused stays.
TEST(OtherWriter, EverySavePathAsksAndARefusedLeaveStays) {
    struct SavePath {
        const char* name;
        Keys keys;
        bool leaves;
        std::string after_yes;  // row 1 once the keys ran out after Y; "" for the status line
    } paths[] = {
        {"F2", key::F2, false, ""},
        {"Alt-S", key::AltS, false, ""},
        {"Ctrl-K S", key::ctrl('K') + text_keys("S"), false, ""},
        {"Ctrl-K D", key::ctrl('K') + text_keys("D"), true, ""},
        {"Ctrl-K X", key::ctrl('K') + text_keys("x"), true, ""},
        {"Esc, Y", key::Esc + text_keys("Y"), true, ""},
        {"Alt-X, Enter", key::AltX + key::Enter, true, ""},
        {"Ctrl-K Q, y", key::ctrl('K') + text_keys("Q") + text_keys("y"), true, ""},
        {"F3, Y", key::F3 + text_keys("Y"), false, "Enter filename to load: "},
    };
    for (const SavePath& p : paths)
        for (bool yes : {true, false}) {
            TempDir dir;
            std::string path = dir.file("t.txt");
            write_file(path, LOADED);
            run_editor({path}, text_keys("mine"));
            write_file(path, "theirs\n");
            more_keys(p.keys + text_keys(yes ? "Y" : "N"));
            std::string what = std::string(p.name) + (yes ? ", yes" : ", no");
            EXPECT_EQ(read_file(path), yes ? OURS : "theirs\n") << what;
            EXPECT_EQ(editor.exit_requested, yes && p.leaves ? 1 : 0) << what;
            std::string row = row_at_end(1).substr(1);
            const std::string& expected = yes ? p.after_yes : NOT_SAVED;
            EXPECT_EQ(row.substr(0, expected.size()), expected) << what;
            // A refused save keeps the text for a later yes.
            if (!yes) {
                EXPECT_EQ(all_lines()[0], "mine one") << what;
                more_keys(key::F2 + text_keys("Y"));
                EXPECT_EQ(read_file(path), OURS) << what;
            }
        }
}

}  // namespace
