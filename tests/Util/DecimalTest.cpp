// The one decimal parser: what each form takes, what no form takes, and the leading-number read.
#include "Util/Decimal.h"
#include "Util/Text.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr DecimalStatus Ok = DecimalStatus::Ok;
constexpr DecimalStatus NaN = DecimalStatus::NotANumber;
constexpr DecimalStatus Range = DecimalStatus::OutOfRange;

const std::string kHugeWhole(400, '1');

TEST(ParseDecimal, PlainAndAutomationForms) {
    struct Case {
        std::string text;
        DecimalStatus plain;
        DecimalStatus automation;
        double value; // of every form that takes the text
    } cases[] = {
        {"12.5", Ok, Ok, 12.5},
        {"  -30\t", Ok, Ok, -30},
        {"+.5", Ok, Ok, 0.5},
        {"7.", Ok, Ok, 7},
        {"1e3", Ok, Ok, 1000},
        {"-2.5E-2", Ok, Ok, -0.025},
        {"0.1", Ok, Ok, 0.1},
        {"1,250.00", NaN, Ok, 1250},
        {"$1,250", NaN, Ok, 1250},
        {"-$5", NaN, Ok, -5},
        {"$-5", NaN, Ok, -5},
        {"(250)", NaN, Ok, -250},
        {"($1,250.00)", NaN, Ok, -1250},
        // Commas: only as thousands separators before groups of exactly three digits, the
        // first group of one to three digits not led by 0; any other comma may be a decimal
        // comma ("250,00" is 250 where a comma is the decimal separator), so no number.
        {"12,345,678", NaN, Ok, 12345678},
        {"-1,250", NaN, Ok, -1250},
        {"999,999.5", NaN, Ok, 999999.5},
        {"1,250e3", NaN, Ok, 1250000},
        {"(1,234,567.25)", NaN, Ok, -1234567.25},
        {"250,00", NaN, NaN, 0},
        {"-125,50", NaN, NaN, 0},
        {"1,25", NaN, NaN, 0},
        {"12,75", NaN, NaN, 0},
        {"1,2345", NaN, NaN, 0},
        {"1234,567", NaN, NaN, 0},
        {"0,250", NaN, NaN, 0},
        {",250", NaN, NaN, 0},
        {"1,,250", NaN, NaN, 0},
        {"1,250,5", NaN, NaN, 0},
        {"1,250,", NaN, NaN, 0},
        {"1.312,50", NaN, NaN, 0},
        {"1,312.50,5", NaN, NaN, 0},
        {"1.5,000", NaN, NaN, 0},
        {"$1,25", NaN, NaN, 0},
        {"(-5)", NaN, NaN, 0},
        {"(250", NaN, NaN, 0},
        {",5", NaN, NaN, 0},
        {"5,", NaN, NaN, 0},
        {"1,.5", NaN, NaN, 0},
        {"$$5", NaN, NaN, 0},
        {"5$", NaN, NaN, 0},
        {"", NaN, NaN, 0},
        {"   ", NaN, NaN, 0},
        {"-", NaN, NaN, 0},
        {".", NaN, NaN, 0},
        {"x", NaN, NaN, 0},
        {"12x", NaN, NaN, 0},
        {"1-2", NaN, NaN, 0},
        {"1e", NaN, NaN, 0},
        {"1e+", NaN, NaN, 0},
        {"0x10", NaN, NaN, 0},
        {"inf", NaN, NaN, 0},
        {"-Infinity", NaN, NaN, 0},
        {"nan", NaN, NaN, 0},
        {"1 2", NaN, NaN, 0},
        {std::string("1\0", 2), NaN, NaN, 0},
        {kHugeWhole, Range, Range, 0},
        {"-1e400", Range, Range, 0},
        {"1e-400", Ok, Ok, 0}, // too small: reads as zero, as the runtime's conversion gives
    };
    for (const Case& c : cases) {
        for (DecimalForm form : {DecimalForm::Plain, DecimalForm::Automation}) {
            SCOPED_TRACE(EscapeControlBytes(c.text.substr(0, 20)) +
                         (form == DecimalForm::Plain ? " plain" : " automation"));
            const DecimalStatus expected = form == DecimalForm::Plain ? c.plain : c.automation;
            double value = -12345;
            EXPECT_EQ(ParseDecimal(c.text, value, form), expected);
            if (expected == Ok)
                EXPECT_EQ(value, c.value);
            else
                EXPECT_EQ(value, -12345); // untouched
        }
    }
}

TEST(GroupedWholeLength, ThousandsAtTheStart) {
    const std::string nbsp = "\xA0", utf8Nbsp = "\xC2\xA0"; // no-break space: Windows-1252, UTF-8
    struct Case {
        std::string text;
        std::string separator;
        size_t length;
    } cases[] = {
        {"1,250", ",", 5},
        {"12,345,678.5", ",", 10},
        {"1,250,5", ",", 5},
        {"999,999 PL", ",", 7},
        {"1.312,50", ".", 5},
        {"1" + nbsp + "312,50", nbsp, 5},
        {"1" + utf8Nbsp + "312", utf8Nbsp, 6},
        {"1 312 456", " ", 9},
        {"250", ",", 0},
        {"250,00", ",", 0},
        {"1,2345", ",", 0},
        {"1,234,5678", ",", 5},
        {"1234,567", ",", 0},
        {"0,250", ",", 0},
        {",250", ",", 0},
        {"1,,250", ",", 0},
        {"1,25", ",", 0},
        {"1.312,50", ",", 0},
        {"", ",", 0},
        {"1,250", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EscapeControlBytes(c.text) + " with " + EscapeControlBytes(c.separator));
        EXPECT_EQ(GroupedWholeLength(c.text, c.separator), c.length);
    }
}

