// The undo history: every changing command, then Alt-U, leaves the text,
// cursor, block and change flag as before it, and Alt-Y as after it; the
// saved step, the limits, a new load, the block of a later mark, and packed
// lines kept packed.
#include <gtest/gtest.h>

#include "editor_state.h"
#include "editor_harness.h"
#include "undo_history.h"
#include "test_hooks.h"

namespace {

using Lines = std::vector<std::string>;

using State = TextState;
State state_now() { return text_state(); }

const std::string FIVE = crlf({"one two", "\tthree", "four", "five", "six"});

Keys right(int n) { return repeat_keys(key::Right, n); }
Keys block(long from, long to) { return go(from) + key::F5 + go(to) + key::F6; }
const Keys yes = text_keys("y");

struct Command {
    const char* name;
    std::string bytes;
    Keys setup;
    Keys keys;
};

TEST(UndoHistory, EachChangingCommandIsUndoneAndRedone) {
    const std::vector<Command> commands = {
        {"a run of typing", FIVE, key::Ins + go(1) + key::End, text_keys("xyz")},
        {"typing in a tab's place", FIVE, key::Ins + go(2), text_keys("Q")},
        {"typing over", FIVE, go(1), text_keys("Q")},
        {"typing over a tab", FIVE, go(2), text_keys("Q")},
        {"Tab", FIVE, key::Ins + go(2), key::Tab},
        {"Ctrl-P", FIVE, go(1), key::ctrl('P') + Keys{1}},
        {"Del", FIVE, go(1), key::Del},
        {"Del on a tab", FIVE, go(2), key::Del},
        {"Del joining", FIVE, go(1) + key::End, key::Del},
        {"Backspace", FIVE, go(1) + right(2), key::Backspace},
        {"Backspace joining", FIVE, go(3), key::Backspace},
        {"Enter splitting", FIVE, key::Ins + go(1) + right(3), key::Enter},
        {"Enter appending in overwrite", FIVE, key::Ins + go(5), key::Enter},
        {"Ctrl-N", FIVE, go(3), key::ctrl('N')},
        {"Ctrl-N in a block", FIVE, block(2, 4) + go(3), key::ctrl('N')},
        {"Ctrl-Y", FIVE, go(3), key::ctrl('Y')},
        {"Ctrl-Y on a block's end", FIVE, block(2, 3) + go(3), key::ctrl('Y')},
        {"Ctrl-Y on the last line", FIVE, go(5), key::ctrl('Y')},
        {"Ctrl-Y on the only line", "only", {}, key::ctrl('Y')},
        {"Ctrl-E", FIVE, go(1) + right(3), key::ctrl('E')},
        {"Ctrl-Q Y", FIVE, go(2), key::ctrl('Q') + text_keys("Y")},
        {"Ctrl-U", FIVE, go(1) + text_keys("abc") + key::Home, key::ctrl('U')},
        {"block copy", FIVE, block(2, 3) + go(5), key::F9},
        {"block move down", FIVE, block(2, 3) + go(5), key::F10},
        {"block move up", FIVE, block(4, 5) + go(1), key::F10},
        {"block delete", FIVE, block(2, 3), key::F8 + yes},
        {"block delete from below", FIVE, block(2, 3) + go(5), key::F8 + yes},
        {"block delete of the whole text", FIVE, block(1, 5), key::F8 + yes},
        {"block delete of the only line", "only", key::F5 + key::F6, key::F8 + yes},
        {"replace all", FIVE, {}, key::ctrl('Q') + text_keys("AO\r0\rA ")},
        {"replace, one of two", FIVE, {}, key::ctrl('Q') + text_keys("AO\r0\rNY") + key::Esc + text_keys(" ")},
    };
    for (const Command& c : commands) {
        TempDir dir;
        open_text(dir, c.bytes, c.setup);
        State before = state_now();
        more_keys(c.keys);
        State after = state_now();
        ASSERT_NE(shown(before), shown(after)) << c.name << ": the command changed nothing";
        more_keys(key::AltU);
        EXPECT_EQ(shown(state_now()), shown(before)) << c.name << ", undone";
        EXPECT_EQ(check_invariants() + check_window(), "") << c.name << ", undone";
        more_keys(key::AltY);
        EXPECT_EQ(shown(state_now()), shown(after)) << c.name << ", redone";
        EXPECT_EQ(check_invariants() + check_window(), "") << c.name << ", redone";
    }
}

TEST(UndoHistory, CtrlUOnAnUntouchedLineKeepsNoStep) {
    TempDir dir;
    // The x is the last change; Ctrl-U on the next line, as the cursor found
    // it, must leave the x for the first Alt-U.
    open_text(dir, FIVE, text_keys("x") + key::Down + key::ctrl('U') + key::ctrl('U'));
    more_keys(key::AltU);
    EXPECT_EQ(all_lines()[0], "one two");
    EXPECT_EQ(editor.changed, 0);
}

TEST(UndoHistory, AReadInIsOneStep) {
    TempDir dir;
    write_file(dir.file("r.txt"), "in 1\r\nin 2\r\n");
    open_text(dir, FIVE, block(1, 2) + go(3));
    State before = state_now();
    more_keys(key::AltR + text_keys(dir.file("r.txt")) + key::Enter);
    State after = state_now();
    ASSERT_EQ(after.lines.size(), 8u);
    more_keys(key::AltU);
    EXPECT_EQ(shown(state_now()), shown(before));
    more_keys(key::AltY);
    EXPECT_EQ(shown(state_now()), shown(after));
}

TEST(UndoHistory, TheSavedStepIsUnchangedAndEveryOtherChanged) {
    TempDir dir;
    open_text(dir, FIVE, text_keys("a") + key::F2 + key::ctrl('N'));
    ASSERT_EQ(editor.changed, 1);
    // Undone to the text on disk, back past it, and forth again.
    for (auto [keys, changed] : std::vector<std::pair<Keys, int>>{
             {key::AltU, 0}, {key::AltU, 1}, {key::AltY, 0}, {key::AltY, 1}}) {
        more_keys(keys);
        EXPECT_EQ(editor.changed, changed);
        EXPECT_EQ(screen_text(1, 1, 80).find("Chng") != std::string::npos, changed == 1) << screen_row(1);
    }
}

TEST(UndoHistory, ANewChangeDropsTheUndoneStepsAndNothingToUndoDoesNothing) {
    TempDir dir;
    open_text(dir, FIVE, text_keys("a") + key::Down + text_keys("b"));
    more_keys(key::AltU + key::AltU + text_keys("c"));
    Lines now = all_lines();
    more_keys(key::AltY);
    EXPECT_EQ(all_lines(), now);
    more_keys(key::AltU + key::AltU);
    EXPECT_EQ(all_lines(), Lines({"one two", "~~~~~~~~three", "four", "five", "six"}));
    std::string row = screen_row(1);
    more_keys(key::AltU);
    EXPECT_EQ(all_lines(), Lines({"one two", "~~~~~~~~three", "four", "five", "six"}));
    EXPECT_EQ(screen_row(1), row);
}

TEST(UndoHistory, ALoadStartsANewHistory) {
    TempDir dir;
    write_file(dir.file("other.txt"), "other");
    open_text(dir, FIVE, text_keys("a") + key::F3 + text_keys("n") + text_keys(dir.file("other.txt")) + key::Enter);
    ASSERT_EQ(all_lines(), Lines({"other"}));
    more_keys(key::AltU);
    EXPECT_EQ(all_lines(), Lines({"other"}));
    EXPECT_EQ(undo_steps_held(), 0);
}

TEST(UndoHistory, PastItsLimitTheOldestStepsGoAndRowOneSaysSoOnce) {
    TempDir dir;
    open_text(dir, FIVE, {});
    set_undo_limits(3, 0);
    more_keys(key::ctrl('N') + key::ctrl('N') + key::ctrl('N'));
    EXPECT_EQ(screen_row(1).find("Undo history full"), std::string::npos);
    more_keys(key::ctrl('N'));
    EXPECT_NE(screen_row(1).find("Undo history full"), std::string::npos) << screen_row(1);
    more_keys(key::F2 + key::ctrl('N'));
    EXPECT_EQ(screen_row(1).find("Undo history full"), std::string::npos) << screen_row(1);
    more_keys(repeat_keys(key::AltU, 5));
    EXPECT_EQ(all_lines().size(), 7u);  // two of the five insertions stay
    set_undo_limits(0, 0);
}

// Once the steps that led away from the loaded text are gone, no undo comes
// back to it: Chng stays, and leaving asks.
TEST(UndoHistory, PastItsLimitTheLoadedTextIsNoLongerTheSavedOne) {
    TempDir dir;
    open_text(dir, FIVE, {});
    set_undo_limits(3, 0);
    more_keys(repeat_keys(key::ctrl('N'), 4) + repeat_keys(key::AltU, 3));
    set_undo_limits(0, 0);
    ASSERT_EQ(all_lines().size(), 6u);  // the first insertion cannot be undone
    EXPECT_EQ(editor.changed, 1);
    more_keys(key::Esc);
    EXPECT_FALSE(editor.exit_requested);
    EXPECT_EQ(screen_text(1, 2, 19), "File changed. Save?");
}

// A step larger than the byte limit on its own is still the newest step: it
// is kept, and undone.
TEST(UndoHistory, ANewestStepOverTheByteLimitStays) {
    TempDir dir;
    open_text(dir, numbered(40), {});
    Lines loaded = all_lines();
    set_undo_limits(0, 1);  // every step passes it
    more_keys(block(2, 39) + key::F8 + yes);
    ASSERT_EQ(all_lines(), Lines({"1", "40"}));
    EXPECT_EQ(undo_steps_held(), 1);
    more_keys(key::AltU);
    set_undo_limits(0, 0);
    EXPECT_EQ(all_lines(), loaded);
}

// A block marked after a step, with an end on a line that undoing the step
// takes out: that end goes to the nearest line still inside the block.
TEST(UndoHistory, ABlockEndOnALineTheUndoRemovesStaysInsideTheBlock) {
    struct Case {
        const char* name;
        Keys keys;  // a line inserted, then the block marked over it
        std::string flags;  // after Alt-U
        long begin, end;
    } cases[] = {
        {"end on the inserted line", go(3) + key::ctrl('N') + block(2, 3), "01000", 2, 2},
        {"begin on the inserted line", go(2) + key::ctrl('N') + block(2, 4), "01100", 2, 3},
    };
    for (const Case& c : cases) {
        TempDir dir;
        open_text(dir, FIVE, c.keys);
        ASSERT_EQ(all_lines().size(), 6u) << c.name;
        more_keys(key::AltU);
        EXPECT_EQ(all_lines().size(), 5u) << c.name;
        EXPECT_EQ(block_flags(), c.flags) << c.name;
        EXPECT_EQ(number_of(editor.block_begin), c.begin) << c.name;
        EXPECT_EQ(number_of(editor.block_end), c.end) << c.name;
        EXPECT_EQ(editor.block_marked, 1) << c.name;
    }
}

TEST(UndoHistory, ABlockMarkedAfterAStepFollowsItsLines) {
    TempDir dir;
    open_text(dir, FIVE, key::ctrl('Y') + block(2, 3));
    ASSERT_EQ(block_flags(), "0110");
    more_keys(key::AltU);
    EXPECT_EQ(block_flags(), "00110");  // still on "four" and "five"
    EXPECT_EQ(number_of(editor.block_begin), 3);
    more_keys(key::AltY);
    EXPECT_EQ(block_flags(), "0110");
}

TEST(UndoHistory, ADeletedBlockOfPackedLinesComesBackPacked) {
    TempDir dir;
    open_text(dir, numbered(3000, "line "), {});
    Lines loaded = all_lines();
    long packed = packed_line_count();
    more_keys(block(5, 2990) + key::F8 + yes);
    ASSERT_EQ(all_lines().size(), 14u);
    more_keys(key::AltU);
    EXPECT_EQ(all_lines(), loaded);
    EXPECT_GE(packed_line_count(), packed - 8);  // only the lines the commands stood on were made records
    more_keys(key::AltY + key::AltU);
    EXPECT_EQ(all_lines(), loaded);
}

// A replace over packed lines keeps them packed, in runs beside the ones it
// changed, whatever records, block ends and flags stand among them; the
// step gives back the very text, block and cursor each way, more than once.
TEST(UndoHistory, AReplaceOverPackedLinesIsUndoneAndRedone) {
    TempDir dir;
    std::vector<std::string> lines;
    for (int i = 1; i <= 3000; ++i)
        lines.push_back(i % 7 == 0 ? "\tno match " + std::to_string(i) : "the\tline " + std::to_string(i) + " the");
    // A block over lines 1000 to 1200, and records made by the cursor among the packed lines.
    open_text(dir, crlf(lines), block(1000, 1200) + go(1500) + go(2999) + go(1));
    long packed = packed_line_count();
    State before = state_now();
    more_keys(key::ctrl('Q') + text_keys("Athe\rTHE THE\rA "));
    State after = state_now();
    ASSERT_EQ(after.lines[1], "THE THE~line 2 THE THE");
    ASSERT_EQ(after.lines[6], "~~~~~~~~no match 7");
    EXPECT_GE(packed_line_count(), packed - 4);
    for (int round = 0; round < 2; ++round) {
        more_keys(key::AltU);
        EXPECT_EQ(shown(state_now()), shown(before)) << round;
        EXPECT_EQ(check_invariants() + check_window(), "") << round;
        more_keys(key::AltY);
        EXPECT_EQ(shown(state_now()), shown(after)) << round;
        EXPECT_EQ(check_invariants() + check_window(), "") << round;
    }
    EXPECT_GE(packed_line_count(), packed - 8);
}

}  // namespace
