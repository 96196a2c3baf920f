// Block files: the bytes a block write puts on disk, its refusals and its
// errors (the target never half-written), and the read-in: the lines made
// from the file's bytes, where they go, their highlight and remembered ends,
// and running out of records part of the way.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "editor_state.h"
#include "editor_harness.h"
#include "pty_harness.h"
#include "screen.h"
#include "test_hooks.h"
#include "window.h"

namespace {

// Alt-W opens the name prompt, the name goes in as typed characters and Enter ends the reply.
// Names are full paths in the test's own folder unless a test passes something else.
Keys write_keys(const std::string& name) { return key::AltW + text_keys(name) + key::Enter; }
Keys read_keys(const std::string& name) { return key::AltR + text_keys(name) + key::Enter; }

// Counts what a folder holds, without the entries "." and "..". A folder that cannot be opened
// gives 0, so a test that expects one or more entries still fails then.
int entries_in(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
        closedir(d);
    }
    return n;
}

// The message row as it stood when the keys ran out, from column 2.
std::string message_at_end(const std::string& expected) { return row_at_end(1).substr(1, expected.size()); }

// Each case marks lines begin to end of a fresh file, writes them out and compares the bytes on
// disk. The checks after that hold that a write changes nothing in the editor: the mark, the
// change flag and the cursor stay.
TEST(BlockWrite, BytesOfTheBlockFile) {
    struct Case {
        const char* what;
        std::string text;
        // Line numbers count from 1, and both ends belong to the block.
        long begin, end;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"three lines, no break after the last", "a\r\nb\r\nc", 1, 3, "a\r\nb\r\nc"},
        {"a line in the middle", "1\r\n2\r\n3", 2, 2, "2"},
        {"tabs come back, trailing blanks and tabs go", "x\r\n\tx  \r\ny\t\r\n   \r\nz", 2, 4, "\tx\r\ny\r\n"},
        {"two tabs", "\t\tq", 1, 1, "\t\tq"},
        {"the last lines of the text", "1\r\n2\r\n3\r\n", 2, 4, "2\r\n3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("t.txt"), c.text);
        run_editor({dir.file("t.txt")}, go(c.begin) + key::F5 + go(c.end) + key::F6 + go(1) +
                                            write_keys(dir.file("out.txt")));
        EXPECT_EQ(read_file(dir.file("out.txt")), c.bytes);
        EXPECT_EQ(editor.block_marked, 1);  // the block stays marked
        EXPECT_EQ(editor.changed, 0);
        EXPECT_EQ(cursor_line_number(), 1);
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
        // The two entries are t.txt and out.txt.
        EXPECT_EQ(entries_in(dir.path), 2);  // no temporary file left behind
    }
}

// The name is typed in upper case while the file on disk is in lower case. The old content is
// longer than the block, so a write that did not replace the whole file would leave a tail behind
// "keep".
TEST(BlockWrite, CtrlKWReplacesAnExistingFileReachedInAnyCase) {
    TempDir dir;
    write_file(dir.file("t.txt"), "keep\r\nthis");
    write_file(dir.file("out.txt"), "old text that is longer");
    run_editor({dir.file("t.txt")}, key::F5 + key::F6 + key::ctrl('K') + text_keys("w") +
                                        text_keys(dir.file("OUT.TXT")) + key::Enter);
    EXPECT_EQ(read_file(dir.file("out.txt")), "keep");
    // A second file under the typed spelling would mean that the existing one had not been found.
    EXPECT_FALSE(file_exists(dir.file("OUT.TXT")));
}

TEST(BlockWrite, ToTheEditedFileReplacesItOnDiskOnly) {
    TempDir dir;
    write_file(dir.file("t.txt"), "1\r\n2\r\n3");
    run_editor({dir.file("t.txt")}, go(2) + key::F5 + key::F6 + write_keys(dir.file("t.txt")));
    EXPECT_EQ(read_file(dir.file("t.txt")), "2");
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(editor.changed, 0);
}

