// Input scripts and host options: the language, its errors with line
// numbers, the pacing that keeps a script from running ahead of the program,
// and whole headless runs of the widget demo with their exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/key_queue.h"
#include "ui/keyboard.h"
#include "ui/script.h"
#include "ui_test_support.h"

namespace {

using ui_test::ProcessRun;
using ui_test::read_shot;
using ui_test::run_process;
using ui_test::temp_path;

// Parses one line and hands back the key bytes of its single command. A line that yields no
// command, several, or one of another kind gives an empty list, which can't match the non-empty
// lists expected below, so the comparison fails as well.
std::vector<uint8_t> keys_of(const std::string& line) {
    Script s;
    std::string error;
    EXPECT_EQ(script_parse(line, s, error), 0) << line << ": " << error;
    if (s.commands.size() != 1 || s.commands[0].op != ScriptOp::Keys) return {};
    return s.commands[0].keys;
}

TEST(ScriptParseTest, KeysTextAndCodes) {
    struct Case {
        const char* line;
        std::vector<uint8_t> keys;
    };
    // Extended keys are two bytes, a 0 and then the scan code, and a count repeats the whole pair:
    // LEFT 3 becomes six bytes. Command and key names match in either case, but a single character
    // keeps the case it was written in, so "key a" gives 'a' and not 'A'.
    const Case cases[] = {
        {"key ENTER", {13}},
        {"KEY esc", {27}},
        {"key a", {'a'}},
        {"key \\", {'\\'}},
        {"key #", {'#'}},
        {"key del", {0, 83}},
        {"key LEFT 3", {0, 75, 0, 75, 0, 75}},
        {"key F10", {0, 68}},
        {"key shift-tab", {0, 15}},
        {"key ctrl-c", {3}},
        {"key BACKSPACE 2", {8, 8}},
        {"text D:\\QM NEW", {'D', ':', '\\', 'Q', 'M', ' ', 'N', 'E', 'W'}},
        {"  text  two", {' ', 't', 'w', 'o'}},  // everything after the one space
        {"code 0 83 13", {0, 83, 13}},
        {"code 0x1B", {27}},
    };
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.line), c.keys) << c.line;
}

TEST(ScriptParseTest, MouseWaitScreenshotCommentsAndLineEnds) {
    Script s;
    std::string error;
    const char* text =
        "# a comment\r\n"
        "\r\n"
        "move 10 20\r\n"
        "press\n"
        "press 5 6 right\n"
        "release middle\n"
        "click 300 175\n"
        "wait 250\n"
        "screenshot out.png\n";
    ASSERT_EQ(script_parse(text, s, error), 0) << error;
    // Must stop the test on a wrong count, because the checks below index up to commands[6].
    ASSERT_EQ(s.commands.size(), 7u);
    EXPECT_EQ(s.commands[0].op, ScriptOp::Move);
    EXPECT_EQ(s.commands[0].x, 10);
    EXPECT_EQ(s.commands[0].y, 20);
    EXPECT_EQ(s.commands[0].line, 3);
    EXPECT_EQ(s.commands[1].op, ScriptOp::Press);
    EXPECT_EQ(s.commands[1].x, -1);  // where the pointer is
    // Buttons are numbered 0 left, 1 right, 2 middle; a press that names none gets 0.
    EXPECT_EQ(s.commands[1].button, 0);
    EXPECT_EQ(s.commands[2].x, 5);
    EXPECT_EQ(s.commands[2].button, 1);
    EXPECT_EQ(s.commands[3].op, ScriptOp::Release);
    EXPECT_EQ(s.commands[3].button, 2);
    EXPECT_EQ(s.commands[4].op, ScriptOp::Click);
    EXPECT_EQ(s.commands[5].ms, 250);
    EXPECT_EQ(s.commands[6].path, "out.png");
}

