#include "FactLookups.h"

#include <cstdlib>

#include "Util/Decimal.h"
#include "Util/Text.h"

namespace factsheet_browser {

int32_t LeadingInt(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (end == text) return 0;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

double LeadingDouble(const char* text) {
    if (!text) return 0.0;
    // Texts that tell their answer at once: one that is empty or begins with a byte above '9' (no
    // blank, sign, point or digit) holds no number; digits 0 with at most one point after the first
    // ("0", "0.000") are zero.
    const unsigned char first = static_cast<unsigned char>(text[0]);
    if (first == 0 || first > '9') return 0.0;
    if (first == '0') {
        const char* p = text + 1;
        while (*p == '0')
            ++p;
        if (*p == '.')
            for (++p; *p == '0';)
                ++p;
        if (*p == 0) return 0.0;
    }
    double value = 0.0;
    if (ParseLeadingDecimal(text, value) != DecimalStatus::Ok) return 0.0;
    return value;
}

CString SecurityTypeDescription(CDbFact& db, const CString& code) {
    const CString* description = SecurityTypeDescriptionOf(db, code.str());
    return description ? *description : code;
}

const CString* SecurityTypeDescriptionOf(const CDbFact& db, std::string_view code) {
    for (const SecurityDetail& d : db.SecurityDetails)
        if (EqualsNoCase(d.code.str(), code)) return &d.description;
    return nullptr;
}

CString SecurityTypeCode(CDbFact& db, const CString& text) {
    for (const SecurityDetail& d : db.SecurityDetails)
        if (EqualsNoCase(d.description.str(), text.str())) return d.code;
    return text;
}

} // namespace factsheet_browser