// A block write reads the text and does not alter it, so the read-only state that stops a read-in
// does not stop this. The mode is set after the file is written, because the test must first fill
// it.
TEST(BlockWrite, WorksOnAReadOnlyFile) {
    TempDir dir;
    write_file(dir.file("r.txt"), "ro\r\ntext");
    chmod(dir.file("r.txt").c_str(), 0444);
    run_editor({dir.file("r.txt")}, key::F5 + go(2) + key::F6 + write_keys(dir.file("copy.txt")));
    EXPECT_EQ(editor.read_only, 1);
    EXPECT_EQ(read_file(dir.file("copy.txt")), "ro\r\ntext");
}

TEST(BlockWrite, NothingMarkedOrAnEmptyReplyDoesNothing) {
    TempDir dir;
    write_file(dir.file("t.txt"), "1\r\n2");
    // F7 hides the block but keeps its ends remembered. Remembered ends alone must not be enough
    // for a write.
    run_editor({dir.file("t.txt")}, key::F5 + key::F6 + key::F7);
    more_keys(key::AltW + key::ctrl('K') + text_keys("W"));
    EXPECT_FALSE(console.end_seen);  // no prompt waited for a reply

    // Here a block is marked and the prompt does open, but Enter comes with no name typed. The
    // folder must still hold t.txt alone.
    run_editor({dir.file("t.txt")}, key::F5 + key::F6 + key::AltW + key::Enter);
    EXPECT_EQ(entries_in(dir.path), 1);
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
    EXPECT_FALSE(console.end_seen);
}

TEST(BlockWrite, TargetThatCannotBeOpened) {
    TempDir dir;
    write_file(dir.file("t.txt"), "1\r\n2");
    write_file(dir.file("locked.txt"), "locked");
    chmod(dir.file("locked.txt").c_str(), 0444);
    // Three ways for the open to fail: a folder on the path that does not exist, a file without
    // write permission, and a name that is itself a folder.
    for (const std::string& name : {dir.file("no/such/folder.txt"), dir.file("locked.txt"), dir.path}) {
        SCOPED_TRACE(name);
        run_editor({dir.file("t.txt")}, key::F5 + key::F6 + write_keys(name));
        // The row is read as it stood when the keys ran out, since the message is gone again once
        // the editor goes on.
        EXPECT_EQ(message_at_end("Unable to open file. Press any key..."), "Unable to open file. Press any key...");
        more_keys(key::Enter);
        EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
    }
    EXPECT_EQ(read_file(dir.file("locked.txt")), "locked");
}

// The target must keep its old content when a write fails after it has begun. The block is
// therefore made larger than the size limit set for the write.
TEST(BlockWrite, WriteErrorLeavesTheTargetWhole) {
    TempDir dir;
    std::string text;
    for (int i = 0; i < 40; ++i) text += std::string(150, 'w') + "\r\n";
    write_file(dir.file("t.txt"), text);
    write_file(dir.file("out.txt"), "the old block");
    run_editor({dir.file("t.txt")}, key::F5);
    // The cursor is moved by setting the fields directly. Current line, top line and top index
    // must change together: the cursor is still on row 2, the first text row, so the line it is on
    // has to be the top line as well.
    editor.current_line = editor.top_line = line_at(40);  // the last line, on row 2
    editor.top_line_index = 40;
    more_keys(key::F6);
    // With no block marked the write would be refused before it began, and the checks below would
    // say nothing about a failed write.
    ASSERT_EQ(editor.block_marked, 1);
    more_keys_with_size_limit(write_keys(dir.file("out.txt")), 4096);
    EXPECT_EQ(message_at_end("Unable to write block to file. Press any key..."), "Unable to write block to file. Press any key...");
    EXPECT_EQ(read_file(dir.file("out.txt")), "the old block");
    // Only t.txt and out.txt remain; whatever part of the block was written has been removed.
    EXPECT_EQ(entries_in(dir.path), 2);
}

struct ReadCase {
    const char* what;
    std::string bytes;
    // The expected lines as all_lines() gives them, with each cell of tab fill shown as ~.
    std::vector<std::string> inserted;
};

