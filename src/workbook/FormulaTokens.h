#pragma once
// The tokens of a formula's parsed expression (Reverse Polish order, the last one the formula's
// value), as a FORMULA record (and SHRFMLA, ARRAY) holds them: their layouts, the table of the
// format's built-in functions, and two readings of an expression for the kind of value it can
// give. The walk uses them to tell a formula whose stored number stands for a lost text
// (LibreOffice saves the text result of a formula it read from an .xls file as the number 0), the
// computation (FormulaCompute.h) to read the expressions it computes. Every multi-byte field is
// little-endian; every reading is bounds-checked against the expression.
//
// | token        | id (classes)        | bytes, BIFF8 | bytes, BIFF5 | form                            |
// |--------------|---------------------|--------------|--------------|---------------------------------|
// | tExp, tTbl   | 0x01, 0x02          | 5            | 5            | row, column (uint16 each) of the|
// |              |                     |              |              | first cell of the shared formula|
// |              |                     |              |              | (SHRFMLA), array (ARRAY) or     |
// |              |                     |              |              | table (TABLE)                   |
// | operators    | 0x03-0x11           | 1            | 1            | + - * / ^ & < <= = >= > <>,     |
// |              |                     |              |              | intersection, union, range      |
// | unary, tParen| 0x12-0x15           | 1            | 1            | + - %, a parenthesis            |
// | tMissArg     | 0x16                | 1            | 1            | a missing argument              |
// | tStr         | 0x17                | 3 + chars    | 2 + chars    | uint8 length; BIFF8 an options  |
// |              |                     |              |              | byte (0x01: 2 bytes a character,|
// |              |                     |              |              | UTF-16LE; else Latin-1 bytes);  |
// |              |                     |              |              | BIFF5 code-page bytes           |
// | tAttr        | 0x19                | 4            | 4            | uint8 kind, uint16 (below); kind|
// |              |                     |              |              | 0x04 (choose) adds 2 (n + 1)    |
// |              |                     |              |              | bytes                           |
// | tErr, tBool  | 0x1C, 0x1D          | 2            | 2            | uint8 error code, uint8 0 or 1  |
// | tInt         | 0x1E                | 3            | 3            | uint16                          |
// | tNum         | 0x1F                | 9            | 9            | IEEE double                     |
// | tArray       | 0x20 0x40 0x60      | 8            | 8            | its values follow the expression|
// | tFunc        | 0x21 0x41 0x61      | 3            | 3            | uint16 function; its arguments  |
// |              |                     |              |              | are the function's fixed count  |
// | tFuncVar     | 0x22 0x42 0x62      | 4            | 4            | uint8 arguments (bit 7: a       |
// |              |                     |              |              | prompt), uint16 function (bit   |
// |              |                     |              |              | 15: a macro's)                  |
// | tName        | 0x23 0x43 0x63      | 5            | 15           |                                 |
// | tRef, tRefN  | 0x24 0x44 0x64,     | 5            | 4            | a cell address (below)          |
// |              | 0x2C 0x4C 0x6C      |              |              |                                 |
// | tArea, tAreaN| 0x25 0x45 0x65,     | 9            | 7            | an area address (below)         |
// |              | 0x2D 0x4D 0x6D      |              |              |                                 |
// | tMemArea     | 0x26 0x46 0x66      | 7            | 7            | its expression follows as tokens|
// | tMemErr      | 0x27 0x47 0x67      | 7            | 7            |                                 |
// | tMemNoMem    | 0x28 0x48 0x68      | 7            | 7            |                                 |
// | tMemFunc     | 0x29 0x49 0x69      | 3            | 3            |                                 |
// | tRefErr      | 0x2A 0x4A 0x6A      | 5            | 4            | a deleted cell: #REF!           |
// | tAreaErr     | 0x2B 0x4B 0x6B      | 9            | 7            | a deleted area: #REF!           |
// | tNameX       | 0x39 0x59 0x79      | 7            | 25           |                                 |
// | tRef3d       | 0x3A 0x5A 0x7A      | 7            | 18           | sheets (below), a cell address  |
// | tArea3d      | 0x3B 0x5B 0x7B      | 11           | 21           | sheets (below), an area address |
// | tRefErr3d    | 0x3C 0x5C 0x7C      | 7            | 18           | as tRef3d: #REF!                |
// | tAreaErr3d   | 0x3D 0x5D 0x7D      | 11           | 21           | as tArea3d: #REF!               |
//
// A cell address: BIFF8 the row (uint16) and the column (uint16: bits 0-7 the column, bit 14 set
// when the column is relative, bit 15 when the row is); BIFF5 the row (uint16: bits 0-13 the row,
// bit 14 the column relative, bit 15 the row relative) and the column (uint8). An area address:
// BIFF8 the first and last rows (uint16 each), then the first and last columns (uint16 each, with
// the flags); BIFF5 the first and last rows (uint16 each, with the flags), then the first and last
// columns (uint8 each). In tRefN and tAreaN, and in the 3-D tokens of a shared formula, a relative
// row or column is an offset from the formula's own cell, taken modulo the grid (65,536 rows in
// BIFF8, 16,384 in BIFF5; 256 columns). The sheets of a 3-D token: BIFF8 an index (uint16) into the
// EXTERNSHEET record's list; BIFF5 the EXTERNSHEET index (int16, negative for this workbook's own
// sheets), 8 bytes not used, the first and the last sheet (int16 each).
//
// tAttr's kinds: 0x01 a volatile function, 0x02 IF's jump to its second branch, 0x04 CHOOSE's jump
// table, 0x08 a jump past a branch, 0x10 the SUM of one argument, 0x40 spaces or line breaks.
//
// Any other token (the extended ones of 0x18, those of older versions) ends a reading.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace workbook::biff {

