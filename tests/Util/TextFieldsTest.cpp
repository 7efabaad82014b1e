// Splitting, joining, case-blind search, replacement and fixed-width fields.
#include "Util/TextFields.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/Raised.h"

#include <cstring>
#include <string>
#include <vector>

#include "RecordingUiHooks.h"

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> Strings(const ScalingList<CString>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i].str());
    return out;
}

std::vector<std::string> Strings(const ScalingList<char*>& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(list[i]);
    return out;
}

TEST(SplitInPlace, PiecesAndSkippedEmptyPieces) {
    const struct {
        const char* text;
        bool skipEmpty;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {",a,", true, {"a", ""}},
        {",a,", false, {"", "a", ""}},
        {"", false, {}},
        {"abc", true, {"abc"}},
        {",,", true, {""}},
    };
    for (const auto& c : cases) {
        std::string buffer = c.text;
        ScalingList<char*> parts;
        parts.Add(nullptr); // the list is emptied first
        SplitInPlace(buffer.data(), ',', parts, c.skipEmpty);
        EXPECT_EQ(Strings(parts), c.expected) << "'" << c.text << "' skipEmpty " << c.skipEmpty;
    }
}

TEST(JoinWithSeparator, JoinsWithoutATrailingSeparator) {
    std::string text = "x,y,z";
    ScalingList<char*> parts;
    SplitInPlace(text.data(), ',', parts, false);
    EXPECT_EQ(JoinWithSeparator('|', parts).str(), "x|y|z");
    ScalingList<char*> one;
    char single[] = "only";
    one.Add(single);
    EXPECT_EQ(JoinWithSeparator('|', one).str(), "only");
    EXPECT_EQ(JoinWithSeparator('|', ScalingList<char*>()).str(), "");
}

TEST(SplitByChar, SeparatorsAndMergedRepeats) {
    const struct {
        const char* text;
        bool merge;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,,b", false, {"a", "", "b"}},
        {"a,,b", true, {"a", "b"}},
        {"a,", false, {"a", ""}},
        {",a", false, {"", "a"}},
        {"", false, {}},
        {"a,,", true, {"a", ""}},
        {"abc", false, {"abc"}},
    };
    for (const auto& c : cases) {
        ScalingList<CString> out;
        SplitByChar(c.text, ',', out, c.merge);
        EXPECT_EQ(Strings(out), c.expected) << "'" << c.text << "' merge " << c.merge;
    }
}

TEST(SplitByDelimiters, AnyCharacterOfTheSetSeparates) {
    RecordingUiHooks ui;
    ScalingList<CString> out;
    SplitByDelimiters("a;b,c", ";,", out, false);
    EXPECT_THAT(Strings(out), ElementsAre("a", "b", "c"));
    SplitByDelimiters("a; b", "; ", out, true);
    EXPECT_THAT(Strings(out), ElementsAre("a", "b"));
    out.Add("kept");
    EXPECT_EQ(RaisedText([&] { SplitByDelimiters("a;b", "", out, false); }), "parsing by no delimiters!");
    EXPECT_EQ(out.GetCount(), 3) << "the input stays as it was";
}

TEST(SplitCommaSeparated, QuotesActWhereverTheyStand) {
    const struct {
        const char* line;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,\"b,c\",\"d\"\"e\"", {"a", "b,c", "d\"e"}},
        {"a,b,", {"a", "b"}},
        {",a", {"", "a"}},
        {"    ", {}},
        {"", {}},
        {"x\"y,z\"w,v", {"xy,zw", "v"}},
        {"\"\"\"\",1", {"\"", "1"}},
        {"a,,b\r\n\x1a", {"a", "", "b"}},
        {"\"open,quote", {"open,quote"}},
    };
    for (const auto& c : cases) {
        ScalingList<CString> out;
        SplitCommaSeparated(c.line, out);
        EXPECT_EQ(Strings(out), c.expected) << c.line;
    }
}

TEST(Search, FindNoCaseAndPrefixes) {
    RecordingUiHooks ui;
    EXPECT_EQ(FindNoCase("Hello", "LL"), 2);
    EXPECT_EQ(FindNoCase("Hi", "Hello"), -1);
    EXPECT_EQ(FindNoCase("Hello", ""), 0);
    EXPECT_EQ(FindNoCase("abcABC", "cab"), 2);
    EXPECT_EQ(FindNoCase("", "a"), -1);
    EXPECT_EQ(StrFindNoCase("GOLD futures", "Futures"), 5);

    EXPECT_TRUE(StartsWith("abc", "ab"));
    EXPECT_FALSE(StartsWith("ab", "abc"));
    EXPECT_FALSE(StartsWith("ABC", "ab"));
    EXPECT_TRUE(StartsWithNoCase("ABC", "ab"));
    EXPECT_TRUE(StartsWithNoCase("ABC", ""));
    EXPECT_FALSE(StartsWithNoCase("A", "ab"));
    EXPECT_EQ(RaisedText([] { StartsWith("abc", ""); }), "Comparing strings for zero characters");
}