TEST(ScriptParseTest, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each text has one wrong line. The first has a valid command before it and the "wait -5" one
    // has two empty lines, which shows that the number in the message counts every line of the
    // text, not only commands or errors.
    const Case cases[] = {
        {"key ENTER\nklick 1 2", "line 2: unknown command 'klick'"},
        {"key ENTRE", "line 1: unknown key 'ENTRE'"},
        {"key", "line 1: use: key NAME [COUNT]"},
        {"key A 0", "line 1: use: key NAME [COUNT]"},
        {"text", "line 1: text needs a string"},
        {"code 300", "line 1: bad key code '300'"},
        {"code", "line 1: code needs at least one number"},
        {"move 10", "line 1: use: move X Y"},
        {"click", "line 1: needs X and Y"},
        {"press 1 2 thumb", "line 1: unknown button 'thumb'"},
        {"press 1 2 left 4", "line 1: too many arguments"},
        {"\n\nwait -5", "line 3: use: wait MS"},
        {"screenshot", "line 1: use: screenshot FILE.png"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the case before can't satisfy the comparison.
        Script s;
        std::string error;
        EXPECT_EQ(script_parse(c.text, s, error), -1) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

class ScriptRunTest : public ui_test::Headless {};

// The script gives its next command only when the program has read every key
// it gave before, one command per input check.
TEST_F(ScriptRunTest, NeverRunsAheadOfTheProgram) {
    ui_test::start_headless("text AB\nkey ENTER\nmove 100 50\nkey X");
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(keyboard_pending(), 2);
    // Keys are still unread, so this check answers 1 without taking the next command; the count
    // would be 3 if it had queued Enter.
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(keyboard_pending(), 2);  // Enter waits behind A and B
    EXPECT_EQ(read_bios_key(), 'A');
    EXPECT_EQ(read_bios_key(), 'B');
    // A and B are both read now, so this check is the first that may take "key ENTER".
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_bios_key(), 13);
    EXPECT_EQ(key_waiting(), 0);  // this check moved the pointer
    EXPECT_EQ(mouse_driver.x, 100);
    EXPECT_EQ(key_waiting(), 1);
    EXPECT_EQ(read_bios_key(), 'X');
    EXPECT_FALSE(host_input_ended());
    // Reading the last key doesn't end the input; it ends at the next check, which finds nothing
    // queued and no command left.
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_TRUE(host_input_ended());
    EXPECT_STREQ(host_end_reason(), "the script ended while the program was waiting for input");
    EXPECT_EQ(read_bios_key(), 0);  // every wait gives up at once
}

TEST_F(ScriptRunTest, WaitsPassOnTheVirtualClock) {
    ui_test::start_headless("wait 1000\nkey A");
    // Moves the clock without an input check, so the script's wait has not begun yet. It begins at
    // 600 and is due at 1600, not at 1000.
    delay_ms(600);
    EXPECT_EQ(key_waiting(), 0);  // the wait starts at this first check, at 600
    EXPECT_EQ(host_now_ms(), 601);  // a check that finds nothing costs a millisecond
    // 601 + 998 = 1599, one short of the end. The check that finds nothing there costs the last
    // millisecond, and the one after it gets the key.
    delay_ms(998);
    EXPECT_EQ(key_waiting(), 0);  // 1599: not over yet
    EXPECT_EQ(key_waiting(), 1);  // 1600
}

TEST_F(ScriptRunTest, AScreenshotThatCannotBeWrittenEndsTheRun) {
    ui_test::start_headless("screenshot /nonexistent-dir/x.png\nkey A");
    // The failed write ends the input at once, so the "key A" after it is never delivered.
    EXPECT_EQ(key_waiting(), 0);
    EXPECT_TRUE(host_input_ended());
    EXPECT_STREQ(host_end_reason(), "cannot write the screenshot /nonexistent-dir/x.png");
}

TEST(HostOptionsTest, TakesOnlyItsOwnArgumentsAndTheirValues) {
    // The file has to exist with a valid script before the options are parsed, since --script
    // loads it during parsing; the single command counted below comes from it.
    std::string script_path = temp_path("options.script");
    FILE* f = fopen(script_path.c_str(), "w");
    fputs("key ENTER\n", f);
    fclose(f);
    std::vector<std::string> args = {"qminst", "--drive", "C=/tmp", "--scale", "3", "--aspect", "--headless",
                                     "--script", script_path, "--screenshot", "s.png", "--no-mouse", "--help"};
    // These pointers lead into the strings of args, so args must stay unchanged while argv is in
    // use.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::vector<bool> consumed;
    std::string error;
    ASSERT_EQ(parse_host_options(static_cast<int>(argv.size()), argv.data(), consumed, error), 0) << error;
    // One flag per argument, the program name included. --drive with its value and --help stay
    // false, which leaves them for the program's own parsing.
    const std::vector<bool> expected = {false, false, false, true, true, true, true,
                                        true,  true,  true,  true, true, false};
    EXPECT_EQ(consumed, expected);
    EXPECT_EQ(host.options.scale, 3);
    EXPECT_TRUE(host.options.aspect && host.options.headless && host.options.no_mouse);
    EXPECT_EQ(host.options.screenshot_file, "s.png");
    EXPECT_EQ(script.commands.size(), 1u);
    // The parsed script is global; its Enter would otherwise still be loaded after this test.
    script_clear();
}

TEST(HostOptionsTest, BadValuesAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"qminst", "--scale", "0"}, "--scale takes a whole number from 1 to 8"},
        {{"qminst", "--scale", "2x"}, "--scale takes a whole number from 1 to 8"},
        {{"qminst", "--script"}, "--script needs a value"},
        {{"qminst", "--script", "/nonexistent/run.script"}, "cannot read script /nonexistent/run.script"},
    };
    // Copied rather than referenced: argv needs writable characters, and the table is const.
    for (Case c : cases) {
        std::vector<char*> argv;
        for (std::string& a : c.args) argv.push_back(a.data());
        std::vector<bool> consumed;
        std::string error;
        EXPECT_EQ(parse_host_options(static_cast<int>(argv.size()), argv.data(), consumed, error), -1);
        EXPECT_EQ(error, c.error);
    }
    // Parsing writes to the global options, so the defaults are put back for whatever runs next.
    host.options = default_host_options();
}

