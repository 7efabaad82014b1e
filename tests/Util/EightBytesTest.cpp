// Eight bytes of text as one word: the first byte is the lowest on every processor, so the digit
// mask and the blank trim find a byte where the text has it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "Util/EightBytes.h"

namespace {

TEST(EightBytes, TheFirstByteIsTheLowestOfTheWord) {
    const char text[] = "\x01\x02\x03\x04\x05\x06\x07\x08";
    EXPECT_EQ(eight_bytes::At(text), 0x0807060504030201u);
    EXPECT_EQ(eight_bytes::At("ABCDEFGH") & 0xFF, uint64_t('A'));
    EXPECT_EQ(eight_bytes::At("ABCDEFGH") >> 56, uint64_t('H'));
}

// The lowest marked byte of the non-digit mask is the text's first non-digit, whatever follows it
// (a byte of 0xFA or more carries into the byte after it).
TEST(EightBytes, TheNonDigitMaskFindsTheFirstNonDigit) {
    const struct {
        std::string text;
        int firstNonDigit; // 8: none
    } cases[] = {
        {"12345678", 8},
        {"00000000", 8},
        {"99999999", 8},
        {"1234567,", 7},
        {",2345678", 0},
        {"123\xfa\xff"
         "678",
         3},
        {"1\xff"
         "345678",
         1},
        {"12/45678", 2},
        {"12:45678", 2},
        {std::string("1234\0"
                     "678",
                     8),
         4},
        {"1234567\xfa", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        ASSERT_EQ(c.text.size(), 8u);
        const uint64_t mask = eight_bytes::NonDigits(eight_bytes::At(c.text.data()));
        EXPECT_EQ(mask == 0 ? 8 : std::countr_zero(mask) / 8, c.firstNonDigit);
    }
}

TEST(EightBytes, TrailingBlanksAreCutWithinTheTextOnly) {
    for (const std::string text : {"", " ", "A", "A ", "        ", "AB      ", "       B", "A       B   ",
                                   "A B C D E F G H          ", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNO "}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        size_t expected = text.size();
        while (expected > 0 && text[expected - 1] == ' ')
            --expected;
        // A blank after the text (as in the padding of a field) is not looked at.
        const std::string padded = text + "        ";
        EXPECT_EQ(eight_bytes::LengthWithoutTrailingBlanks(padded.data(), text.size()), expected);
        const std::string behindLetters = text + "XXXXXXXX";
        EXPECT_EQ(eight_bytes::LengthWithoutTrailingBlanks(behindLetters.data(), text.size()), expected);
    }
}

// A byte looked for is found wherever it stands: in a whole word (at any of its eight places) or in
// the bytes after the last one; a byte of the other half of the table (0x80 and up) is no false match.
TEST(EightBytes, EitherByteIsFoundWhereverItStands) {
    const std::string base = "NIKKEI 225 STOCK AVERAGE INDEX\xc9";
    for (size_t length = 0; length <= base.size(); ++length) {
        const std::string text = base.substr(0, length);
        for (size_t at = 0; at <= length; ++at) {
            std::string probe = text;
            if (at < length) probe[at] = (at % 2 == 0) ? '-' : 'a';
            SCOPED_TRACE(::testing::PrintToString(probe));
            const bool expected = probe.find_first_of("-a") != std::string::npos;
            // Letters behind the text are not looked at.
            const std::string behind = probe + "-a-a-a-a";
            EXPECT_EQ(eight_bytes::HoldsEither(std::string_view(behind.data(), probe.size()), '-', 'a'),
                      expected);
        }
    }
    EXPECT_FALSE(eight_bytes::HoldsEither("\x80\xff\x7f\x01\xe1\xc1\x80\x80\xad", '-', 'a'));
    EXPECT_TRUE(eight_bytes::HoldsEither("\x80\xff\x7f\x01\xe1\xc1\x80\x80\xad", '\xad', 'a'));
}

} // namespace
