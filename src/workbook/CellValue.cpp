// Cell values and their automation-style conversions.
#include "CellValue.h"

#include <cmath>
#include <cstdio>

#include "Util/Decimal.h"
#include "Util/Errors.h"

namespace workbook {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    RaiseError(CString(message));
}

std::string Subject(const std::string& where) {
    return where.empty() ? std::string("the value") : where;
}

// What a conversion of a formula without its result says: the cell, why the workbook holds no
// result for it, and what the user can do.
[[noreturn]] void FailNoResult(const std::string& where, NoResultWhy why) {
    std::string what;
    switch (why) {
    case NoResultWhy::SavedWithout:
        what = " is a formula that was saved without its result";
        break;
    case NoResultWhy::WriterComputesNone:
        what = " is a formula that the program which wrote the workbook did not compute";
        break;
    case NoResultWhy::TextLost:
        what = " is a formula whose text the workbook does not hold (LibreOffice saves the text that a "
               "formula of an .xls workbook it opened gives as the number 0)";
        break;
    case NoResultWhy::NotComputable:
        what = " is a formula whose result the workbook may not hold (LibreOffice saves the result of a "
               "formula of an .xls workbook it opened in the kind of its cell's format: a text as the "
               "number 0 or as FALSE, a number as TRUE or FALSE, TRUE or FALSE as a number)";
        break;
    }
    Fail(Subject(where) + what +
         ", and KOVA cannot compute it from the workbook (it is, or it needs the result of, a formula of a "
         "kind KOVA does not compute): " +
         NoResultRemedy());
}

} // namespace

std::string NoResultRemedy() {
    // The two remedies that gave the values the sheet shows on every refused report they were
    // carried out on (tests/data/producers/README-remedies.md, make_refused.py, and
    // make_late_uncalced.py for a workbook refused as it is read, its stale result too): a plain save
    // again does not (LibreOffice keeps the 0 of a lost text, and computes no JExcelApi formula
    // before a save), nor does Recalculate Hard alone (LibreOffice's save loses the texts again).
    return "open the report in Gnumeric, choose Edit > Recalculate, and save it as MS Excel 97/2000/XP "
           "(File > Save As), or open it in LibreOffice Calc, choose Data > Calculate > Recalculate Hard, "
           "then on each sheet select all cells (Ctrl+A) and choose Data > Calculate > Formula to Value, and "
           "save it as Excel 97-2003 (File > Save As, Keep Current Format); then import it again";
}

const char* CellValue::NoResultText(NoResultWhy why) {
    switch (why) {
    case NoResultWhy::SavedWithout:
        return "(no result: saved without it)";
    case NoResultWhy::WriterComputesNone:
        return "(no result: its writer computes none)";
    case NoResultWhy::TextLost:
        return "(no result: its text lost)";
    case NoResultWhy::NotComputable:
        return "(no result: not computed)";
    }
    return "(no result)";
}

std::optional<NoResultWhy> CellValue::NoResultReason() const {
    if (kind_ != Kind::Error) return std::nullopt;
    for (const NoResultWhy why : {NoResultWhy::SavedWithout, NoResultWhy::WriterComputesNone,
                                  NoResultWhy::TextLost, NoResultWhy::NotComputable})
        if (TextValue() == NoResultText(why)) return why;
    return std::nullopt;
}

CellValue CellValue::Number(double value) {
    CellValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

CellValue CellValue::Text(std::string text) {
    return Shared(Kind::Text, std::make_shared<const std::string>(std::move(text)));
}

CellValue CellValue::Error(std::string text) {
    return Shared(Kind::Error, std::make_shared<const std::string>(std::move(text)));
}

CellValue CellValue::Shared(Kind kind, std::shared_ptr<const std::string> text) {
    CellValue v;
    v.kind_ = kind;
    v.text_ = std::move(text);
    return v;
}

const std::string& CellValue::EmptyText() {
    static const std::string empty;
    return empty;
}

std::string CellValue::AsText(const std::string& where) const {
    switch (kind_) {
    case Kind::Empty:
        return std::string();
    case Kind::Text:
        return TextValue();
    case Kind::Error:
        if (const std::optional<NoResultWhy> why = NoResultReason()) FailNoResult(where, *why);
        Fail(Subject(where) + " holds the error value " + TextValue() + ", which is not a text");
    case Kind::Number:
        break;
    }
    return GeneralNumberText(number_);
}

std::string GeneralNumberText(double value) {
    if (value == 0.0) return "0"; // also -0
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    return buffer;
}

std::optional<double> CellValue::ToDouble() const {
    switch (kind_) {
    case Kind::Empty:
        return 0.0;
    case Kind::Number:
        return number_;
    case Kind::Error:
        return std::nullopt;
    case Kind::Text:
        break;
    }
    double value = 0.0;
    if (ParseDecimal(TextValue(), value, DecimalForm::Automation) != DecimalStatus::Ok) return std::nullopt;
    return value;
}

double CellValue::AsDouble(const std::string& where) const {
    if (const std::optional<double> value = ToDouble()) return *value;
    if (const std::optional<NoResultWhy> why = NoResultReason()) FailNoResult(where, *why);
    if (kind_ == Kind::Error)
        Fail(Subject(where) + " holds the error value " + TextValue() + ", which is not a number");
    Fail(Subject(where) + " holds \"" + TextValue() + "\", which is not a number");
}

namespace {

// A double rounded half to even (the default rounding mode) as a 32-bit integer; nothing when it
// is out of range.
std::optional<int32_t> Whole(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(rounded);
}

} // namespace

std::optional<int32_t> CellValue::ToLong() const {
    const std::optional<double> value = ToDouble();
    return value ? Whole(*value) : std::nullopt;
}

int32_t CellValue::AsLong(const std::string& where) const {
    if (const std::optional<int32_t> whole = Whole(AsDouble(where))) return *whole;
    Fail(Subject(where) + " holds " + AsText() + ", which is too large for a whole number");
}

} // namespace workbook
