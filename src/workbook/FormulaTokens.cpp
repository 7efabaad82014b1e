// The tokens of a parsed formula, read for the kind of value it gives (the table in FormulaTokens.h).
#include "FormulaTokens.h"

#include "CodePageText.h"
#include "Util/Endian.h"

namespace workbook::biff {

namespace {

constexpr uint8_t kTokenConcat = 0x08, kTokenString = 0x17, kTokenAttribute = 0x19;
constexpr uint8_t kTokenFunction = 0x01, kTokenFunctionVar = 0x02; // within a class's 32 ids
constexpr uint8_t kAttributeChoose = 0x04, kAttributeSum = 0x10;
constexpr uint16_t kMacroFunction = 0x8000;

// Built-in functions whose value is a text whatever their arguments (their numbers in the file
// format's function table).
bool IsTextFunction(uint16_t function) {
    switch (function) {
    case 13:  // DOLLAR
    case 14:  // FIXED
    case 30:  // REPT
    case 31:  // MID
    case 48:  // TEXT
    case 111: // CHAR
    case 112: // LOWER
    case 113: // UPPER
    case 114: // PROPER
    case 115: // LEFT
    case 116: // RIGHT
    case 118: // TRIM
    case 119: // REPLACE
    case 120: // SUBSTITUTE
    case 130: // T
    case 162: // CLEAN
    case 336: // CONCATENATE
        return true;
    default:
        return false;
    }
}

// The bytes of the tokens of the three value classes (ids 0x20-0x7F), by the id within its class
// (the table in FormulaTokens.h): BIFF8's and BIFF5's; 0 for one this reading does not know.
struct ClassedToken {
    uint8_t biff8, biff5;
};
constexpr ClassedToken kClassedTokens[32] = {
    {8, 8}, {3, 3},  {4, 4},  {5, 15},  {5, 4},  {9, 7},   {7, 7}, {7, 7}, // tArray .. tMemErr
    {7, 7}, {3, 3},  {5, 4},  {9, 7},   {5, 4},  {9, 7},   {0, 0}, {0, 0}, // tMemNoMem .. tAreaN
    {0, 0}, {0, 0},  {0, 0},  {0, 0},   {0, 0},  {0, 0},   {0, 0}, {0, 0}, // none
    {0, 0}, {7, 25}, {7, 18}, {11, 20}, {7, 18}, {11, 20}, {0, 0}, {0, 0}, // tNameX .. tAreaErr3d
};

// The bytes of the token at `at` (its id included), or 0 when this reading does not know it or it
// reaches past the expression.
size_t TokenBytes(std::string_view tokens, size_t at, bool biff8) {
    const uint8_t id = static_cast<uint8_t>(tokens[at]);
    const size_t left = tokens.size() - at;
    size_t bytes = 0;
    if (id >= 0x20 && id < 0x80) {
        const ClassedToken& token = kClassedTokens[id & 0x1F];
        bytes = biff8 ? token.biff8 : token.biff5;
        if (bytes == 0) return 0;
    } else if (id == 0x01 || id == 0x02) { // tExp, tTbl
        bytes = 5;
    } else if (id >= 0x03 && id <= 0x16) { // the operators, tParen, tMissArg
        bytes = 1;
    } else if (id == kTokenString) {
        if (left < 2) return 0;
        const size_t characters = static_cast<uint8_t>(tokens[at + 1]);
        if (!biff8) {
            bytes = 2 + characters;
        } else {
            if (left < 3) return 0;
            const uint8_t options = static_cast<uint8_t>(tokens[at + 2]);
            if (options & ~kHighBytes) return 0;
            bytes = 3 + characters * ((options & kHighBytes) ? 2 : 1);
        }
    } else if (id == kTokenAttribute) {
        if (left < 4) return 0;
        bytes = 4;
        if (static_cast<uint8_t>(tokens[at + 1]) & kAttributeChoose)
            bytes += 2 * (static_cast<size_t>(endian::LoadLittle<uint16_t>(tokens.data() + at + 2)) + 1);
    } else if (id == 0x1C || id == 0x1D) { // tErr, tBool
        bytes = 2;
    } else if (id == 0x1E) { // tInt
        bytes = 3;
    } else if (id == 0x1F) { // tNum
        bytes = 9;
    } else {
        return 0;
    }
    return bytes <= left ? bytes : 0;
}

} // namespace

bool ExpressionGivesOnlyText(std::string_view tokens, bool biff8) {
    size_t at = 0, last = tokens.size();
    while (at < tokens.size()) {
        const size_t bytes = TokenBytes(tokens, at, biff8);
        if (bytes == 0) return false;
        // A tAttr is no value of its own (it marks IF's jumps, a space, a volatile function), but
        // for the SUM of one argument, whose value is a number: the token before it gives the value.
        if (static_cast<uint8_t>(tokens[at]) != kTokenAttribute ||
            (static_cast<uint8_t>(tokens[at + 1]) & kAttributeSum))
            last = at;
        at += bytes;
    }
    if (last == tokens.size()) return false;
    const uint8_t id = static_cast<uint8_t>(tokens[last]);
    if (id == kTokenString || id == kTokenConcat) return true;
    if (id < 0x20 || id >= 0x80) return false;
    uint16_t function = 0;
    if ((id & 0x1F) == kTokenFunction)
        function = endian::LoadLittle<uint16_t>(tokens.data() + last + 1);
    else if ((id & 0x1F) == kTokenFunctionVar)
        function = endian::LoadLittle<uint16_t>(tokens.data() + last + 2);
    else
        return false;
    return (function & kMacroFunction) == 0 && IsTextFunction(function);
}

} // namespace workbook::biff
