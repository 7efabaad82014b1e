// The operators and built-in functions of the formula computation (FormulaOperations.h).
#include "FormulaOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>

#include "FormulaTokens.h"
#include "FormulaValues.h"
#include "Util/Text.h"

namespace workbook::formula {

namespace {

using namespace biff::token;

using namespace biff::function;

Operand ErrorOperand(uint8_t code) {
    return Operand::Of(Value::Error(code));
}

// The relative size below which a sum of numbers of opposite signs is a cancellation that the
// programs answer differently: Excel and LibreOffice give 0 for a difference they take to be
// rounding noise, Gnumeric (in long double) the noise.
constexpr double kCancellation = 1e-13;

Value SumResult(double sum, double largest) {
    if (sum != 0.0 && std::fabs(sum) < kCancellation * largest) Refuse(Failure::Outside);
    return NumberResult(sum);
}

// The whole part of an argument that counts something (a position, a length, digits): toward 0,
// as the programs truncate; a negative fraction is refused (Excel floors some, Gnumeric truncates).
// Clamped to +-2^31, which no count reaches.
double Whole(double number) {
    if (number < 0.0 && number != std::trunc(number)) Refuse(Failure::Outside);
    return std::clamp(std::trunc(number), -2147483648.0, 2147483647.0);
}

// The arguments' values where one value is needed (OperandValue); an empty cell stays empty. False
// when one needs a cell not yet computed.
bool ArgumentValues(const std::vector<Operand>& arguments, Context& context, std::vector<Value>& values) {
    values.assign(arguments.size(), Value());
    bool known = true;
    for (size_t i = 0; i < arguments.size(); ++i)
        known = OperandValue(arguments[i], context, values[i]) && known;
    return known;
}

// The first error among the values, or kNoError.
uint8_t FirstError(const std::vector<Value>& values) {
    for (const Value& value : values)
        if (value.kind == Value::Kind::Error) return value.error;
    return kNoError;
}

// A text made by a function: #VALUE! beyond the longest text a cell holds; its characters count
// as work.
Operand TextResult(std::string text, Context& context) {
    context.Spend(text.size());
    if (CharacterCount(text) > kMaxTextCharacters) return ErrorOperand(kErrorValue);
    return Operand::Of(Value::Text(std::move(text)));
}

// Every cell of an area, sheet by sheet, row by row: `visit` is given each value. False when one is
// a formula not yet computed (every cell is still visited, so that all such formulas are known).
template <typename Visit> bool VisitArea(const Area& area, Context& context, Visit visit) {
    const uint64_t cells = uint64_t(area.lastSheet - area.firstSheet + 1) *
                           (area.lastRow - area.firstRow + 1) * (area.lastColumn - area.firstColumn + 1);
    context.Spend(cells);
    bool known = true;
    for (uint32_t sheet = area.firstSheet; sheet <= area.lastSheet; ++sheet)
        for (uint32_t row = area.firstRow; row <= area.lastRow; ++row)
            for (uint32_t column = area.firstColumn; column <= area.lastColumn; ++column) {
                const Value* value = context.CellValue(Place{sheet, row, column});
                if (!value)
                    known = false;
                else if (known)
                    visit(*value, Place{sheet, row, column});
            }
    return known;
}

// The first error met by SUM, AND and OR: the first argument's that holds one; within an area, the
// first in the order of rows and the first in the order of columns must be the same error (the
// programs do not visit an area's cells in the same order), else the formula is refused.
class ErrorSeen {
public:
    void See(uint8_t code) {
        if (code_ == kNoError) code_ = code;
    }
    void SeeInArea(uint8_t code, const Place& place) {
        if (code_ != kNoError) return;
        if (byRow_ == kNoError) byRow_ = code;
        const auto order = std::make_tuple(place.sheet, place.column, place.row);
        if (byColumn_ == kNoError || order < firstByColumn_) {
            byColumn_ = code;
            firstByColumn_ = order;
        }
    }
    void EndArea() {
        if (byRow_ != byColumn_) Refuse(Failure::Outside);
        See(byRow_);
        byRow_ = byColumn_ = kNoError;
    }
    uint8_t Code() const { return code_; }

private:
    uint8_t code_ = kNoError, byRow_ = kNoError, byColumn_ = kNoError;
    std::tuple<uint32_t, uint32_t, uint32_t> firstByColumn_;
};

// The values SUM, AND and OR take from their arguments, in order: `take` is given each value of an
// area (`inArea`) and each value given itself, but errors, which `error` keeps (the first). False
// when a cell is a formula not yet computed.
template <typename Take>
bool ArgumentsValues(const std::vector<Operand>& arguments, Context& context, ErrorSeen& error, Take take) {
    bool known = true;
    for (const Operand& argument : arguments) {
        switch (argument.kind) {
        case Operand::Kind::Area:
            known = VisitArea(argument.area, context,
                              [&](const Value& value, const Place& place) {
                                  if (value.kind == Value::Kind::Error)
                                      error.SeeInArea(value.error, place);
                                  else
                                      take(value, true);
                              }) &&
                    known;
            error.EndArea();
            break;
        case Operand::Kind::Value:
            if (argument.value.kind == Value::Kind::Error)
                error.See(argument.value.error);
            else
                take(argument.value, false);
            break;
        default:
            Refuse(Failure::Outside);
        }
    }
    return known;
}

Operand Sum(const std::vector<Operand>& arguments, Context& context) {
    double sum = 0.0, largest = 0.0;
    ErrorSeen error;
    const bool known = ArgumentsValues(arguments, context, error, [&](const Value& value, bool inArea) {
        // An area's numbers; its texts, booleans and empty cells are left out. A text or boolean
        // given itself: Excel takes its number, Gnumeric leaves it out.
        if (value.kind == Value::Kind::Number) {
            sum += value.number;
            largest = std::max({largest, std::fabs(value.number), std::fabs(sum)});
        } else if (!inArea && value.kind != Value::Kind::Empty) {
            Refuse(Failure::Outside);
        }
    });
    if (!known) return Operand::Pending();
    if (error.Code() != kNoError) return ErrorOperand(error.Code());
    return Operand::Of(SumResult(sum, largest));
}

Operand AndOr(bool isAnd, const std::vector<Operand>& arguments, Context& context) {
    bool result = isAnd, counted = false;
    ErrorSeen error;
    const bool known = ArgumentsValues(arguments, context, error, [&](const Value& value, bool inArea) {
        // Numbers and booleans; an area's texts and empty cells are left out. A text given itself:
        // Excel #VALUE! (or its truth), Gnumeric leaves it out.
        bool truth = false;
        if (value.kind == Value::Kind::Number) {
            truth = value.number != 0.0;
        } else if (value.kind == Value::Kind::Boolean) {
            truth = value.boolean;
        } else {
            if (!inArea && value.kind == Value::Kind::Text) Refuse(Failure::Outside);
            return;
        }
        result = isAnd ? result && truth : result || truth;
        counted = true;
    });
    if (!known) return Operand::Pending();
    if (error.Code() != kNoError) return ErrorOperand(error.Code());
    if (!counted) return ErrorOperand(kErrorValue);
    return Operand::Of(Value::Boolean(result));
}

// A decimal number's digits and exponent: the value is 0.digits x 10^exponent.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// The double's decimal value to `significant` digits (rounded to nearest), or exact (0).
Decimal DecimalOf(double number, int significant) {
    // A double's exact decimal value has at most 767 significant digits.
    char text[1100];
    std::snprintf(text, sizeof text, "%.*e", significant > 0 ? significant - 1 : 800, number);
    Decimal decimal;
    const char* p = text;
    if (*p == '-') {
        decimal.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') decimal.digits.push_back(*p);
    decimal.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    return decimal;
}

// The decimal rounded half away from zero to `decimals` places (negative: tens, hundreds, ...), as
// the double nearest to it.
double RoundDecimal(Decimal decimal, int decimals) {
    const long kept = long(decimal.exponent) + decimals; // digits before the rounding place
    if (kept < 0) return 0.0;
    if (kept < long(decimal.digits.size())) {
        const bool up = decimal.digits[size_t(kept)] >= '5';
        decimal.digits.resize(size_t(kept));
        if (up) {
            long i = kept - 1;
            for (; i >= 0 && decimal.digits[size_t(i)] == '9'; --i)
                decimal.digits[size_t(i)] = '0';
            if (i >= 0) {
                ++decimal.digits[size_t(i)];
            } else {
                decimal.digits.insert(decimal.digits.begin(), '1');
                ++decimal.exponent;
            }
        }
    }
    if (decimal.digits.empty()) return 0.0;
    const std::string text = std::string(decimal.negative ? "-0." : "0.") + decimal.digits + "e" +
                             std::to_string(decimal.exponent);
    return std::strtod(text.c_str(), nullptr);
}

// ROUND: the double's exact value rounded (as Gnumeric rounds), which must be what its value to
// 15, 16 and 17 significant digits rounds to (as Excel and LibreOffice round the decimal they show):
// ROUND(2.675, 2), whose double is 2.67499999999999982..., gives 2.67 in Gnumeric and 2.68 in
// Excel, and is refused.
double Round(double number, double digits) {
    if (number == 0.0) return 0.0;
    // The digits truncated toward 0 (ROUND(2.5, -0.5) is ROUND(2.5, 0) in every program).
    const int decimals = static_cast<int>(std::clamp(std::trunc(digits), -400.0, 400.0));
    const double exact = RoundDecimal(DecimalOf(number, 0), decimals);
    for (int significant : {15, 16, 17})
        if (RoundDecimal(DecimalOf(number, significant), decimals) != exact) Refuse(Failure::Outside);
    return exact;
}

// The arguments as numbers, in order: the first error among the values, else their numbers.
bool Numbers(const std::vector<Value>& values, std::vector<double>& numbers, uint8_t& error) {
    numbers.assign(values.size(), 0.0);
    error = FirstError(values);
    if (error != kNoError) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        const NumberOrError n = ToNumber(values[i]);
        if (n.error != kNoError) {
            error = n.error;
            return false;
        }
        numbers[i] = n.number;
    }
    return true;
}

// The value of a position or size argument of OFFSET and INDEX: a number, or an empty cell as 0;
// a text or a boolean is refused (the programs differ on them). False for an error.
bool CountArgument(const Value& value, double& count, uint8_t& error) {
    switch (value.kind) {
    case Value::Kind::Number:
        count = Whole(value.number);
        return true;
    case Value::Kind::Empty:
        count = 0.0;
        return true;
    case Value::Kind::Error:
        error = value.error;
        return false;
    default:
        Refuse(Failure::Outside);
    }
}

Operand Offset(const std::vector<Operand>& arguments, Context& context) {
    const Operand& base = arguments[0];
    if (base.kind == Operand::Kind::Value && base.value.kind == Value::Kind::Error) return base;
    if (base.kind != Operand::Kind::Area || base.area.firstSheet != base.area.lastSheet)
        Refuse(Failure::Outside);
    double counts[4] = {0, 0, double(base.area.lastRow - base.area.firstRow + 1),
                        double(base.area.lastColumn - base.area.firstColumn + 1)};
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].kind == Operand::Kind::Missing && i >= 3) continue; // the base's height, width
        Value value;
        if (!OperandValue(arguments[i], context, value)) return Operand::Pending();
        uint8_t error = kNoError;
        if (!CountArgument(value, counts[i - 1], error)) return ErrorOperand(error);
    }
    // A height or width below 1: Gnumeric #VALUE!, Excel #REF! or an area the other way.
    if (counts[2] < 1 || counts[3] < 1) Refuse(Failure::Outside);
    const double firstRow = double(base.area.firstRow) + counts[0];
    const double firstColumn = double(base.area.firstColumn) + counts[1];
    const double lastRow = firstRow + counts[2] - 1, lastColumn = firstColumn + counts[3] - 1;
    if (firstRow < 0 || firstColumn < 0 || lastRow >= context.Rows() || lastColumn >= kGridColumns)
        return ErrorOperand(kErrorRef);
    Area area = base.area;
    area.firstRow = uint32_t(firstRow), area.lastRow = uint32_t(lastRow);
    area.firstColumn = uint32_t(firstColumn), area.lastColumn = uint32_t(lastColumn);
    return Operand::Of(area);
}

