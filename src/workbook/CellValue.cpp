// Cell values and their automation-style conversions.
#include "CellValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Util/Errors.h"

namespace workbook {

namespace {

[[noreturn]] void Fail(const std::string& message) {
    RaiseError(CString(message));
}

std::string TrimBlanks(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// Strict decimal number: optional sign, digits with an optional point and fraction, optional
// exponent; nothing else (no hexadecimal, no infinity, no "nan").
bool ParseNumber(const std::string& text, double& value) {
    const std::string t = TrimBlanks(text);
    if (t.empty()) return false;
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t digits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
            ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        size_t expDigits = 0;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])))
            ++j, ++expDigits;
        if (expDigits == 0) return false;
        i = j;
    }
    if (i != t.size()) return false;
    value = std::strtod(t.c_str(), nullptr);
    return std::isfinite(value);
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

std::string CellValue::AsText() const {
    switch (kind_) {
    case Kind::Empty:
        return std::string();
    case Kind::Text:
        return text_;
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
    case Kind::Text:
        break;
    }
    double value = 0.0;
    if (!ParseNumber(text_, value)) Fail(Subject(where) + " holds \"" + text_ + "\", which is not a number");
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