TEST(ReadIn, LinesMadeFromTheFile) {
    // A file gives one line more than it has breaks. A CR ends the line together with the byte
    // after it: LF is dropped there, another byte stays on the line that ends, so "a\rb\nc" gives
    // "ab" and "\nc". Tabs fill up to the next multiple of eight, six cells after "ab". The NUL
    // case passes its length, as a plain C string would stop at the NUL.
    const std::vector<ReadCase> cases = {
        {"two lines ending in CR LF give three", "x\r\ny\r\n", {"x", "y", ""}},
        {"no break at the end", "x\r\ny", {"x", "y"}},
        {"an empty file gives one empty line", "", {""}},
        {"a line of 159 columns comes whole", std::string(159, 'b') + "\r\nz", {std::string(159, 'b'), "z"}},
        {"tabs become tab fill", "\tq\r\nab\tc", {"~~~~~~~~q", "ab~~~~~~c"}},
        {"a stored 0xFF is a tab too", "a\xff" "b", {"a~~~~~~~b"}},
        {"NUL becomes a blank", std::string("a\0b", 3), {"a b"}},
        {"a lone CR ends the line, the byte after it stays", "a\rb\nc", {"ab", "\nc"}},
        {"LF alone is a character", "p\nq", {"p\nq"}},
        {"Ctrl-Z is a character", "end\x1a", {"end\x1a"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_file(dir.file("t.txt"), numbered(4));
        write_file(dir.file("in.txt"), c.bytes);
        run_editor({dir.file("t.txt")}, {});
        // The cursor starts in column 6, so that the column 1 expected afterwards is a real move.
        place(3, 4, 6);
        more_keys(read_keys(dir.file("in.txt")));
        std::vector<std::string> want = {"1", "2"};
        want.insert(want.end(), c.inserted.begin(), c.inserted.end());
        want.push_back("3");
        want.push_back("4");
        EXPECT_EQ(all_lines(), want);
        size_t n = c.inserted.size();
        // One digit for each line, 1 for a highlighted one: the inserted lines and no others.
        EXPECT_EQ(block_flags(), "00" + std::string(n, '1') + "00");
        // The inserted lines are highlighted yet do not count as a marked block. Only their ends
        // are remembered, ready for F5 or F6.
        EXPECT_EQ(editor.block_marked, 0);
        EXPECT_EQ(number_of(editor.block_begin), 3);
        // Three inserted lines stand at 3 to 5, and 2 + 3 is 5.
        EXPECT_EQ(number_of(editor.block_end), 2 + static_cast<long>(n));
        EXPECT_EQ(cursor_line_number(), 3);  // the first inserted line, on the same row
        EXPECT_EQ(editor.cursor_row, 4);
        EXPECT_EQ(editor.cursor_col, 1);
        EXPECT_EQ(editor.changed, 1);
        EXPECT_EQ(editor.read_only, 0);
        EXPECT_FALSE(console.end_seen);  // no message was shown
        // The undo copy has to belong to the line the cursor is on now, not to the line it was on
        // before the read-in.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(editor.undo_text)),
                  std::string(reinterpret_cast<char*>(editor.current_line->text)));
        EXPECT_EQ(check_invariants(), "");
        EXPECT_EQ(check_window(), "");
    }
}

TEST(ReadIn, HighlightedOnScreenAndScrolledBackToTheLeft) {
    TempDir dir;
    write_file(dir.file("t.txt"), numbered(30));
    write_file(dir.file("in.txt"), "new\r\nlines");
    run_editor({dir.file("t.txt")}, {});
    place(20, 2, 30);
    editor.scroll_col = 8;
    more_keys(read_keys(dir.file("in.txt")));
    EXPECT_EQ(editor.scroll_col, 0);
    EXPECT_EQ(editor.top_line, editor.current_line);  // the new line took the top row
    EXPECT_EQ(screen_text(2, 1, 6), "new   ");
    EXPECT_EQ(screen_text(3, 1, 6), "lines ");
    EXPECT_EQ(screen_text(4, 1, 6), "20    ");
    for (int col : {1, 40, 80}) {
        EXPECT_EQ(attr_at(col, 2), attr(BLACK, GREEN));
        EXPECT_EQ(attr_at(col, 3), attr(BLACK, GREEN));
        EXPECT_EQ(attr_at(col, 4), attr(CYAN, BLACK));
    }
    // Column, then line: the first inserted line has taken number 20.
    EXPECT_EQ(screen_text(1, 12, 8), "  1:20  ");
    EXPECT_EQ(screen_text(1, 35, 4), "Chng");
}

TEST(ReadIn, OnTheFirstLineBecomesTheFirstLine) {
    TempDir dir;
    write_file(dir.file("t.txt"), "old");
    write_file(dir.file("in.txt"), "top");
    run_editor({dir.file("t.txt")}, read_keys(dir.file("in.txt")));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"top", "old"}));
    // The list has to start at the new record, or a walk from the first line would miss it.
    EXPECT_EQ(line_text(editor.first_line), "top");
    EXPECT_EQ(check_invariants(), "");
}