Operand Index(const std::vector<Operand>& arguments, Context& context) {
    const Operand& base = arguments[0];
    if (base.kind == Operand::Kind::Value && base.value.kind == Value::Kind::Error) return base;
    if (base.kind != Operand::Kind::Area || base.area.firstSheet != base.area.lastSheet)
        Refuse(Failure::Outside);
    const Area& area = base.area;
    const uint32_t rows = area.lastRow - area.firstRow + 1, columns = area.lastColumn - area.firstColumn + 1;
    // One cell (Gnumeric answers #REF!), a row of cells given one index (Excel takes it for the
    // column, Gnumeric #REF!), an area of rows and columns given one (Gnumeric takes the row).
    if (rows * columns == 1 || (arguments.size() == 2 && columns != 1)) Refuse(Failure::Outside);
    double counts[3] = {0, 1, 1};
    for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].kind == Operand::Kind::Missing) Refuse(Failure::Outside);
        Value value;
        if (!OperandValue(arguments[i], context, value)) return Operand::Pending();
        uint8_t error = kNoError;
        if (value.kind == Value::Kind::Number && value.number > 0 && value.number < 1)
            Refuse(Failure::Outside);
        if (!CountArgument(value, counts[i - 1], error)) return ErrorOperand(error);
    }
    // 0 for a whole row or column: Excel gives it, Gnumeric #REF!; a negative index: Excel #VALUE!,
    // Gnumeric #REF!.
    if (counts[0] <= 0 || counts[1] <= 0) Refuse(Failure::Outside);
    if (counts[0] > rows || counts[1] > columns || counts[2] != 1) return ErrorOperand(kErrorRef);
    Area cell = area;
    cell.firstRow = cell.lastRow = area.firstRow + uint32_t(counts[0]) - 1;
    cell.firstColumn = cell.lastColumn = area.firstColumn + uint32_t(counts[1]) - 1;
    return Operand::Of(cell);
}

