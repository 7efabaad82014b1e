// The one conversion of decimal text to a double: a scanner that checks the form and gathers the
// number's characters, then its correctly rounded value: by one exact operation for the short
// numbers that allow it, else by the C library's conversion in the "C" locale.
#include "Decimal.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>
#include <string>

#include "Text.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Ten to the powers a double holds exactly.
constexpr double kExactPowersOfTen[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a gathered plain number without the C library where one operation gives it exactly:
// at most 19 significant digits making at most 2^53, scaled by a power of ten up to 10^22. Both
// operands are then exact doubles, so the one multiplication or division rounds the exact value
// once, in the current rounding mode, as the C library's correctly rounded conversion does. False
// for any other number.
bool ExactValue(std::string_view number, double& value) {
    size_t i = 0;
    const bool negative = number[0] == '-';
    if (number[0] == '+' || number[0] == '-') ++i;
    uint64_t digits = 0;
    int significant = 0, exponent = 0;
    bool point = false;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            point = true;
            continue;
        }
        const int d = number[i] - '0';
        if (point) --exponent;
        if (digits == 0 && d == 0) continue; // a leading zero
        if (++significant > 19) return false;
        digits = digits * 10 + uint64_t(d);
    }
    if (i < number.size()) { // the exponent: [sign] digits
        ++i;
        const bool down = number[i] == '-';
        if (number[i] == '+' || number[i] == '-') ++i;
        int e = 0;
        for (; i < number.size(); ++i) {
            e = e * 10 + (number[i] - '0');
            if (e > 1000) return false;
        }
        exponent += down ? -e : e;
    }
    if (digits > (uint64_t(1) << 53)) return false;
    if (digits != 0 && (exponent < -22 || exponent > 22)) return false;
    // Converted as a signed number (digits is at most 2^53 here): a compiler may make an unsigned
    // conversion of a subtraction, which gives -0 for 0 when the rounding mode is downward.
    double v = double(static_cast<int64_t>(digits));
    if (negative) v = -v;
    if (digits != 0) v = exponent < 0 ? v / kExactPowersOfTen[-exponent] : v * kExactPowersOfTen[exponent];
    value = v;
    return true;
}

// The value of a gathered plain number ([sign] digits [. digits] [e [sign] digits]).
DecimalStatus Convert(std::string_view number, double& value) {
    double v;
    if (!ExactValue(number, v)) {
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        v = strtod_l(std::string(number).c_str(), nullptr, cLocale);
    }
    if (!std::isfinite(v)) return DecimalStatus::OutOfRange;
    value = v;
    return DecimalStatus::Ok;
}

// Scans the mantissa's digits and point from text[i], appending them to out (when given). The
// number of digits seen.
int ScanMantissa(std::string_view text, size_t& i, std::string* out) {
    int digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        if (out) *out += text[i];
        ++digits;
        ++i;
    }
    if (i < text.size() && text[i] == '.') {
        if (out) *out += '.';
        ++i;
        while (i < text.size() && IsDigit(text[i])) {
            if (out) *out += text[i];
            ++i;
            ++digits;
        }
    }
    return digits;
}

// Scans an exponent ("e", optional sign, at least one digit) at text[i], appending it to out (when
// given); leaves i and out as they were when there is none.
bool ScanExponent(std::string_view text, size_t& i, std::string* out) {
    if (i >= text.size() || (text[i] != 'e' && text[i] != 'E')) return false;
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j >= text.size() || !IsDigit(text[j])) return false;
    while (j < text.size() && IsDigit(text[j]))
        ++j;
    if (out) *out += text.substr(i, j - i);
    i = j;
    return true;
}

} // namespace

size_t GroupedWholeLength(std::string_view text, std::string_view separator) {
    size_t lead = 0;
    while (lead < text.size() && lead < 4 && IsDigit(text[lead]))
        ++lead;
    if (lead == 0 || lead > 3 || text[0] == '0' || separator.empty()) return 0;
    // Each group: the separator, three digits, and no fourth digit after them.
    const auto isGroup = [&](size_t at) {
        if (text.substr(at, separator.size()) != separator) return false;
        at += separator.size();
        return at + 3 <= text.size() && IsDigit(text[at]) && IsDigit(text[at + 1]) && IsDigit(text[at + 2]) &&
               (at + 3 == text.size() || !IsDigit(text[at + 3]));
    };
    size_t end = lead;
    while (isGroup(end))
        end += separator.size() + 3;
    return end == lead ? 0 : end;
}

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
    // A whole part in groups of three ("1,250"): its digits without the commas. Any other comma
    // ("250,00", "1,2345") stops the scan and so makes the text no number.
    int digits = 0;
    if (const size_t grouped = automation ? GroupedWholeLength(text.substr(i), ",") : 0) {
        for (const char c : text.substr(i, grouped))
            if (IsDigit(c)) number += c, ++digits;
        i += grouped;
    }
    if (digits + ScanMantissa(text, i, &number) == 0) return DecimalStatus::NotANumber;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E') && !ScanExponent(text, i, &number))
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
    // Nothing is skipped within a plain number: it is the text from its sign to its last digit.
    const size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (ScanMantissa(text, i, nullptr) == 0) return DecimalStatus::NotANumber;
    ScanExponent(text, i, nullptr);
    const DecimalStatus status = Convert(text.substr(start, i - start), value);
    if (status == DecimalStatus::Ok && length) *length = i;
    return status;
}