// Whole runs of the widget demo: a text field, then a message box.
class DemoRunTest : public ::testing::Test {
protected:
    std::string write_script(const std::string& text) {
        std::string path = temp_path("demo.script");
        FILE* f = fopen(path.c_str(), "w");
        fputs(text.c_str(), f);
        // Closing flushes the text to disk before the path goes to another process that reads it.
        fclose(f);
        return path;
    }
};

TEST_F(DemoRunTest, AFinishedScriptEndsNormally) {
    std::string shot = temp_path("demo_end.png");
    // A picture left by an earlier run would let the check below pass without a new one being
    // written.
    std::remove(shot.c_str());
    // The first Enter finishes the text field and the second closes the message box. The field's
    // text comes out in capitals: a:\x is typed and A:\X is printed.
    ProcessRun r = run_process({QMINST_WIDGET_DEMO, "--headless", "--script",
                                write_script("text a:\\x\nkey ENTER\nkey ENTER\n"), "--screenshot", shot});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Got A:\\X\n");
    int w = 0, h = 0;
    EXPECT_FALSE(read_shot(shot, &w, &h).empty());
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 350);
}

TEST_F(DemoRunTest, AScriptThatEndsWhileTheProgramWaitsEndsTheRunWithCodeTwo) {
    std::string shot = temp_path("demo_stuck.png");
    std::remove(shot.c_str());
    // No Enter follows the text, so the field is still waiting when the script runs out.
    ProcessRun r = run_process(
        {QMINST_WIDGET_DEMO, "--headless", "--script", write_script("text ab\n"), "--screenshot", shot}, {}, 10000);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "widget_demo: the script ended while the program was waiting for input\n");
    EXPECT_FALSE(read_shot(shot).empty());  // the screen at the end is still written
}

TEST_F(DemoRunTest, BadScriptIsReportedBeforeAnythingRuns) {
    // The first line is valid and the second is not; the script is refused as a whole. The exit
    // code is the same 2 as for a script that ends too early, so the message is what tells the two
    // apart.
    ProcessRun r = run_process({QMINST_WIDGET_DEMO, "--headless", "--script", write_script("key A\nwiat 5\n")});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("line 2: unknown command 'wiat'"), std::string::npos) << r.err;
}

TEST_F(DemoRunTest, WithoutADisplayThereIsNoGraphicsMode) {
    // Runs without --headless, so a real display is needed. Its absence exits with 1, distinct
    // from the 2 used for script trouble.
    ProcessRun r = run_process({QMINST_WIDGET_DEMO}, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, 10000);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "widget_demo: no graphics mode available\n");
}

}  // namespace