// The texts of a function's arguments, in order; false with the first error (or a text the
// conversion gives none for).
bool Texts(const std::vector<Value>& values, std::vector<std::string>& texts, uint8_t& error) {
    texts.assign(values.size(), std::string());
    error = FirstError(values);
    if (error != kNoError) return false;
    for (size_t i = 0; i < values.size(); ++i) {
        TextOrError t = ToText(values[i]);
        texts[i] = std::move(t.text);
    }
    return true;
}

// A text whose characters a function counts: Excel counts UTF-16 units, Gnumeric characters.
void CountableText(std::string_view text) {
    if (HasSupplementaryCharacter(text)) Refuse(Failure::Outside);
}

// The first `count` characters of text (all of them when it has fewer).
std::string_view Prefix(std::string_view text, size_t count) {
    return text.substr(0, CharacterOffset(text, count));
}

// The position (1-based, in characters) of needle in hay from character `start` (1-based), or 0.
size_t Find(std::string_view hay, std::string_view needle, size_t start, bool ignoreCase) {
    const size_t from = CharacterOffset(hay, start - 1);
    if (ignoreCase) {
        const std::string h = FoldCase(hay), n = FoldCase(needle);
        const size_t at = h.find(n, from);
        return at == std::string::npos ? 0 : CharacterCount(hay.substr(0, at)) + 1;
    }
    const size_t at = hay.find(needle, from);
    return at == std::string::npos ? 0 : CharacterCount(hay.substr(0, at)) + 1;
}

