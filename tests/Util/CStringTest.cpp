// CString: substrings, search, comparison, trimming, the writable buffer and number texts.
#include "Util/CString.h"

#include <cstdio>
#include <gtest/gtest.h>

#include <string>

namespace {

struct SubstringCase {
    const char* source;
    char op; // 'M' Mid, 'L' Left, 'R' Right
    int a, b;
    const char* expected;
};

TEST(CString, SubstringsFollowTheOneBasedStartRule) {
    const SubstringCase cases[] = {
        {"ABCDE", 'M', 1, 2, "BC"},    {"ABCDE", 'M', 3, 10, "DE"}, {"ABCDE", 'M', 5, 1, ""},
        {"ABCDE", 'M', -2, 2, "AB"},   {"ABCDE", 'M', 0, 0, ""},    {"ABCDE", 'M', 0, -1, ""},
        {"ABCDE", 'M', 4, 1, "E"},     {"ABCDE", 'L', 0, 0, ""},    {"ABCDE", 'L', -3, 0, ""},
        {"ABCDE", 'L', 9, 0, "ABCDE"}, {"ABCDE", 'L', 2, 0, "AB"},  {"ABCDE", 'R', 2, 0, "DE"},
        {"ABCDE", 'R', 9, 0, "ABCDE"}, {"ABCDE", 'R', 0, 0, ""},    {"", 'M', 0, 5, ""},
        {"", 'L', 3, 0, ""},           {"", 'R', 3, 0, ""},
    };
    for (const auto& c : cases) {
        const CString s(c.source);
        const CString r = c.op == 'M' ? s.Mid(c.a, c.b) : c.op == 'L' ? s.Left(c.a) : s.Right(c.a);
        EXPECT_EQ(r.str(), c.expected) << c.op << "(" << c.a << "," << c.b << ") of '" << c.source << "'";
        EXPECT_EQ(s.str(), c.source) << "the source must not change";
    }
}

TEST(CString, EmptyStringBehavesAsEmptyText) {
    const CString e;
    EXPECT_STREQ(e.c_str(), "");
    EXPECT_EQ(e.GetLength(), 0);
    EXPECT_TRUE(e.IsEmpty());
    EXPECT_EQ(e.Find("x"), -1);
    EXPECT_EQ(e.ReverseFind('x'), -1);
    EXPECT_EQ(e.Compare(CString()), 0);
    EXPECT_EQ(e.Compare(""), 0);
}

TEST(CString, FindAndReverseFind) {
    const CString s("ABCDECD");
    EXPECT_EQ(s.Find("CD"), 2);
    EXPECT_EQ(s.Find(""), -1);
    EXPECT_EQ(s.Find("XY"), -1);
    EXPECT_EQ(s.ReverseFind('A'), 0);
    EXPECT_EQ(s.ReverseFind('D'), 6);
}

TEST(CString, SearchResultsDoNotWrapOnLongTexts) {
    // Positions beyond 32767 must come out whole, not wrapped into negative 16-bit values.
    CString s(std::string(40000, 'a') + "needle" + std::string(100, 'b') + "z");
    EXPECT_EQ(s.Find("needle"), 40000);
    EXPECT_EQ(s.ReverseFind('z'), 40106);
    CString longer(std::string(70000, 'x'));
    EXPECT_EQ(longer.GetLength(), 70000);
    EXPECT_GT(CString(std::string(40000, 'a') + "b").Compare(CString(std::string(40000, 'a') + "a")), 0);
}

TEST(CString, SpanExcluding) {
    EXPECT_EQ(CString("ab;c,d").SpanExcluding(",;").str(), "ab");
    EXPECT_EQ(CString(",x").SpanExcluding(",;").str(), "");
    EXPECT_EQ(CString("abc").SpanExcluding(",;").str(), "abc");
    EXPECT_EQ(CString("abc").SpanExcluding(nullptr).str(), "abc");
}

TEST(CString, ComparisonWithAndWithoutCase) {
    EXPECT_EQ(CString("abc").CompareNoCase("ABC"), 0);
    EXPECT_GT(CString("abc").Compare("ABC"), 0);
    EXPECT_LT(CString("ab").Compare("abc"), 0);
    EXPECT_LT(CString("abc").CompareNoCase("ABD"), 0);
    // Bytes of 128 and more compare as unsigned, as strcmp does.
    EXPECT_GT(CString("\xe9").Compare("z"), 0);
}

TEST(CString, TrimRightAndTrimTrailingWhiteSpaceDifferOnCtrlZ) {
    CString a("ab \t\r\n");
    a.TrimRight();
    EXPECT_EQ(a.str(), "ab");

    CString withCtrlZ("ab \x1a");
    CString trimmedRight = withCtrlZ;
    trimmedRight.TrimRight();
    EXPECT_EQ(trimmedRight.str(), "ab \x1a");
    TrimTrailingWhiteSpace(withCtrlZ);
    EXPECT_EQ(withCtrlZ.str(), "ab");

    CString withNuls(std::string("ab\0\0 \x1a", 6));
    TrimTrailingWhiteSpace(withNuls);
    EXPECT_EQ(withNuls.str(), "ab");

    CString onlyJunk(std::string(" \0\x1a\r\n", 5));
    TrimTrailingWhiteSpace(onlyJunk);
    EXPECT_TRUE(onlyJunk.IsEmpty());
}

TEST(CString, WritableBufferFlagAndRelease) {
    CString s("ABCDE");
    char* p = s.GetBuffer(100);
    EXPECT_TRUE(s.BufferIsOut());
    p[0] = 'x';
    s.ReleaseBuffer(-1);
    EXPECT_FALSE(s.BufferIsOut());
    EXPECT_EQ(s.str(), "xBCDE");
    s.GetBuffer(0);
    s.ReleaseBuffer(2);
    EXPECT_EQ(s.str(), "xB");

    // A pre-sized buffer filled through GetBuffer; writing changes this string only.
    CString sized('.', 4);
    const CString copy = sized;
    std::snprintf(sized.GetBuffer(4), 5, "%s", "ab");
    sized.ReleaseBuffer(2);
    EXPECT_EQ(sized.str(), "ab");
    EXPECT_EQ(copy.str(), "....");

    CString assigned;
    assigned.GetBuffer(0);
    assigned = "q";
    EXPECT_FALSE(assigned.BufferIsOut()) << "assignment clears the flag";
}

TEST(CString, CasesReverseAndConcatenation) {
    CString s("aB\xe9z");
    s.MakeUpper();
    EXPECT_EQ(s.str(), "AB\xe9Z") << "only a to z change";
    s.MakeLower();
    EXPECT_EQ(s.str(), "ab\xe9z");
    s.MakeReverse();
    EXPECT_EQ(s.str(), "z\xe9"
                       "ba");

    CString msg = "Can't open " + CString("x.adm") + "!";
    msg += '?';
    msg += std::string("#");
    EXPECT_EQ(msg.str(), "Can't open x.adm!?#");
    EXPECT_TRUE(msg == "Can't open x.adm!?#");

    CString self("ab");
    self = self.c_str(); // assignment from its own characters
    EXPECT_EQ(self.str(), "ab");
}

TEST(CString, NumberTexts) {
    EXPECT_EQ(LongToCString(-42).str(), "-42");
    EXPECT_EQ(LongToCString(2147483647).str(), "2147483647");
    EXPECT_EQ(LongToCString(INT32_MIN).str(), "-2147483648");
    // The formatter's "%ld" for numbers of every length.
    for (int64_t v = 1; v <= INT32_MAX; v = v * 3 + 1)
        for (int32_t x : {int32_t(v), int32_t(-v), int32_t(v - 1)}) {
            char expected[16];
            std::snprintf(expected, sizeof expected, "%ld", static_cast<long>(x));
            EXPECT_EQ(LongToCString(x).str(), expected);
        }
    AnsiString out;
    IntToAnsiString(-7, out);
    EXPECT_EQ(out, "-7");
    IntToAnsiString(120, out);
    EXPECT_EQ(out, "120");
}

} // namespace
