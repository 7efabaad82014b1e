// The one conversion of decimal text to a double: a scanner that checks the form and gathers the
// number's characters, then the C library's correctly rounded conversion in the "C" locale.
#include "Decimal.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "Text.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a gathered plain number ([sign] digits [. digits] [e [sign] digits]).
DecimalStatus Convert(const std::string& number, double& value) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const double v = strtod_l(number.c_str(), nullptr, cLocale);
    if (!std::isfinite(v)) return DecimalStatus::OutOfRange;
    value = v;
    return DecimalStatus::Ok;
}

// Scans the mantissa's digits and point from text[i], appending them to out; commas between two
// digits of the whole part are skipped when allowed. The number of digits seen.
int ScanMantissa(std::string_view text, size_t& i, std::string& out, bool groupCommas) {
    int digits = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (IsDigit(c)) {
            out += c;
            ++digits;
            ++i;
        } else if (groupCommas && c == ',' && i > 0 && IsDigit(text[i - 1]) && i + 1 < text.size() &&
                   IsDigit(text[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < text.size() && text[i] == '.') {
        out += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            out += text[i++];
            ++digits;
        }
    }
    return digits;
}

// Scans an exponent ("e", optional sign, at least one digit) at text[i]; leaves i and out as they
// were when there is none.
bool ScanExponent(std::string_view text, size_t& i, std::string& out) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j >= text.size() || !IsDigit(text[j])) return false;
    while (j < text.size() && IsDigit(text[j]))
        ++j;
    out += text.substr(i, j - i);
    i = j;
    return true;
}

} // namespace

DecimalStatus ParseDecimal(std::string_view text, double& value, DecimalForm form) {
    const bool automation = form == DecimalForm::Automation;
    text = Trim(text);
    bool parenthesised = false;
    if (automation && !text.empty() && text.front() == '(') {
        if (text.size() < 2 || text.back() != ')') return DecimalStatus::NotANumber;
        text = Trim(text.substr(1, text.size() - 2));
        parenthesised = true;
    }
    std::string number;
    size_t i = 0;
    bool dollar = false;
    if (automation && i < text.size() && text[i] == '$') dollar = true, ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (parenthesised) return DecimalStatus::NotANumber;
        number += text[i++];
    }
    if (automation && !dollar && i < text.size() && text[i] == '$') ++i;
    if (ScanMantissa(text, i, number, automation) == 0) return DecimalStatus::NotANumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E') && !ScanExponent(text, i, number))
        return DecimalStatus::NotANumber;
    if (i != text.size()) return DecimalStatus::NotANumber;
    double v = 0;
    const DecimalStatus status = Convert(number, v);
    if (status == DecimalStatus::Ok) value = parenthesised ? -v : v;
    return status;
}

DecimalStatus ParseLeadingDecimal(std::string_view text, double& value, size_t* length) {
    value = 0;
    if (length) *length = 0;
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    if (ScanMantissa(text, i, number, false) == 0) return DecimalStatus::NotANumber;
    ScanExponent(text, i, number);
    const DecimalStatus status = Convert(number, value);
    if (status == DecimalStatus::Ok && length) *length = i;
    return status;
}
