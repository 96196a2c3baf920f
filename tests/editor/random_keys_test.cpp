// A long random sequence of keys over a small file with tabs (fixed seed),
// drawn from every key and two-key command of the key map except those that
// leave, save or touch other files. After every key: the invariants of the
// list, window, cursor, tab runs and block, and the screen showing the state.
#include <gtest/gtest.h>

#include <random>

#include "editor_state.h"
#include "editor_harness.h"
#include "load_save.h"
#include "undo_history.h"
#include "test_hooks.h"

namespace {

struct RandomKey {
    const char* name;
    Keys keys;
    int weight;
};

Keys k(std::initializer_list<Keys> parts) {
    Keys out;
    for (const Keys& part : parts) out = out + part;
    return out;
}

Keys ctrl_k(const char* second) { return key::ctrl('K') + text_keys(second); }
Keys ctrl_q(const char* second) { return key::ctrl('Q') + text_keys(second); }

// Commands that wait for more input get it in the same entry; a find ends
// with a key that takes its highlight away, as the next key of a user would.
const std::vector<RandomKey> alphabet = {
    {"a", text_keys("a"), 6},
    {"Z", text_keys("Z"), 2},
    {"blank", text_keys(" "), 3},
    {"digit", text_keys("7"), 1},
    {"Ctrl-A typed", {1}, 1},
    {"byte 200", {200}, 1},
    {"byte 255", {255}, 1},
    {"byte 127", {127}, 1},
    {"Ctrl-E", key::ctrl('E'), 1},
    {"Backspace", key::Backspace, 4},
    {"Tab", key::Tab, 3},
    {"Ctrl-L", k({key::ctrl('L'), key::Home}), 1},
    {"Enter", key::Enter, 3},
    {"Ctrl-N", key::ctrl('N'), 1},
    {"Ctrl-P x", k({key::ctrl('P'), text_keys("x")}), 1},
    {"Ctrl-P Tab", k({key::ctrl('P'), key::Tab}), 1},
    {"Ctrl-P Esc", k({key::ctrl('P'), key::Esc}), 1},
    {"Ctrl-P F1", k({key::ctrl('P'), key::F1}), 1},
    {"Ctrl-U", key::ctrl('U'), 1},
    {"Ctrl-Y", key::ctrl('Y'), 1},
    {"Ctrl-K 1", ctrl_k("1"), 1},
    {"Ctrl-K 2", ctrl_k("2"), 1},
    {"Ctrl-K 3", ctrl_k("3"), 1},
    {"Ctrl-K 4", ctrl_k("4"), 1},
    {"Ctrl-K B", ctrl_k("B"), 1},
    {"Ctrl-K b", ctrl_k("b"), 1},
    {"Ctrl-K C", ctrl_k("C"), 1},
    {"Ctrl-K H", ctrl_k("H"), 1},
    {"Ctrl-K K", ctrl_k("K"), 1},
    {"Ctrl-K V", ctrl_k("V"), 1},
    {"Ctrl-K Y, yes", k({ctrl_k("Y"), text_keys("Y")}), 1},
    {"Ctrl-K F1", k({key::ctrl('K'), key::F1}), 1},
    {"Ctrl-K Ctrl-B", k({key::ctrl('K'), key::ctrl('B')}), 1},
    {"Ctrl-Q 1", ctrl_q("1"), 1},
    {"Ctrl-Q 2", ctrl_q("2"), 1},
    {"Ctrl-Q 3", ctrl_q("3"), 1},
    {"Ctrl-Q 4", ctrl_q("4"), 1},
    {"Ctrl-Q F a", k({ctrl_q("F"), text_keys("a\r"), key::Right}), 1},
    {"Ctrl-Q I 3", k({ctrl_q("I"), text_keys("3\r")}), 1},
    {"Ctrl-Q Y", ctrl_q("Y"), 1},
    {"Ctrl-Q Z", ctrl_q("Z"), 1},
    {"Alt-F be", k({key::AltF, text_keys("be\r"), key::Home}), 1},
    {"Alt-F, empty reply", k({key::AltF, key::Enter}), 1},
    {"Alt-N", k({key::AltN, key::Left}), 1},
    {"F1", k({key::F1, text_keys(" ")}), 1},
    {"F4 5", k({key::F4, text_keys("5\r")}), 1},
    {"F4 999", k({key::F4, text_keys("999\r")}), 1},
    {"F4, empty reply", k({key::F4, key::Enter}), 1},
    {"F5", key::F5, 1},
    {"F6", key::F6, 1},
    {"F7", key::F7, 1},
    {"F8, yes", k({key::F8, text_keys("y")}), 1},
    {"F8, no", k({key::F8, text_keys("n")}), 1},
    {"F9", key::F9, 1},
    {"F10", key::F10, 1},
    {"Home", key::Home, 2},
    {"Up", key::Up, 4},
    {"PgUp", key::PgUp, 1},
    {"Left", key::Left, 4},
    {"Right", key::Right, 5},
    {"End", key::End, 3},
    {"Down", key::Down, 4},
    {"PgDn", key::PgDn, 1},
    {"Ins", key::Ins, 2},
    {"Del", key::Del, 3},
    {"Ctrl-PgDn", key::CtrlPgDn, 1},
    {"Ctrl-PgUp", key::CtrlPgUp, 1},
};

// Entries added after the alphabet above: each comes in from a stream of its
// own, so that adding one leaves every sequence as it was, but for the new
// entry's places in it.
const std::vector<RandomKey> later_keys = {
    {"Ctrl-End", key::CtrlEnd, 1},
    {"Ctrl-Home", key::CtrlHome, 1},
    {"Ctrl-Left", key::CtrlLeft, 2},
    {"Ctrl-Right", key::CtrlRight, 2},
    {"click in the text", key::click(14, 5), 1},
    {"click past the text", key::click(80, 24), 1},
    {"click on a tab", key::click(12, 3), 1},
    {"click on the status line", key::click(20, 1), 1},
    {"click on F5", key::click(35, 25), 1},
    {"click on F7", key::click(52, 25), 1},
    {"wheel up", key::WheelUp, 1},
    {"wheel down", key::WheelDown, 1},
};

uint32_t name_hash(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* p = name; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
}

// The entries of a run: `steps` of `first`, drawn by their weights from the
// seed's stream; before each of them every entry of `later` comes in or not,
// decided by a stream of the seed and its name, as often as it would if it
// were one more entry of `first`.
std::vector<const RandomKey*> random_entries(unsigned seed, int steps, const std::vector<RandomKey>& first,
                                             const std::vector<RandomKey>& later) {
    std::vector<int> weights;
    for (const RandomKey& entry : first) weights.push_back(entry.weight);
    std::mt19937 random(seed);
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    double total = 0;
    for (int weight : weights) total += weight;
    struct Stream {
        const RandomKey* entry;
        std::mt19937 random;
        std::bernoulli_distribution comes;
    };
    std::vector<Stream> streams;
    for (const RandomKey& entry : later) {
        std::seed_seq seeds{seed, name_hash(entry.name)};
        streams.push_back({&entry, std::mt19937(seeds), std::bernoulli_distribution(entry.weight / total)});
    }
    std::vector<const RandomKey*> out;
    for (int step = 0; step < steps; ++step) {
        for (Stream& stream : streams)
            if (stream.comes(stream.random)) out.push_back(stream.entry);
        out.push_back(&first[static_cast<size_t>(pick(random))]);
    }
    return out;
}

// Runs `steps` random entries of the alphabet, the later keys among them,
// over the file; "" or the first fault, with the entries that led to it.
// With records_only every line is made a record right after the load, as a
// load without packed lines would leave them.
std::string run_random_keys(const std::string& text, unsigned seed, int steps, long line_limit,
                            bool records_only = false) {
    static TempDir dir;
    write_file(dir.file("r.txt"), text);
    run_editor({dir.file("r.txt")}, {});
    if (records_only) expand_all_lines();
    std::string fault = check_invariants();
    if (!fault.empty()) return "after the load: " + fault;
    set_line_limit(line_limit);  // so that the out-of-memory paths run as well

    std::vector<const RandomKey*> entries = random_entries(seed, steps, alphabet, later_keys);
    std::vector<const char*> recent;
    for (size_t step = 0; step < entries.size() && fault.empty(); ++step) {
        const RandomKey& entry = *entries[step];
        recent.push_back(entry.name);
        if (recent.size() > 12) recent.erase(recent.begin());
        more_keys(entry.keys);
        fault = check_invariants() + check_window();
        if (editor.exit_requested) fault += "the editor ended; ";
        if (console.attr != 0x03) fault += "console colours left changed; ";
        if (!fault.empty()) {
            std::string trail;
            for (const char* name : recent) trail += std::string(name) + ", ";
            fault = "step " + std::to_string(step) + " (" + trail + "): " + fault;
        }
    }
    set_line_limit(0);
    return fault;
}

TEST(RandomKeys, AKeyAddedLaterLeavesTheSequencesAsTheyWere) {
    auto names = [](const std::vector<const RandomKey*>& entries, const char* left_out) {
        std::vector<std::string> out;
        for (const RandomKey* entry : entries)
            if (std::string(entry->name) != left_out) out.push_back(entry->name);
        return out;
    };
    std::vector<RandomKey> more = later_keys;
    more.push_back({"new", key::F3, 2});
    for (unsigned seed : {7u, 20240603u}) {
        std::vector<const RandomKey*> with_new = random_entries(seed, 3000, alphabet, more);
        EXPECT_EQ(names(with_new, "new"), names(random_entries(seed, 3000, alphabet, later_keys), "")) << seed;
        EXPECT_LT(names(with_new, "new").size(), with_new.size()) << seed << ": the new entry never came in";
    }
}

TEST(RandomKeys, EveryKeyKeepsTheInvariants) {
    std::string mixed = "alpha\tbeta\tgamma\r\n\tindented line\r\nshort\r\n" + std::string(100, 'w') +
                        "\tafter\r\n\t\tdouble\tend\r\n" + std::string(150, 'q') + "\r\nlast";
    EXPECT_EQ(run_random_keys(mixed, 20240603, 3000, 16), "");
}

TEST(RandomKeys, LongLinesNearColumn160) {
    // Lines that end within a tab or two of column 160, with tabs near the
    // end; none reaches 160 columns, so the file is writable.
    std::string text = std::string(140, 'a') + "\tz\r\n" + std::string(141, 'b') + "\tzz\t\r\n" +
                       std::string(150, 'c') + "\tzzz\r\n" + std::string(157, 'd') + "\r\n\t" +
                       std::string(140, 'e') + "\tx\r\n" + std::string(100, 'f') + "\t\t\t\t\t\tg\r\n" +
                       std::string(159, 'h') + "\r\n";
    EXPECT_EQ(run_random_keys(text, 7, 3000, 14), "");
}

// Rows with tabs and blanks at their ends, enough of them that runs of packed lines reach past the window.
std::string tabbed_rows(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += (i % 3 ? "row " : "\tbe row ") + std::to_string(i) + (i % 4 ? "\tx\r\n" : "  \r\n");
    return text;
}

// Alt-U as long as it changes anything takes a random run back to the file
// as loaded; Alt-Y as long as it changes anything gives the run's text again.
// Each step is undone and redone with the invariants kept.
std::string undo_and_redo_all(const std::vector<std::string>& loaded) {
    std::vector<std::string> edited = all_lines();
    int edited_changed = editor.changed;
    long steps = undo_steps_held();
    std::string fault;
    auto walk = [&](const Keys& keys, const char* name) {
        for (long k = 0; k <= steps && fault.empty(); ++k) {
            more_keys(keys);
            fault = check_invariants() + check_window();
            if (!fault.empty()) fault = std::string(name) + " " + std::to_string(k) + ": " + fault;
        }
    };
    walk(key::AltU, "undo");
    if (fault.empty() && all_lines() != loaded) fault = "the undos do not give the text as loaded";
    if (fault.empty() && editor.changed) fault = "changed after undoing everything";
    walk(key::AltY, "redo");
    if (fault.empty() && all_lines() != edited) fault = "the redos do not give the edited text";
    if (fault.empty() && editor.changed != edited_changed) fault = "changed differs after redoing everything";
    return fault;
}

TEST(RandomKeys, UndoingEverythingGivesTheLoadedTextAndRedoingItTheEditedOne) {
    std::string text = tabbed_rows(120);
    for (unsigned seed : {3u, 4u, 5u, 6u}) {
        static TempDir dir;
        write_file(dir.file("loaded.txt"), text);
        run_editor({dir.file("loaded.txt")}, {});
        std::vector<std::string> loaded = all_lines();
        // With a line limit, so that the refused and partial commands are among the steps.
        EXPECT_EQ(run_random_keys(text, seed, 600, seed % 2 ? 130 : 0), "") << seed;
        EXPECT_GT(undo_steps_held(), 20) << seed;
        EXPECT_EQ(undo_and_redo_all(loaded), "") << seed;
    }
}

// The screen, the lines, the cursor and what a save writes, after the run.
std::string final_state() {
    std::string out;
    for (int row = 1; row <= 25; ++row) {
        out += screen_row(row);
        for (int col = 1; col <= SCREEN_COLS; ++col) out += static_cast<char>(attr_at(col, row));
    }
    for (const std::string& line : all_lines()) out += line + "\n";
    out += std::to_string(editor.cursor_col) + "," + std::to_string(editor.cursor_row) + "," +
           std::to_string(editor.top_line_index) + "," + block_flags();
    if (!editor.read_only && save_file() == 0) out += read_file(editor.disk_name);
    return out;
}

TEST(RandomKeys, PackedLinesAnswerAsRecordsDo) {
    std::string text = tabbed_rows(400);
    for (unsigned seed : {11u, 12u, 13u, 15u}) {
        EXPECT_EQ(run_random_keys(text, seed, 300, 500), "") << seed;
        EXPECT_GT(packed_line_count(), 0) << seed << ": nothing was left packed to compare";
        std::string packed = final_state();
        EXPECT_EQ(run_random_keys(text, seed, 300, 500, true), "") << seed;
        EXPECT_EQ(packed, final_state()) << seed;
    }
}

}  // namespace
