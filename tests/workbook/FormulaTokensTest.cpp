// The kind of value a parsed formula gives, read from its tokens: only a text, or maybe another.
#include <gtest/gtest.h>

#include <string>

#include "workbook/BiffCells.h"
#include "workbook/FormulaTokens.h"

namespace {

using workbook::biff::ExpressionGivesOnlyText;
using workbook::biff::kBiff5;
using workbook::biff::kBiff8;

// Each int is narrowed to one byte, so anything above 255 loses its high bits: callers split
// 16-bit fields themselves. Appending byte by byte also keeps the zero bytes that a C string
// literal would end at.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string out;
    for (int b : bytes)
        out.push_back(static_cast<char>(b));
    return out;
}

// BIFF8 tokens: a text constant, a cell reference, a number and two function calls.
std::string Str8(const std::string& text) {
    // The length field is one byte, so text must stay within 255 characters; the 0x00 after it
    // marks 8-bit characters. "ES" becomes 17 02 00 45 53.
    return Bytes({0x17, static_cast<int>(text.size()), 0x00}) + text;
}
// Row 2 and column 5 count from 0. The column word is 0xC005: its top two bits mark row and column
// as relative.
const std::string kRefF3 = Bytes({0x44, 0x02, 0x00, 0x05, 0xC0});
// 1.0 as a double, 0x3FF0000000000000, least significant byte first.
const std::string kNumber = Bytes({0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
// The argument count comes before the function number, low byte first: FuncVar(2, 336) gives 42 02
// 50 01.
std::string FuncVar(int arguments, int function) {
    return Bytes({0x42, arguments, function & 0xFF, function >> 8});
}
// This token carries no argument count, so it suits only functions that take a fixed number.
std::string Func(int function) {
    return Bytes({0x41, function & 0xFF, function >> 8});
}

TEST(FormulaTokens, TextOnlyExpressionsAreToldFromOthers) {
    // False also covers tokens that are unknown, cut short or absent. The macro case holds 0x8150,
    // which is 336 with the top bit set: dropping that bit would turn it into CONCATENATE.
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

} // namespace
