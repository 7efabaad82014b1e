#pragma once
// What a formula's parsed expression can give: the walk reads its tokens (Reverse Polish order,
// the last one the formula's value) only to tell a formula that can give nothing but a text. Such a
// formula stored with a number as its result holds no result of its own: LibreOffice, for one,
// saves the text results of formulas it did not recalculate as the number 0, which no engine
// computes for CONCATENATE("ES","H05").
//
// | token        | id (classes)        | bytes, BIFF8 | bytes, BIFF5 | form                            |
// |--------------|---------------------|--------------|--------------|---------------------------------|
// | tExp, tTbl   | 0x01, 0x02          | 5            | 5            | row, column (uint16 each)       |
// | operators    | 0x03-0x16           | 1            | 1            | 0x08 tConcat gives a text       |
// | tStr         | 0x17                | 3 + chars    | 2 + chars    | uint8 length; BIFF8 an options  |
// |              |                     |              |              | byte (0x01: 2 bytes a character)|
// | tAttr        | 0x19                | 4            | 4            | uint8 kind, uint16; kind 0x04   |
// |              |                     |              |              | (choose) adds 2 (n + 1) bytes   |
// | tErr, tBool  | 0x1C, 0x1D          | 2            | 2            |                                 |
// | tInt         | 0x1E                | 3            | 3            |                                 |
// | tNum         | 0x1F                | 9            | 9            |                                 |
// | tArray       | 0x20 0x40 0x60      | 8            | 8            |                                 |
// | tFunc        | 0x21 0x41 0x61      | 3            | 3            | uint16 function                 |
// | tFuncVar     | 0x22 0x42 0x62      | 4            | 4            | uint8 arguments, uint16 function|
// |              |                     |              |              | (bit 15: a macro's)             |
// | tName        | 0x23 0x43 0x63      | 5            | 15           |                                 |
// | tRef         | 0x24 0x44 0x64      | 5            | 4            |                                 |
// | tArea        | 0x25 0x45 0x65      | 9            | 7            |                                 |
// | tMemArea     | 0x26 0x46 0x66      | 7            | 7            | its expression follows as tokens|
// | tMemErr      | 0x27 0x47 0x67      | 7            | 7            |                                 |
// | tMemNoMem    | 0x28 0x48 0x68      | 7            | 7            |                                 |
// | tMemFunc     | 0x29 0x49 0x69      | 3            | 3            |                                 |
// | tRefErr      | 0x2A 0x4A 0x6A      | 5            | 4            |                                 |
// | tAreaErr     | 0x2B 0x4B 0x6B      | 9            | 7            |                                 |
// | tRefN        | 0x2C 0x4C 0x6C      | 5            | 4            |                                 |
// | tAreaN       | 0x2D 0x4D 0x6D      | 9            | 7            |                                 |
// | tNameX       | 0x39 0x59 0x79      | 7            | 25           |                                 |
// | tRef3d       | 0x3A 0x5A 0x7A      | 7            | 18           |                                 |
// | tArea3d      | 0x3B 0x5B 0x7B      | 11           | 20           |                                 |
// | tRefErr3d    | 0x3C 0x5C 0x7C      | 7            | 18           |                                 |
// | tAreaErr3d   | 0x3D 0x5D 0x7D      | 11           | 20           |                                 |
//
// Any other token (the extended ones of 0x18, those of older versions) ends the reading with the
// answer "not only a text".
#include <cstdint>
#include <string_view>

namespace workbook::biff {

// True when the expression `tokens` (a FORMULA record's parsed formula, BIFF8 when `biff8`, else
// BIFF5) can give nothing but a text: its last token is a text constant, the & operator, or a
// function whose value is always a text (CONCATENATE, LEFT, MID, TEXT, ...). False for any other
// expression, and for one that is cut short or holds a token this reading does not know.
bool ExpressionGivesOnlyText(std::string_view tokens, bool biff8);

} // namespace workbook::biff