Operand TextFunction(uint16_t number, const std::vector<Value>& values, Context& context) {
    // Each function's text arguments and number arguments, by position.
    const auto isNumberArgument = [number](size_t i) {
        switch (number) {
        case kLeft:
        case kRight:
        case kRept:
            return i == 1;
        case kMid:
            return i >= 1;
        case kFind:
        case kSearch:
            return i == 2;
        case kReplace:
            return i == 1 || i == 2;
        case kSubstitute:
            return i == 3;
        case kChar:
            return true;
        default:
            return false;
        }
    };
    // The number arguments that may be left out (an empty cell there: Gnumeric takes the argument
    // as left out, Excel as 0) and those that are 1-based positions (a fraction below 1: Gnumeric
    // takes it before truncating it, Excel after).
    const auto isOptional = [number](size_t i) {
        return ((number == kLeft || number == kRight) && i == 1) ||
               ((number == kFind || number == kSearch) && i == 2) || (number == kSubstitute && i == 3);
    };
    const auto isPosition = [number](size_t i) {
        return (number == kMid && i == 1) || ((number == kFind || number == kSearch) && i == 2) ||
               (number == kReplace && i == 1) || (number == kSubstitute && i == 3) || number == kChar;
    };
    std::vector<std::string> texts(values.size());
    std::vector<double> numbers(values.size(), 0.0);
    // Arguments in order: the first error, a text or a number as each takes it.
    for (size_t i = 0; i < values.size(); ++i) {
        if (isNumberArgument(i)) {
            if (isOptional(i) && values[i].kind == Value::Kind::Empty) Refuse(Failure::Outside);
            const NumberOrError n = ToNumber(values[i]);
            if (n.error != kNoError) return ErrorOperand(n.error);
            if (isPosition(i) && n.number > 0 && n.number < 1) Refuse(Failure::Outside);
            numbers[i] = Whole(n.number);
        } else {
            TextOrError t = ToText(values[i]);
            if (t.error != kNoError) return ErrorOperand(t.error);
            texts[i] = std::move(t.text);
        }
    }
    const std::string& text = texts[0];
    switch (number) {
    case kLen:
        CountableText(text);
        return Operand::Of(Value::Number(double(CharacterCount(text))));
    case kLeft:
    case kRight: {
        CountableText(text);
        const double count = values.size() > 1 ? numbers[1] : 1.0;
        if (count < 0) return ErrorOperand(kErrorValue);
        const size_t length = CharacterCount(text);
        const size_t n = std::min(length, size_t(count));
        if (number == kLeft) return TextResult(std::string(Prefix(text, n)), context);
        return TextResult(text.substr(CharacterOffset(text, length - n)), context);
    }
    case kMid: {
        CountableText(text);
        if (numbers[1] < 1 || numbers[2] < 0) return ErrorOperand(kErrorValue);
        const std::string_view rest =
            std::string_view(text).substr(CharacterOffset(text, size_t(numbers[1]) - 1));
        return TextResult(std::string(Prefix(rest, size_t(numbers[2]))), context);
    }
    case kUpper:
    case kLower:
    case kProper: {
        if (!IsAscii(text)) Refuse(Failure::Outside); // the programs map other letters by their own tables
        std::string out = number == kUpper ? UpperCase(text) : FoldCase(text);
        if (number == kProper) {
            bool afterLetter = false;
            for (char& c : out) {
                const bool letter = (c >= 'a' && c <= 'z');
                if (letter && !afterLetter) c = UpperChar(c);
                afterLetter = letter;
            }
        }
        return TextResult(std::move(out), context);
    }
    case kTrim: {
        if (!IsAscii(text)) Refuse(Failure::Outside); // other scripts' spaces
        std::string out;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] != ' ' || (!out.empty() && i + 1 < text.size() && text[i + 1] != ' '))
                out.push_back(text[i]);
        return TextResult(std::move(out), context);
    }
    case kClean: {
        if (!IsAscii(text)) Refuse(Failure::Outside); // Gnumeric removes more than the control characters
        std::string out;
        for (char c : text)
            if (static_cast<unsigned char>(c) >= 32) out.push_back(c);
        return TextResult(std::move(out), context);
    }
    case kRept: {
        if (numbers[1] < 0) return ErrorOperand(kErrorValue);
        const uint64_t length = uint64_t(CharacterCount(text)) * uint64_t(numbers[1]);
        if (length > kMaxTextCharacters) return ErrorOperand(kErrorValue);
        std::string out;
        for (uint64_t i = 0; i < uint64_t(numbers[1]); ++i)
            out += text;
        return TextResult(std::move(out), context);
    }
    case kExact:
        return Operand::Of(Value::Boolean(texts[0] == texts[1]));
    case kFind:
    case kSearch: {
        const std::string& needle = texts[0];
        const std::string& hay = texts[1];
        CountableText(needle);
        CountableText(hay);
        if (number == kSearch &&
            (!IsAscii(needle) || !IsAscii(hay) || needle.find_first_of("?*~") != std::string::npos))
            Refuse(Failure::Outside); // wildcards, other scripts' cases
        const double start = values.size() > 2 ? numbers[2] : 1.0;
        context.Spend(hay.size());
        if (start < 1) return ErrorOperand(kErrorValue);
        if (hay.empty() && needle.empty()) Refuse(Failure::Outside); // FIND("", ""): Excel 1
        if (start > double(CharacterCount(hay))) return ErrorOperand(kErrorValue);
        const size_t at = Find(hay, needle, size_t(start), number == kSearch);
        if (at == 0) return ErrorOperand(kErrorValue);
        return Operand::Of(Value::Number(double(at)));
    }
    case kSubstitute: {
        const std::string &old = texts[1], &replacement = texts[2];
        const double which = values.size() > 3 ? numbers[3] : 0.0;
        if (values.size() > 3 && which < 1) return ErrorOperand(kErrorValue);
        if (old.empty()) return TextResult(text, context);
        std::string out;
        size_t from = 0, seen = 0;
        for (size_t at = text.find(old); at != std::string::npos; at = text.find(old, from)) {
            ++seen;
            const bool replace = which == 0.0 || double(seen) == which;
            out.append(text, from, at - from);
            out += replace ? replacement : old;
            from = at + old.size();
            if (out.size() > 4 * kMaxTextCharacters + 4) return ErrorOperand(kErrorValue);
        }
        out.append(text, from, std::string::npos);
        return TextResult(std::move(out), context);
    }
    case kReplace: {
        CountableText(text);
        if (numbers[1] < 1 || numbers[2] < 0) return ErrorOperand(kErrorValue);
        const size_t begin = CharacterOffset(text, size_t(numbers[1]) - 1);
        const size_t end = CharacterOffset(text.substr(begin), size_t(numbers[2])) + begin;
        return TextResult(text.substr(0, begin) + texts[3] + text.substr(end), context);
    }
    case kChar: {
        const double code = numbers[0];
        if (code < 1 || code > 255) return ErrorOperand(kErrorValue);
        if (code > 127) Refuse(Failure::Outside); // the code page's characters
        return TextResult(std::string(1, char(code)), context);
    }
    case kCode:
        if (text.empty()) return ErrorOperand(kErrorValue);
        if (static_cast<unsigned char>(text[0]) >= 0x80) Refuse(Failure::Outside);
        return Operand::Of(Value::Number(static_cast<unsigned char>(text[0])));
    default:
        Refuse(Failure::Outside);
    }
}

} // namespace

