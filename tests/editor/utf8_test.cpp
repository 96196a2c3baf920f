// The editor's UTF-8 codec: every code point round-trips, malformed bytes are
// told apart as the key decoder and the file readers need them, and the fast
// path for common characters agrees with the whole decoder on every input.
#include <gtest/gtest.h>

#include <string>

#include "console/utf8.h"

namespace {

TEST(Utf8, EveryCodePointComesBackWithItsLength) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        uint8_t bytes[UTF8_MAX];
        int n = utf8_encode(c, bytes);
        ASSERT_EQ(n, c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4) << std::hex << uint32_t{c};
        ASSERT_EQ(utf8_length(bytes[0]), n) << std::hex << uint32_t{c};
        Utf8Char back = utf8_decode(bytes, static_cast<size_t>(n));
        ASSERT_EQ(back.status, Utf8Status::Valid) << std::hex << uint32_t{c};
        ASSERT_EQ(back.length, n) << std::hex << uint32_t{c};
        ASSERT_EQ(uint32_t{back.code_point}, uint32_t{c}) << std::hex << uint32_t{c};
    }
}

TEST(Utf8, MalformedBytesAreToldApart) {
    struct Case {
        std::string bytes;
        Utf8Status status;
        int length;
    } cases[] = {
        {"\x80", Utf8Status::NoLead, 1},           // a continuation byte
        {"\xC0\x80", Utf8Status::NoLead, 1},       // a lead that is always overlong
        {"\xF5\x80\x80\x80", Utf8Status::NoLead, 1},
        {"\xC3", Utf8Status::Short, 1},
        {"\xE2\x82", Utf8Status::Short, 2},
        {"\xF0\x9F\x98", Utf8Status::Short, 3},
        {"\xC3" "A", Utf8Status::Broken, 1},
        {"\xE2\x82" "A", Utf8Status::Broken, 2},
        {"\xF0\x9F\x98" "A", Utf8Status::Broken, 3},
        {"\xE0\x80\x80", Utf8Status::Invalid, 3},  // overlong
        {"\xF0\x80\x80\x80", Utf8Status::Invalid, 4},
        {"\xED\xA0\x80", Utf8Status::Invalid, 3},  // a surrogate
        {"\xF4\x90\x80\x80", Utf8Status::Invalid, 4},  // past U+10FFFF
    };
    for (const Case& c : cases) {
        Utf8Char got = utf8_decode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(got.status, c.status) << c.bytes.size() << " bytes from " << int(uint8_t(c.bytes[0]));
        EXPECT_EQ(got.length, c.length) << c.bytes.size() << " bytes from " << int(uint8_t(c.bytes[0]));
    }
}

TEST(Utf8, TheCommonPathAgreesWithTheWholeDecoder) {
    // Every lead byte with every two bytes after it, and cut short after one.
    uint8_t p[3];
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            for (int c = 0; c < 256; ++c) {
                p[0] = static_cast<uint8_t>(a), p[1] = static_cast<uint8_t>(b), p[2] = static_cast<uint8_t>(c);
                for (size_t left : {size_t{2}, size_t{3}}) {
                    if (left == 2 && c > 0) continue;
                    Utf8Char whole = utf8_decode(p, left);
                    bool common = whole.status == Utf8Status::Valid && (whole.length == 2 || whole.length == 3);
                    char32_t cp = 0;
                    int n = utf8_decode_common(p, left, &cp);
                    ASSERT_EQ(n, common ? whole.length : 0) << a << " " << b << " " << c << " " << left;
                    if (common) {
                        ASSERT_EQ(uint32_t{cp}, uint32_t{whole.code_point}) << a << " " << b << " " << c;
                    }
                }
            }
        }
    }
}

}  // namespace