TEST(Search, CompareNAndCompareNoCaseN) {
    RecordingUiHooks ui;
    EXPECT_EQ(CompareN("abc", "abd", 2), 0);
    EXPECT_LT(CompareN("abc", "abd", 3), 0);
    EXPECT_EQ(CompareN("ab", "ab", 10), 0) << "both end together before n";
    EXPECT_GT(CompareN("\xe9", "a", 1), 0) << "bytes compare as unsigned";
    EXPECT_EQ(RaisedText([] { CompareN("a", "b", 0); }), "Comparing strings for zero characters");
    EXPECT_EQ(CompareNoCaseN("ABC", "abd", 2), 0);
    EXPECT_EQ(CompareNoCaseN("abc", "ABD", 3), 'C' - 'D');
    EXPECT_EQ(CompareNoCaseN("x", "y", 0), 0);
    EXPECT_LT(CompareNoCaseN("ab", "abc", 5), 0) << "a shorter text stops at its terminator";
}

TEST(ReplaceAll, ReplacementsAreNotSearchedAgain) {
    RecordingUiHooks ui;
    const struct {
        const char* text;
        const char* find;
        const char* replace;
        const char* expected;
    } cases[] = {
        {"aaa", "a", "aa", "aaaaaa"}, {"abc", "b", "", "ac"},          {"abab", "ab", "x", "xx"},
        {"xyz", "q", "r", "xyz"},     {"a.b.c", ".", "\\", "a\\b\\c"}, {"", "a", "b", ""},
    };
    for (const auto& c : cases) {
        CString text(c.text);
        ReplaceAll(text, c.find, c.replace);
        EXPECT_EQ(text.str(), c.expected) << c.text;
    }
    CString text("abc");
    EXPECT_EQ(RaisedText([&] { ReplaceAll(text, "", "x"); }), "Comparing strings for zero characters");
    EXPECT_EQ(text.str(), "abc");
    CString empty;
    ReplaceAll(empty, "", "x");
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CutAtLastDelimiter, KeepsTheTextBeforeTheLastDelimiter) {
    EXPECT_EQ(CutAtLastDelimiter("dir\\sub\\file", "\\").str(), "dir\\sub");
    EXPECT_EQ(CutAtLastDelimiter("\\file", "\\").str(), "\\file");
    EXPECT_EQ(CutAtLastDelimiter("file", "\\").str(), "file");
    EXPECT_EQ(CutAtLastDelimiter("a/b\\c", "\\/").str(), "a/b");
}

TEST(CompareBarFirst, BarSortsFirstAndPrefixesBeforeExtensions) {
    EXPECT_EQ(CompareBarFirst("ab|c", "abc"), -3);
    EXPECT_EQ(CompareBarFirst("abc", "ab|c"), 3);
    EXPECT_EQ(CompareBarFirst("ab", "abc"), -3);
    EXPECT_EQ(CompareBarFirst("abc", "ab"), 3);
    EXPECT_EQ(CompareBarFirst("abc", "abc"), 0);
    EXPECT_EQ(CompareBarFirst("b", "a"), 1);
    EXPECT_EQ(CompareBarFirst("a", "b"), -1);
    EXPECT_EQ(CompareBarFirst("\xe9", "a"), -1) << "characters compare as signed bytes";
}

TEST(FixedFields, GetSetAndTransfer) {
    char dst[9];
    GetFixedField(dst, 9, "AB      ", 8, true);
    EXPECT_STREQ(dst, "AB");
    char small[3];
    GetFixedField(small, 3, "AB      ", 8, true);
    EXPECT_STREQ(small, "AB");
    GetFixedField(dst, 9, "AB      ", 8, false);
    EXPECT_STREQ(dst, "AB      ");
    const char withNuls[8] = {'A', 'B', ' ', ' ', 0, 0, 0, 0};
    GetFixedField(dst, 9, withNuls, 8, true);
    EXPECT_EQ(std::memcmp(dst, "AB  ", 5), 0) << "only blanks at the very end are removed";

    char field[6] = "#####";
    EXPECT_EQ(SetFixedField(field, 5, "XYZ", ' '), 3);
    EXPECT_EQ(std::string(field, 5), "XYZ  ");
    EXPECT_EQ(SetFixedField(field, 5, CString("TOOLONG"), ' '), 5);
    EXPECT_EQ(std::string(field, 5), "TOOLO");
    EXPECT_EQ(field[5], '\0') << "nothing is written past the width";

    char record[8];
    CString value("GC");
    TransferFixedField(value, record, 6, true);
    EXPECT_EQ(std::string(record, 6), "GC    ");
    value = "LONGER TEXT";
    TransferFixedField(value, record, 6, true);
    EXPECT_EQ(std::string(record, 6), "LONGER");
    std::memcpy(record, "ES \t  ", 6);
    TransferFixedField(value, record, 6, false);
    EXPECT_EQ(value.str(), "ES");
    const char nulTail[6] = {'E', 'S', ' ', 0, 0, 0};
    std::memcpy(record, nulTail, 6);
    TransferFixedField(value, record, 6, false);
    EXPECT_EQ(value.str(), "ES ") << "a NUL stops the removal of white space";
    std::memset(record, 0, 6);
    TransferFixedField(value, record, 6, false);
    EXPECT_TRUE(value.IsEmpty());
}

} // namespace
