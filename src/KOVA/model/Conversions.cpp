// Number and text conversions of the edits.
#include "Conversions.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Util/Decimal.h"
#include "Util/Errors.h"

namespace {

std::string Trimmed(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    return text.substr(b, e - b);
}

// Whether the text is a whole number: an optional sign and digits.
bool IsIntegerText(const std::string& t) {
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    const size_t first = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9')
        ++i;
    return i > first && i == t.size();
}

} // namespace

std::string FloatToText(double value) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15G", value);
    // "%G" writes "1.5E+20" or "1E-07"; the general form writes "1.5E20" and "1E-7".
    std::string text = buf;
    const size_t e = text.find('E');
    if (e == std::string::npos) return text;
    std::string mantissa = text.substr(0, e);
    std::string exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.erase(0, 1);
    }
    while (exponent.size() > 1 && exponent[0] == '0')
        exponent.erase(0, 1);
    return mantissa + "E" + sign + exponent;
}

double StrToFloat(const std::string& text) {
    double value = 0;
    if (ParseDecimal(text, value, DecimalForm::Plain) == DecimalStatus::Ok) return value;
    throw Exception(CString("'" + text + "' is not a valid floating point value"));
}

int32_t StrToInt(const std::string& text) {
    const std::string t = Trimmed(text);
    if (IsIntegerText(t)) {
        errno = 0;
        const long long value = std::strtoll(t.c_str(), nullptr, 10);
        if (errno == 0 && value >= std::numeric_limits<int32_t>::min() &&
            value <= std::numeric_limits<int32_t>::max())
            return static_cast<int32_t>(value);
    }
    throw Exception(CString("'" + text + "' is not a valid integer value"));
}