// Token ids: the base tokens, then the classed ones' ids within their class (id & 0x1F of 0x20-0x7F).
namespace token {
constexpr uint8_t kExp = 0x01, kTable = 0x02, kAdd = 0x03, kSubtract = 0x04, kMultiply = 0x05, kDivide = 0x06,
                  kPower = 0x07, kConcat = 0x08, kLess = 0x09, kLessEqual = 0x0A, kEqual = 0x0B,
                  kGreaterEqual = 0x0C, kGreater = 0x0D, kNotEqual = 0x0E, kIntersect = 0x0F, kUnion = 0x10,
                  kRange = 0x11, kPlus = 0x12, kMinus = 0x13, kPercent = 0x14, kParen = 0x15,
                  kMissingArgument = 0x16, kString = 0x17, kAttribute = 0x19, kError = 0x1C, kBoolean = 0x1D,
                  kInteger = 0x1E, kNumber = 0x1F;
constexpr uint8_t kFirstClassed = 0x20, kClassedEnd = 0x80, kClassMask = 0x1F;
constexpr uint8_t kArray = 0x00, kFunction = 0x01, kFunctionVar = 0x02, kName = 0x03, kRef = 0x04,
                  kArea = 0x05, kMemArea = 0x06, kMemError = 0x07, kMemNoMemory = 0x08, kMemFunction = 0x09,
                  kRefError = 0x0A, kAreaError = 0x0B, kRefN = 0x0C, kAreaN = 0x0D, kNameX = 0x19,
                  kRef3d = 0x1A, kArea3d = 0x1B, kRefError3d = 0x1C, kAreaError3d = 0x1D;
// tAttr's kinds (bits of its first byte after the id).
constexpr uint8_t kAttributeVolatile = 0x01, kAttributeIf = 0x02, kAttributeChoose = 0x04,
                  kAttributeSkip = 0x08, kAttributeSum = 0x10, kAttributeSpace = 0x40;
// tFuncVar's flags: a prompt (of its argument count), a macro's function (of its number).
constexpr uint8_t kPrompt = 0x80;
constexpr uint16_t kMacroFunction = 0x8000;
} // namespace token