Operand Operand::Of(Value value) {
    Operand operand;
    operand.kind = Kind::Value;
    operand.value = std::move(value);
    return operand;
}

Operand Operand::Of(const Area& area) {
    Operand operand;
    operand.kind = Kind::Area;
    operand.area = area;
    return operand;
}

Operand Operand::Missing() {
    Operand operand;
    operand.kind = Kind::Missing;
    return operand;
}

Operand Operand::Pending() {
    Operand operand;
    operand.kind = Kind::Pending;
    return operand;
}

bool OperandValue(const Operand& operand, Context& context, Value& value) {
    switch (operand.kind) {
    case Operand::Kind::Value:
        value = operand.value;
        return true;
    case Operand::Kind::Pending:
        return false;
    case Operand::Kind::Missing:
        Refuse(Failure::Outside);
    case Operand::Kind::Area:
        break;
    }
    const Area& area = operand.area;
    const Place& cell = context.Cell();
    Place place{area.firstSheet, area.firstRow, area.firstColumn};
    if (area.firstSheet != area.lastSheet) {
        value = Value::Error(kErrorValue);
        return true;
    }
    if (area.firstColumn == area.lastColumn && area.firstRow != area.lastRow) {
        if (cell.row < area.firstRow || cell.row > area.lastRow) {
            value = Value::Error(kErrorValue);
            return true;
        }
        place.row = cell.row;
    } else if (area.firstRow == area.lastRow && area.firstColumn != area.lastColumn) {
        if (cell.column < area.firstColumn || cell.column > area.lastColumn) {
            value = Value::Error(kErrorValue);
            return true;
        }
        place.column = cell.column;
    } else if (area.firstRow != area.lastRow) { // rows and columns
        value = Value::Error(kErrorValue);
        return true;
    }
    const Value* held = context.CellValue(place);
    if (!held) return false;
    context.Spend(1 + held->text.size() / 64);
    value = *held;
    return true;
}

