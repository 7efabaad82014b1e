#pragma once
// The operators and built-in functions the formula computation computes (FormulaCompute.h's
// table), on operands: values, references (an area of one or more sheets) and the marks of a
// missing argument and of a cell not yet computed. The driver's evaluation (FormulaCompute.cpp)
// gives IF and CHOOSE their branches; everything else is here.
#include <cstdint>
#include <vector>

#include "FormulaCompute.h"

namespace workbook::formula {

// Cells of one or more sheets, first to last (inclusive), within the grid.
struct Area {
    uint32_t firstSheet = 0, lastSheet = 0;
    uint32_t firstRow = 0, lastRow = 0;
    uint32_t firstColumn = 0, lastColumn = 0;
};

struct Operand {
    enum class Kind : uint8_t {
        Value,   // `value`
        Area,    // `area`: a reference, its value taken where one value is needed
        Missing, // an argument left out (tMissArg)
        Pending, // needs a formula cell not yet computed: the formula is computed again after it
    };
    Kind kind = Kind::Value;
    Value value;
    Area area;

    static Operand Of(Value value);
    static Operand Of(const Area& area);
    static Operand Missing();
    static Operand Pending();
};

// What the operations need of the formula they compute.
class Context {
public:
    virtual ~Context() = default;
    // The formula's own cell (for implicit intersection).
    virtual const Place& Cell() const = 0;
    // The grid's rows (BIFF8 65,536; BIFF5 16,384); 256 columns.
    virtual uint32_t Rows() const = 0;
    // The value of a cell; null when it is a formula not yet computed (the driver computes it
    // before this formula again). Raises NoResult for a cell that holds no value.
    virtual const Value* CellValue(const Place& place) = 0;
    // Counts work against the budget; raises NoResult (Failure::Budget) past it.
    virtual void Spend(uint64_t work) = 0;
};

constexpr uint32_t kGridColumns = 256;

// The value of an operand where one value is needed: an area's by implicit intersection with the
// formula's row (an area of one column) or column (of one row), #VALUE! where there is none or the
// area spans sheets. False when it needs a cell not yet computed (and for a Pending operand).
// Refuses a Missing operand.
bool OperandValue(const Operand& operand, Context& context, Value& value);

// A binary operator (tAdd ... tNotEqual) and a unary one (tUplus, tUminus, tPercent).
Operand BinaryOperation(uint8_t token, const Operand& left, const Operand& right, Context& context);
Operand UnaryOperation(uint8_t token, const Operand& operand, Context& context);

// Whether the computation computes the built-in function `number` (IF and CHOOSE among them).
bool IsComputedFunction(uint16_t number);
// A computed function other than IF and CHOOSE, of its arguments (none Pending: the driver does not
// call a function before its arguments are known).
Operand CallFunction(uint16_t number, const std::vector<Operand>& arguments, Context& context);

} // namespace workbook::formula