// The numbers of the built-in functions (the table below) that the token readings and the
// computation (FormulaCompute.h) name.
namespace function {
constexpr uint16_t kIf = 1, kSum = 4, kNa = 10, kAbs = 24, kRound = 27, kIndex = 29, kRept = 30, kMid = 31,
                   kLen = 32, kValue = 33, kTrue = 34, kFalse = 35, kAnd = 36, kOr = 37, kNot = 38,
                   kOffset = 78, kSearch = 82, kChoose = 100, kChar = 111, kLower = 112, kUpper = 113,
                   kProper = 114, kLeft = 115, kRight = 116, kExact = 117, kTrim = 118, kReplace = 119,
                   kSubstitute = 120, kCode = 121, kFind = 124, kT = 130, kClean = 162, kConcatenate = 336;
} // namespace function

// The bytes of the token at `at` of `tokens` (its id included; `at` below the size), BIFF8 when
// `biff8`, else BIFF5: 0 when the table above does not know the token or it reaches past the
// expression.
size_t TokenBytes(std::string_view tokens, size_t at, bool biff8);

// A cell address of a reference token (the layout above), as stored: a relative row or column of
// a tRefN or tAreaN is an offset still to be added to the formula's cell.
struct CellAddress {
    uint16_t row = 0; // BIFF5: the 14 bits of the row
    uint8_t column = 0;
    bool rowRelative = false, columnRelative = false;
};
// The cell address at `at` (4 bytes in BIFF8, 3 in BIFF5; the caller has checked they are there).
CellAddress ReadCellAddress(std::string_view tokens, size_t at, bool biff8);
// The bytes of a cell address and of an area address.
constexpr size_t CellAddressBytes(bool biff8) {
    return biff8 ? 4 : 3;
}
constexpr size_t AreaAddressBytes(bool biff8) {
    return biff8 ? 8 : 6;
}
// The first and last cells of the area address at `at` (8 bytes in BIFF8, 6 in BIFF5).
void ReadAreaAddress(std::string_view tokens, size_t at, bool biff8, CellAddress& first, CellAddress& last);
// Where a 3-D token's cell or area address begins, after its id and sheet fields.
constexpr size_t ThreeDAddressAt(bool biff8) {
    return biff8 ? 3 : 15;
}

// A built-in function of the format's table: its number, its arguments (a tFunc gives exactly
// `minArguments`, which then equals `maxArguments`), whether its value can only be a number, a
// boolean or an error (never a text nor a reference), and its English name.
struct BuiltInFunction {
    uint16_t number;
    uint8_t minArguments, maxArguments;
    bool givesNoText;
    const char* name;
};
// The built-in function of `number`; null for one the table does not hold (a macro sheet's, one of
// a later version).
const BuiltInFunction* FindBuiltInFunction(uint16_t number);

// True when the expression `tokens` (a FORMULA record's parsed formula, BIFF8 when `biff8`, else
// BIFF5) can give nothing but a text: its last token is a text constant, the & operator, or a
// function whose value is always a text (CONCATENATE, LEFT, MID, TEXT, ADDRESS, ROMAN, ...). False for any
// other expression, and for one that is cut short or holds a token this reading does not know.
bool ExpressionGivesOnlyText(std::string_view tokens, bool biff8);

// True when the expression `tokens` (BIFF8 when `biff8`, else BIFF5) can give a text: a text
// constant or the & operator in a result position, IF or CHOOSE with such a branch, a reference or
// an area (of this sheet or another), a look-up, OFFSET, INDIRECT, INDEX, a name, a text function
// (ADDRESS, ROMAN, USDOLLAR and BAHTTEXT among them), a tExp (a shared or array formula, whose
// expression is elsewhere). Conservative: true also for an expression it cannot read whole (cut
// short, an unknown token); false only for one that can give nothing but a number, a boolean or an
// error (=G3-H3, =SUM(...), =A1>0, =ROUND(...)).
bool CanGiveText(std::string_view tokens, bool biff8);

// True when the expression `tokens` can give a boolean: TRUE or FALSE, a comparison, AND, OR, NOT,
// EXACT or an IS function in a result position, IF or CHOOSE with such a branch, and whatever can
// give a value of any kind as CanGiveText says (a reference, a look-up, a name, a tExp, an
// expression it cannot read whole). False for one that can give nothing but a number, a text or an
// error (=G3-H3, =SUM(...), =A1&"x").
bool CanGiveBoolean(std::string_view tokens, bool biff8);

} // namespace workbook::biff