Operand BinaryOperation(uint8_t token, const Operand& left, const Operand& right, Context& context) {
    Value a, b;
    const bool knownA = OperandValue(left, context, a);
    const bool knownB = OperandValue(right, context, b);
    if (!knownA || !knownB) return Operand::Pending();
    // The left operand before the right one: its error, or the error of its conversion.
    if (token == kConcat || (token >= kLess && token <= kNotEqual)) {
        if (a.kind == Value::Kind::Error) return Operand::Of(a);
        if (b.kind == Value::Kind::Error) return Operand::Of(b);
    }
    if (token == kConcat) {
        std::string text = ToText(a).text;
        text += ToText(b).text;
        return TextResult(std::move(text), context);
    }
    if (token >= kLess && token <= kNotEqual) {
        const int order = Compare(a, b, token != kEqual && token != kNotEqual);
        bool result = false;
        switch (token) {
        case kLess:
            result = order < 0;
            break;
        case kLessEqual:
            result = order <= 0;
            break;
        case kEqual:
            result = order == 0;
            break;
        case kGreaterEqual:
            result = order >= 0;
            break;
        case kGreater:
            result = order > 0;
            break;
        default:
            result = order != 0;
            break;
        }
        return Operand::Of(Value::Boolean(result));
    }
    const NumberOrError x = ToNumber(a);
    if (x.error != kNoError) return ErrorOperand(x.error);
    const NumberOrError y = ToNumber(b);
    if (y.error != kNoError) return ErrorOperand(y.error);
    switch (token) {
    case kAdd:
        return Operand::Of(
            SumResult(x.number + y.number, std::max(std::fabs(x.number), std::fabs(y.number))));
    case kSubtract:
        return Operand::Of(
            SumResult(x.number - y.number, std::max(std::fabs(x.number), std::fabs(y.number))));
    case kMultiply:
        return Operand::Of(NumberResult(x.number * y.number));
    case kDivide:
        if (y.number == 0.0) return ErrorOperand(kErrorDivZero);
        return Operand::Of(NumberResult(x.number / y.number));
    case kPower:
        if (x.number == 0.0 && y.number == 0.0) return ErrorOperand(kErrorNum);
        if (x.number == 0.0 && y.number < 0.0) Refuse(Failure::Outside); // Excel #DIV/0!, Gnumeric #NUM!
        if (x.number < 0.0 && y.number != std::trunc(y.number)) return ErrorOperand(kErrorNum);
        return Operand::Of(NumberResult(std::pow(x.number, y.number)));
    default:
        Refuse(Failure::Outside);
    }
}

