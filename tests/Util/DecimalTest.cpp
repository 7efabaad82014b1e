// The one decimal parser: what each form takes, what no form takes, and the leading-number read.
#include "Util/Decimal.h"
#include "Util/Text.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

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
        {"1,25", NaN, Ok, 125},
        {"12,75", NaN, Ok, 1275},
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