TEST(ReadIn, HidesTheBlockAndItsEndsMarkTheInsertedLines) {
    TempDir dir;
    write_file(dir.file("t.txt"), numbered(6));
    write_file(dir.file("in.txt"), "a\r\nb\r\nc");
    // Lines 1 to 2 marked, then the read-in at line 5.
    run_editor({dir.file("t.txt")}, key::F5 + go(2) + key::F6 + go(5) + read_keys(dir.file("in.txt")));
    EXPECT_EQ(block_flags(), "000011100");
    more_keys(key::F8);  // nothing marked: no question, no delete
    EXPECT_FALSE(console.end_seen);
    EXPECT_EQ(all_lines().size(), 9u);
    // F5 sets the begin where it already was, and together with the remembered end this marks the
    // inserted lines. One key is then enough to make them a block that F8 can take out again.
    more_keys(key::F5);  // on the first inserted line
    EXPECT_EQ(editor.block_marked, 1);
    EXPECT_EQ(block_flags(), "000011100");
    more_keys(key::F8 + text_keys("y"));
    EXPECT_EQ(all_lines(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));

    run_editor({dir.file("t.txt")}, go(5) + read_keys(dir.file("in.txt")) + go(7) + key::F6);
    EXPECT_EQ(editor.block_marked, 1);  // F6 on the last inserted line does it too
    EXPECT_EQ(block_flags(), "000011100");
}

// Both ways to the command are tried, Alt-R and Ctrl-K r. The r must not end up in the text
// either.
TEST(ReadIn, RefusedOnAReadOnlyFile) {
    TempDir dir;
    write_file(dir.file("r.txt"), "ro");
    write_file(dir.file("in.txt"), "x");
    chmod(dir.file("r.txt").c_str(), 0444);
    run_editor({dir.file("r.txt")}, key::AltR + key::ctrl('K') + text_keys("r"));
    EXPECT_FALSE(console.end_seen);  // no prompt waited for a reply
    EXPECT_EQ(all_lines(), std::vector<std::string>{"ro"});
}

TEST(ReadIn, FileThatCannotBeOpenedChangesNothing) {
    TempDir dir;
    write_file(dir.file("t.txt"), numbered(4));
    run_editor({dir.file("t.txt")}, go(2) + key::F5 + key::F6 + key::ctrl('K') + text_keys("R") +
                                        text_keys(dir.file("missing.txt")) + key::Enter);
    EXPECT_EQ(message_at_end("Unable to open file. Press any key..."), "Unable to open file. Press any key...");
    EXPECT_EQ(all_lines().size(), 4u);
    // The old block is given up only once the file has been opened, so a failed open leaves its
    // mark and its highlight.
    EXPECT_EQ(editor.block_marked, 1);  // not yet hidden
    EXPECT_EQ(block_flags(), "0100");
    EXPECT_EQ(editor.changed, 0);

    run_editor({dir.file("t.txt")}, key::AltR + key::Enter);  // an empty reply
    EXPECT_EQ(all_lines().size(), 4u);
    EXPECT_EQ(screen_text(1, 2, 10), "QM Editor ");
    EXPECT_EQ(editor.changed, 0);
}