Operand UnaryOperation(uint8_t token, const Operand& operand, Context& context) {
    Value a;
    if (!OperandValue(operand, context, a)) return Operand::Pending();
    if (a.kind == Value::Kind::Error) return Operand::Of(a);
    if (token == kPlus) {
        // Excel leaves the operand as it is, Gnumeric takes its number.
        if (a.kind != Value::Kind::Number) Refuse(Failure::Outside);
        return Operand::Of(a);
    }
    const NumberOrError x = ToNumber(a);
    if (x.error != kNoError) return ErrorOperand(x.error);
    return Operand::Of(NumberResult(token == kMinus ? -x.number : x.number / 100.0));
}

bool IsComputedFunction(uint16_t number) {
    switch (number) {
    case kIf:
    case kSum:
    case kAbs:
    case kRound:
    case kIndex:
    case kRept:
    case kMid:
    case kLen:
    case kValue:
    case kTrue:
    case kFalse:
    case kNa:
    case kAnd:
    case kOr:
    case kNot:
    case kOffset:
    case kSearch:
    case kChoose:
    case kChar:
    case kLower:
    case kUpper:
    case kProper:
    case kLeft:
    case kRight:
    case kExact:
    case kTrim:
    case kReplace:
    case kSubstitute:
    case kCode:
    case kFind:
    case kT:
    case kClean:
    case kConcatenate:
        return true;
    default:
        return false;
    }
}

