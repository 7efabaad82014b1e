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

} // namespace

CellValue CellValue::Number(double value) {
    CellValue v;
    v.kind_ = Kind::Number;
    v.number_ = value;
    return v;
}

CellValue CellValue::Text(std::string text) {
    CellValue v;
    v.kind_ = Kind::Text;
    v.text_ = std::move(text);
    return v;
}

CellValue CellValue::Error(std::string text) {
    CellValue v;
    v.kind_ = Kind::Error;
    v.text_ = std::move(text);
    return v;
}

std::string CellValue::AsText(const std::string& where) const {
    switch (kind_) {
    case Kind::Empty:
        return std::string();
    case Kind::Text:
        return text_;
    case Kind::Error:
        Fail(Subject(where) + " holds the error value " + text_ + ", which is not a text");
    case Kind::Number:
        break;
    }
    if (number_ == 0.0) return "0"; // also -0
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15G", number_);
    return buffer;
}

double CellValue::AsDouble(const std::string& where) const {
    switch (kind_) {
    case Kind::Empty:
        return 0.0;
    case Kind::Number:
        return number_;
    case Kind::Error:
        Fail(Subject(where) + " holds the error value " + text_ + ", which is not a number");
    case Kind::Text:
        break;
    }
    double value = 0.0;
    if (ParseDecimal(text_, value, DecimalForm::Automation) != DecimalStatus::Ok)
        Fail(Subject(where) + " holds \"" + text_ + "\", which is not a number");
    return value;
}

int32_t CellValue::AsLong(const std::string& where) const {
    const double value = AsDouble(where);
    const double rounded = std::nearbyint(value); // half to even in the default rounding mode
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        Fail(Subject(where) + " holds " + AsText() + ", which is too large for a whole number");
    return static_cast<int32_t>(rounded);
}

} // namespace workbook
