// Outside text as both programs' messages show it: control bytes escaped,
// everything else as it is, long values cut at a character's start.
#include <gtest/gtest.h>

#include <string>

#include "outside_text.h"

namespace {

TEST(OutsideText, ControlBytesAreEscapedAndTheRestKept) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"f/\x1b]0;PWN\x07.txt", "f/\\e]0;PWN\\x07.txt"},
        {"\x1b[2J\x1b" "c", "\\e[2J\\ec"},
        {"a\0b"s, "a\\x00b"},
        {"\t\n\r\x7f", "\\x09\\x0a\\x0d\\x7f"},
        {"\xc2\x9b" "2J \xc2\x80 \xc2\x9f", "\\x9b2J \\x80 \\x9f"},  // C1 controls in UTF-8
        {"\x9b" "2J", "\\x9b2J"},                                   // and as a byte alone
        {"C:\\QM\\NEW", "C:\\QM\\NEW"},                             // a DOS path as typed
        {"caf\xc3\xa9 \xe2\x80\x99q \xf0\x9f\x98\x80 \xc2\xa0", "caf\xc3\xa9 \xe2\x80\x99q \xf0\x9f\x98\x80 \xc2\xa0"},
        {"\xc0\x9b \xe0\x82\x9b", "\\xc0\\x9b \\xe0\\x82\\x9b"},     // overlong forms are no characters
        {"\xed\xa0\x80 \xf4\x90\x80\x80", "\\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},  // a surrogate, past U+10FFFF
        {"\xe2\x80", "\\xe2\\x80"},                                 // cut short
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_text(c.text), c.shown) << c.shown;
}

TEST(OutsideText, LongValuesAreCutBeforeAWholeCharacter) {
    EXPECT_EQ(shown_text(std::string(100000, 'x')), std::string(SHOWN_VALUE_MAX, 'x') + "...");
    EXPECT_EQ(shown_text(std::string(SHOWN_VALUE_MAX, 'x')), std::string(SHOWN_VALUE_MAX, 'x'));
    // A character that would pass the limit is left out whole, also an escaped one.
    EXPECT_EQ(shown_text("abc\xc3\xa9", 4), "abc...");
    EXPECT_EQ(shown_text("abc\xc3\xa9", 5), "abc\xc3\xa9");
    EXPECT_EQ(shown_text("ab\x1b\x1b", 3), "ab\\e...");
    // The limit counts the text's own bytes, not their escapes.
    EXPECT_EQ(shown_text(std::string(SHOWN_PATH_MAX, '\x07'), SHOWN_PATH_MAX).size(), 4 * SHOWN_PATH_MAX);
}

}  // namespace