Operand CallFunction(uint16_t number, const std::vector<Operand>& arguments, Context& context) {
    switch (number) {
    case kSum:
        return Sum(arguments, context);
    case kAnd:
    case kOr:
        return AndOr(number == kAnd, arguments, context);
    case kOffset:
        return Offset(arguments, context);
    case kIndex:
        return Index(arguments, context);
    case kTrue:
    case kFalse:
        return Operand::Of(Value::Boolean(number == kTrue));
    case kNa: // LibreOffice writes the error constant #N/A as NA()
        return ErrorOperand(kErrorNa);
    default:
        break;
    }
    std::vector<Value> values;
    if (!ArgumentValues(arguments, context, values)) return Operand::Pending();
    switch (number) {
    case kAbs:
    case kRound: {
        std::vector<double> numbers;
        uint8_t error = kNoError;
        if (!Numbers(values, numbers, error)) return ErrorOperand(error);
        if (number == kAbs) return Operand::Of(NumberResult(std::fabs(numbers[0])));
        return Operand::Of(NumberResult(Round(numbers[0], numbers[1])));
    }
    case kNot: {
        const BooleanOrError b = ToBoolean(values[0]);
        if (b.error != kNoError) return ErrorOperand(b.error);
        return Operand::Of(Value::Boolean(!b.boolean));
    }
    case kValue:
        switch (values[0].kind) {
        case Value::Kind::Number:
        case Value::Kind::Error:
            return Operand::Of(values[0]);
        case Value::Kind::Text: {
            const NumberOrError n = ToNumber(values[0]);
            return n.error != kNoError ? ErrorOperand(n.error) : Operand::Of(Value::Number(n.number));
        }
        default: // a boolean: Excel #VALUE!, Gnumeric the boolean; an empty cell: Excel 0
            Refuse(Failure::Outside);
        }
    case kT:
        // Of anything but a text: Excel "", Gnumeric an empty value (which compares otherwise).
        if (values[0].kind == Value::Kind::Error || values[0].kind == Value::Kind::Text)
            return Operand::Of(values[0]);
        Refuse(Failure::Outside);
    case kConcatenate: {
        std::vector<std::string> texts;
        uint8_t error = kNoError;
        if (!Texts(values, texts, error)) return ErrorOperand(error);
        std::string out;
        for (const std::string& text : texts) {
            if (out.size() + text.size() > 4 * kMaxTextCharacters + 4) return ErrorOperand(kErrorValue);
            out += text;
        }
        return TextResult(std::move(out), context);
    }
    default:
        return TextFunction(number, values, context);
    }
}

} // namespace workbook::formula