// A read-in that memory cannot carry whole is not made, whether memory runs
// out part way or at its first line: the text, the block, the cursor and the
// change flag stay as they were, and row 1 says why.
TEST(ReadIn, WithoutMemoryForEveryLineNothingIsReadIn) {
    // The text takes four line records and the file needs four more. A limit of 6 leaves room for
    // two of them, so memory runs out part way; a limit of 4 fails at the first.
    for (long limit : {6, 4}) {
        TempDir dir;
        write_file(dir.file("t.txt"), numbered(4));
        write_file(dir.file("in.txt"), "a\r\nb\r\nc\r\nd");
        run_editor({dir.file("t.txt")}, go(1) + key::F5 + go(3) + key::F6);
        place(2, 3, 5);
        // The records themselves are kept for comparison, since line numbers alone would not show
        // that an end had been replaced.
        TextLine* begin = editor.block_begin;
        TextLine* end = editor.block_end;
        set_line_limit(limit);
        more_keys(read_keys(dir.file("in.txt")));
        // 0 lifts the limit, which would otherwise still hold for the later tests.
        set_line_limit(0);
        const std::string message = "* Not enough memory to load entire file * - Press any key...";
        EXPECT_EQ(message_at_end(message), message) << limit;
        EXPECT_EQ(all_lines(), (std::vector<std::string>{"1", "2", "3", "4"})) << limit;
        EXPECT_EQ(block_flags(), "1110") << limit;
        EXPECT_EQ(editor.block_begin, begin) << limit;
        EXPECT_EQ(editor.block_end, end) << limit;
        EXPECT_EQ(editor.block_marked, 1) << limit;
        EXPECT_EQ(cursor_line_number(), 2) << limit;
        // A read-in that succeeds goes to column 1; this one must not move the cursor at all.
        EXPECT_EQ(text_col(), 5) << limit;
        EXPECT_EQ(editor.changed, 0) << limit;
        // The records made before memory ran out have been given back.
        EXPECT_EQ(live_line_count(), 4) << limit;
        EXPECT_EQ(check_invariants() + check_window(), "") << limit;
    }
}

// As a user sees it in a real terminal: both prompts, the file written and
// the lines read in.
TEST(BlockWrite, InARealTerminal) {
    TempDir dir;
    write_file(dir.file("t.txt"), numbered(3));
    write_file(dir.file("in.txt"), "new");
    PtyRun run;
    ASSERT_TRUE(start_qme_in(run, dir, "t.txt")) << pty_screen(run);
    pty_send(run, "\x1b[15~" "\x1b[B" "\x1b[17~" "\x1bw");  // F5, Down, F6, Alt-W
    ASSERT_TRUE(pty_wait_row(run, 1, " Enter name of file to write block to:")) << pty_screen(run);
    pty_send(run, "out.txt\r");
    ASSERT_TRUE(pty_wait_text(run, "QM Editor")) << pty_screen(run);
    pty_send(run, "\x1br");  // Alt-R
    ASSERT_TRUE(pty_wait_row(run, 1, " Enter name of file to read in:")) << pty_screen(run);
    pty_send(run, "in.txt\r");
    ASSERT_TRUE(pty_wait_row(run, 3, "new")) << pty_screen(run);
    // The wait above looks for text only, so the screen has to come to rest before its colours are
    // read.
    pty_settle(run);
    EXPECT_EQ(pty_cell(run, 3, 1).bg, 2);
    EXPECT_EQ(pty_cell(run, 2, 1).bg, 0);  // the old block was hidden
    EXPECT_EQ(read_file(dir.file("out.txt")), "1\r\n2");
    // The read-in has changed the text, so Alt-X is followed by n to leave without saving.
    pty_send(run, "\x1bx" "n");
    EXPECT_EQ(pty_wait_exit(run), 0);
}

}  // namespace
