// The kind of value a parsed formula gives, read from its tokens: only a text, or maybe another.
#include <gtest/gtest.h>

#include <string>

#include "workbook/BiffCells.h"
#include "workbook/FormulaTokens.h"

namespace {

using workbook::biff::CanGiveBoolean;
using workbook::biff::CanGiveText;
using workbook::biff::ExpressionGivesOnlyText;
using workbook::biff::kBiff5;
using workbook::biff::kBiff8;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// BIFF8 tokens: a text constant, a cell reference, a number and two function calls.
std::string Str8(const std::string& text) {
    return Bytes({0x17, static_cast<int>(text.size()), 0x00}) + text;
}
const std::string kRefF3 = Bytes({0x44, 0x02, 0x00, 0x05, 0xC0});
const std::string kNumber = Bytes({0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
std::string FuncVar(int arguments, int function) {
    return Bytes({0x42, arguments, function & 0xFF, function >> 8});
}
std::string Func(int function) {
    return Bytes({0x41, function & 0xFF, function >> 8});
}

TEST(FormulaTokens, TextOnlyExpressionsAreToldFromOthers) {
    const struct {
        const char* what;
        std::string tokens;
        uint16_t version;
        bool onlyText;
    } cases[] = {
        // LibreOffice's save of =CONCATENATE("ES","H05"), as the file holds it.
        {"CONCATENATE of texts", Str8("ES") + Str8("H05") + FuncVar(2, 336), kBiff8, true},
        {"a text constant", Str8("ESH05"), kBiff8, true},
        {"a 16-bit text constant", Bytes({0x17, 2, 0x01, 'E', 0, 'S', 0}), kBiff8, true},
        {"the & operator", kRefF3 + Str8("x") + Bytes({0x08}), kBiff8, true},
        {"LEFT of a cell", kRefF3 + Func(115), kBiff8, true},
        {"TEXT after a space attribute", kRefF3 + Str8("0") + Func(48) + Bytes({0x19, 0x40, 0x00, 0x01}),
         kBiff8, true},
        // The text functions whose names the spreadsheet programs give in their own tables.
        {"ADDRESS", Bytes({0x1E, 1, 0, 0x1E, 1, 0}) + FuncVar(2, 219), kBiff8, true},
        {"ROMAN", Bytes({0x1E, 5, 0}) + FuncVar(1, 354), kBiff8, true},
        {"USDOLLAR", kNumber + FuncVar(1, 204), kBiff8, true},
        {"BAHTTEXT", kNumber + Func(368), kBiff8, true},
        {"BIFF5 CONCATENATE", Bytes({0x17, 2, 'E', 'S'}) + Bytes({0x17, 1, 'H'}) + FuncVar(2, 336), kBiff5,
         true},
        {"a cell", kRefF3, kBiff8, false},
        {"G3 - H3", kRefF3 + kRefF3 + Bytes({0x04}), kBiff8, false},
        {"a number", kNumber, kBiff8, false},
        {"IF may give a number",
         kRefF3 + Bytes({0x19, 0x02, 0x04, 0x00}) + Str8("x") + Bytes({0x19, 0x08, 0x03, 0x00}) + kNumber +
             Bytes({0x19, 0x08, 0x03, 0x00}) + FuncVar(3, 1),
         kBiff8, false},
        {"SUM of one text, by the sum attribute", Str8("1") + Bytes({0x19, 0x10, 0x00, 0x00}), kBiff8, false},
        {"LEN of a text is a number", Str8("ES") + Func(32), kBiff8, false},
        {"a macro's function", Str8("ES") + Bytes({0x42, 1, 0x50, 0x81}), kBiff8, false},
        {"an unknown token", Str8("ES") + Bytes({0x18, 0x00}), kBiff8, false},
        {"a text cut short", Bytes({0x17, 5, 0x00, 'E', 'S'}), kBiff8, false},
        {"a function cut short", Str8("ES") + Bytes({0x42, 1, 0x50}), kBiff8, false},
        {"nothing", "", kBiff8, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ExpressionGivesOnlyText(c.tokens, c.version == kBiff8), c.onlyText);
    }
}

// IF(cond, a, b) with Excel's jumps (the tAttr tokens' offsets do not matter to the readings).
std::string If8(const std::string& condition, const std::string& a, const std::string& b) {
    return condition + Bytes({0x19, 0x02, 0, 0}) + a + Bytes({0x19, 0x08, 0, 0}) + b +
           Bytes({0x19, 0x08, 3, 0}) + FuncVar(3, 1);
}

const std::string kInt0 = Bytes({0x1E, 0, 0});
const std::string kGreater = Bytes({0x0D});
const std::string kAreaA1A3 = Bytes({0x25, 0, 0, 2, 0, 0, 0xC0, 0, 0xC0});

TEST(FormulaTokens, ExpressionsThatCanGiveATextAreToldFromThoseThatCannot) {
    const struct {
        const char* what;
        std::string tokens;
        bool canGiveText;
    } cases[] = {
        // The formulas whose texts LibreOffice writes as 0, and their kin.
        {"IF(E12>0,\"n/a\",0)", If8(kRefF3 + kInt0 + kGreater, Str8("n/a"), kInt0), true},
        {"IF(E12>0,0,\"--\")", If8(kRefF3 + kInt0 + kGreater, kInt0, Str8("--")), true},
        {"=B3", kRefF3, true},
        {"=Sheet2!B3", Bytes({0x5A, 0, 0, 2, 0, 1, 0xC0}), true},
        {"IF(F1=\"\",\"@CLZ05\",F1)", If8(kRefF3 + Str8("") + Bytes({0x0B}), Str8("@CLZ05"), kRefF3), true},
        {"a cell of a shared formula (tExp)", Bytes({0x01, 1, 0, 2, 0}), true},
        {"(\"CL\"&\"-Crude\")", Str8("CL") + Str8("-Crude") + Bytes({0x08, 0x15}), true},
        {"CHOOSE(1,\"CL-Crude\",\"ES\")",
         Bytes({0x1E, 1, 0}) + Str8("CL-Crude") + Str8("ES") + FuncVar(3, 100), true},
        {"CHOOSE(1,2,3)", Bytes({0x1E, 1, 0}) + kInt0 + kInt0 + FuncVar(3, 100), false},
        {"IF(A1,1,2)", If8(kRefF3, kInt0, kInt0), false},
        {"IF(A1,1)", kRefF3 + kInt0 + FuncVar(2, 1), false},
        {"IF(A1,,1): a missing branch is 0", kRefF3 + Bytes({0x16}) + kInt0 + FuncVar(3, 1), false},
        {"OFFSET(A1,1,0)", kRefF3 + kInt0 + kInt0 + FuncVar(3, 78), true},
        {"INDEX(A1:A3,2)", kAreaA1A3 + kInt0 + FuncVar(2, 29), true},
        {"VLOOKUP(1,A1:A3,1)", kInt0 + kAreaA1A3 + kInt0 + FuncVar(3, 102), true},
        {"INDIRECT(\"A1\")", Str8("A1") + FuncVar(1, 148), true},
        {"a name", Bytes({0x23, 1, 0, 0, 0}), true},
        {"ADDRESS(1,1)", kInt0 + kInt0 + FuncVar(2, 219), true},
        {"ROMAN(4)", kInt0 + FuncVar(1, 354), true},
        {"USDOLLAR(4)", kInt0 + FuncVar(1, 204), true},
        {"BAHTTEXT(4)", kInt0 + Func(368), true},
        {"LEFT(A1)", kRefF3 + FuncVar(1, 115), true},
        {"+A1: a unary plus keeps its operand", kRefF3 + Bytes({0x12}), true},
        {"an unknown function", kInt0 + FuncVar(1, 400), true},
        {"a macro's function", kInt0 + FuncVar(1, 0x8001), true},
        {"=G3-H3", kRefF3 + kRefF3 + Bytes({0x04}), false},
        {"=SUM(A1:A3)", kAreaA1A3 + Bytes({0x19, 0x10, 0, 0}), false},
        {"=SUM(A1:A3,B3)", kAreaA1A3 + kRefF3 + FuncVar(2, 4), false},
        {"=A1>0", kRefF3 + kInt0 + kGreater, false},
        {"=ROUND(A1,2)", kRefF3 + kInt0 + Func(27), false},
        {"=-A1", kRefF3 + Bytes({0x13}), false},
        {"=LEN(A1)&\"\" is a text", kRefF3 + Func(32) + Str8("") + Bytes({0x08}), true},
        {"=LEN(A1)", kRefF3 + Func(32), false},
        {"a number", kNumber, false},
        {"#REF!", Bytes({0x2A, 0, 0, 0, 0}), false},
        {"a tFunc of a function of no fixed count", kInt0 + Func(4), true},
        {"cut short", kRefF3.substr(0, 3), true},
        {"an unknown token", Bytes({0x18, 0}), true},
        {"two values left", kInt0 + kInt0, true},
        {"nothing", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CanGiveText(c.tokens, true), c.canGiveText);
    }
    // BIFF5: a text, a 3-D area (21 bytes) in SUM.
    const std::string kArea3d5 =
        Bytes({0x3B, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0, 1});
    EXPECT_TRUE(CanGiveText(Bytes({0x17, 2, 'E', 'S'}), false));
    EXPECT_FALSE(CanGiveText(kArea3d5 + FuncVar(1, 4), false));
    EXPECT_TRUE(CanGiveText(kArea3d5, false));
}

// A formula that can give a boolean: LibreOffice stores such a result as a number where its cell's
// format is a number's (=LEN(B1)>2 as 1), which a reading takes as TRUE only by computing it.
TEST(FormulaTokens, ExpressionsThatCanGiveABooleanAreToldFromOthers) {
    const struct {
        const char* what;
        std::string tokens;
        bool canGiveBoolean;
    } cases[] = {
        {"=A1>0", kRefF3 + kInt0 + kGreater, true},
        {"=A1<>0", kRefF3 + kInt0 + Bytes({0x0E}), true},
        {"TRUE", Bytes({0x1D, 1}), true},
        {"AND(A1,B1)", kRefF3 + kRefF3 + FuncVar(2, 36), true},
        {"NOT(A1)", kRefF3 + Func(38), true},
        {"ISERROR(A1)", kRefF3 + Func(3), true},
        {"EXACT(A1,\"x\")", kRefF3 + Str8("x") + Func(117), true},
        {"IF(A1,1,A1>0)", If8(kRefF3, kInt0, kRefF3 + kInt0 + kGreater), true},
        {"=B3, whose cell can hold one", kRefF3, true},
        {"VLOOKUP(1,A1:A3,1)", kInt0 + kAreaA1A3 + kInt0 + FuncVar(3, 102), true},
        {"an unknown function", kInt0 + FuncVar(1, 400), true},
        {"cut short", kRefF3.substr(0, 3), true},
        {"a cell of a shared formula (tExp)", Bytes({0x01, 1, 0, 2, 0}), true},
        {"=G3-H3", kRefF3 + kRefF3 + Bytes({0x04}), false},
        {"=SUM(A1:A3)", kAreaA1A3 + Bytes({0x19, 0x10, 0, 0}), false},
        {"=ROUND(A1,2)", kRefF3 + kInt0 + Func(27), false},
        {"=LEN(A1)", kRefF3 + Func(32), false},
        {"IF(A1>0,1,2): the condition is not the value", If8(kRefF3 + kInt0 + kGreater, kInt0, kInt0), false},
        {"the & operator", kRefF3 + Str8("x") + Bytes({0x08}), false},
        {"LEFT(A1)", kRefF3 + FuncVar(1, 115), false},
        {"#REF!", Bytes({0x2A, 0, 0, 0, 0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CanGiveBoolean(c.tokens, true), c.canGiveBoolean);
    }
}

// A BIFF5 3-D area (T!A1:B2, as Gnumeric's Excel 5.0/95 save writes it) takes 21 bytes, after
// which the reading goes on to the & of =T!A1:B2&"x".
TEST(FormulaTokens, Biff5ThreeDAreasAreReadWhole) {
    const std::string area =
        Bytes({0x3B, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0xC0, 1, 0xC0, 0, 1});
    EXPECT_TRUE(ExpressionGivesOnlyText(area + Bytes({0x17, 1, 'x', 0x08}), false));
}

} // namespace
