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

// What a conversion of a formula without its result says.
[[noreturn]] void FailNoResult(const std::string& where) {
    Fail(Subject(where) +
         " is a formula whose result the workbook does not hold (LibreOffice saves the text of a formula "
         "it did not recalculate as 0): replace the formula by its text, save the report and import it "
         "again");
}

} // namespace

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
        if (IsNoResult()) FailNoResult(where);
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
    if (IsNoResult()) FailNoResult(where);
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
