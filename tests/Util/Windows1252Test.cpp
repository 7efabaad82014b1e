// The Windows-1252 table: every byte round-trips, the 0x80..0x9F block, and UTF-8 both ways.
#include "Util/Windows1252.h"

#include <gtest/gtest.h>
#include <string>

#include "Util/Text.h"

namespace {

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(UnicodeToWindows1252(Windows1252ToUnicode(static_cast<unsigned char>(b))), b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(byte)), byte);
    }
}

TEST(Windows1252, TheHighBlockAndCharactersWithoutAByte) {
    struct Case {
        unsigned char byte;
        char32_t cp;
    } cases[] = {{0x80, 0x20AC}, {0x81, 0x81}, {0x8A, 0x160}, {0x99, 0x2122}, {0x9F, 0x178}, {0xE4, 0xE4}};
    for (const Case& c : cases) {
        EXPECT_EQ(Windows1252ToUnicode(c.byte), c.cp);
        EXPECT_EQ(UnicodeToWindows1252(c.cp), c.byte);
    }
    EXPECT_EQ(UnicodeToWindows1252(0x100), -1);
    EXPECT_EQ(UnicodeToWindows1252(0x1F600), -1);
}

TEST(Windows1252, Utf8Conversions) {
    EXPECT_EQ(Windows1252ToUtf8("M\xFCller \x80"), "M\xC3\xBCller \xE2\x82\xAC");
    struct Case {
        std::string utf8;
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xE9", true},
        {"\xE2\x84\xA2", "\x99", true},
        {"\xF0\x9F\x98\x80!", "?!", true}, // no byte for it
        {"\xC3", "?", false},              // cut short
        {"\xC0\xAF", "??", false},         // overlong
        {"\xED\xA0\x80", "???", false},    // a surrogate
        {"M\xFCller", "M?ller", false},    // Windows-1252 text
        {"\xFF"
         "a",
         "?a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EscapeControlBytes(c.utf8));
        EXPECT_EQ(Utf8ToWindows1252(c.utf8), c.text);
        EXPECT_EQ(IsUtf8(c.utf8), c.wellFormed);
    }
}

} // namespace