TEST(ParseDecimal, ReadsTheNearestDouble) {
    double v = 0;
    ASSERT_EQ(ParseDecimal("2.675", v), Ok);
    EXPECT_EQ(v, 2.675);
    ASSERT_EQ(ParseDecimal("123456789012345678901234567890", v), Ok);
    EXPECT_EQ(v, 1.2345678901234568e29);
}

TEST(ParseLeadingDecimal, ReadsAsFarAsANumberReaches) {
    struct Case {
        std::string text;
        DecimalStatus status;
        double value;
        size_t length;
    } cases[] = {
        {"12.5", Ok, 12.5, 4},   {"1-2", Ok, 1, 1},
        {"12,75 PL", Ok, 12, 2}, {"  -3.25 Commission\n", Ok, -3.25, 7},
        {"1e3x", Ok, 1000, 3},   {"5e", Ok, 5, 1},
        {"-", NaN, 0, 0},        {"x PL", NaN, 0, 0},
        {"", NaN, 0, 0},         {"inf", NaN, 0, 0},
        {"nan PL", NaN, 0, 0},   {kHugeWhole + " PL", Range, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        double value = -1;
        size_t length = 99;
        EXPECT_EQ(ParseLeadingDecimal(c.text, value, &length), c.status);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(length, c.length);
    }
}

// Both reads give exactly the C library's conversion of the number's characters (the sign of a
// zero included), in every rounding mode: over edge cases of the exact path (19 digits, 2^53,
// 10^22 and one beyond each) and drawn texts, prices and shares in thousands as the factsheet
// stores them, long and short digit strings with exponents.
TEST(ParseDecimal, ValuesAreTheLibraryConversionsInEveryRoundingMode) {
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.000",
                                      "+0e5",
                                      "0.1",
                                      "-0.3",
                                      "2.675",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "-9007199254740993",
                                      "9999999999999999999",
                                      "18446744073709551615",
                                      "1234567890123456789e3",
                                      "0.0000000000000000000000001",
                                      "1e22",
                                      "1e23",
                                      "1e-22",
                                      "1e-23",
                                      "4.35",
                                      "123456.789e-22",
                                      "000000000000000000000000012.5",
                                      "12.50000000000000000000000",
                                      "1e1001",
                                      "1e-1001",
                                      "0e99999",
                                      "3.000",
                                      "1999.999"};
    std::mt19937_64 rng(1216);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < 150000; ++i) {
        char text[64];
        switch (i % 3) {
        case 0: // a price or change with up to 8 decimals
            std::snprintf(text, sizeof text, "%.*f", int(rng() % 9),
                          (unit(rng) - 0.2) * std::pow(10.0, double(rng() % 9)));
            break;
        case 1: // shares outstanding in thousands
            std::snprintf(text, sizeof text, "%0.3lf", std::floor(unit(rng) * unit(rng) * 2e10) * 0.001);
            break;
        default: { // digits, a point and an exponent anywhere
            std::string t = rng() % 4 ? "" : "-";
            const int n = 1 + int(rng() % 24);
            for (int k = 0; k < n; ++k)
                t += char('0' + rng() % 10);
            if (rng() % 2) t.insert(rng() % (t.size() + 1), ".");
            if (rng() % 3 == 0) t += "e" + std::to_string(int(rng() % 60) - 30);
            std::snprintf(text, sizeof text, "%s", t.c_str());
        }
        }
        texts.push_back(text);
    }
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(std::fesetround(mode), 0);
        int differences = 0;
        for (const std::string& t : texts) {
            char* end = nullptr;
            const double expected = std::strtod(t.c_str(), &end);
            const bool whole = end == t.c_str() + t.size() && end != t.c_str();
            double plain = -1, leading = -1;
            size_t used = 0;
            const DecimalStatus plainStatus = ParseDecimal(t, plain);
            const DecimalStatus leadingStatus = ParseLeadingDecimal(t, leading, &used);
            const DecimalStatus status = end == t.c_str() ? NaN : std::isfinite(expected) ? Ok : Range;
            bool same = leadingStatus == status && plainStatus == (whole ? status : NaN);
            if (status == Ok)
                same = same && std::memcmp(&leading, &expected, sizeof expected) == 0 &&
                       used == size_t(end - t.c_str()) &&
                       (!whole || std::memcmp(&plain, &expected, sizeof expected) == 0);
            if (!same && ++differences <= 10)
                ADD_FAILURE() << "\"" << t << "\": " << leading << " " << plain << ", the library "
                              << expected;
        }
        std::fesetround(FE_TONEAREST);
        EXPECT_EQ(differences, 0);
    }
}

TEST(TextHelpers, FoldTrimAndEscape) {
    EXPECT_EQ(FoldCase("Tarnwick.INI \xC4"), "tarnwick.ini \xC4"); // bytes above 127 stay
    EXPECT_EQ(UpperCase("es-z5"), "ES-Z5");
    EXPECT_TRUE(EqualsNoCase("Settings", "sETTINGS"));
    EXPECT_FALSE(EqualsNoCase("Settings", "Setting"));
    EXPECT_FALSE(EqualsNoCase("\xE4", "\xC4")); // ASCII only
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCase("abcd", "ABC"), 0);
    EXPECT_EQ(CompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    EXPECT_EQ(TrimLeft("  x "), "x ");
    EXPECT_EQ(TrimRight("  x \f\v"), "  x");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(EscapeControlBytes(std::string("a\0b\x1f\x7f\xE9\n", 7)), "a\\x00b\\x1f\\x7f\xE9\\x0a");
}

} // namespace
