#pragma once
// A formula's parsed expression read into a tree, for the computation (FormulaCompute.h): the
// tokens' Reverse Polish order gives each operator and function its operands, so that IF and
// CHOOSE compute only the branch they take whether or not the writer marked their jumps with tAttr
// tokens (Excel and LibreOffice do, Gnumeric's Excel 5.0/95 files do not). The tokens' layouts are
// FormulaTokens.h's; every token is bounds-checked there.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FormulaCompute.h"

namespace workbook::formula {

struct Node {
    enum class Kind : uint8_t {
        Constant,  // `constant`
        Missing,   // tMissArg
        Reference, // a reference token (tRef, tArea, tRefN, tAreaN, the 3-D ones, their errors) at `at`
        Operator,  // `token`: a binary operator with two children, tUplus, tUminus, tPercent with one
        Function,  // the built-in function `function`, its arguments the children
    };
    Kind kind = Kind::Constant;
    uint8_t token = 0;                       // Reference, Operator: the token's id
    uint16_t function = 0;                   // Function
    uint32_t at = 0;                         // the token's offset in the expression
    uint32_t firstChild = 0, childCount = 0; // into Expression::children
    Value constant;                          // Constant
};

struct Expression {
    std::string_view tokens;
    std::vector<Node> nodes;
    std::vector<uint32_t> children;
    uint32_t root = 0;
};

// The deepest expression computed: deeper nesting (no writer makes it; Excel 97-2003 nests seven
// functions) gives no result, and bounds the computation's recursion over one expression.
constexpr uint32_t kMaxExpressionDepth = 1000;

// Reads `tokens` (BIFF8 when `biff8`, else BIFF5; BIFF5 texts through `book`) into `out`.
// Failure::None when read; Damaged for tokens cut short, a token the table does not know, operands
// missing or left over, a constant the format does not define; Outside for a token or function
// the computation does not compute (FormulaCompute.h's table), a text not in the workbook's code
// page, or nesting deeper than kMaxExpressionDepth.
Failure ReadExpression(std::string_view tokens, bool biff8, const Book& book, Expression& out);

} // namespace workbook::formula
