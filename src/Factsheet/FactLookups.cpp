#include "FactLookups.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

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
    // Only decimal forms count: strtod would also read hexadecimal, "inf" and "nan".
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    if (!((*q >= '0' && *q <= '9') || (*q == '.' && q[1] >= '0' && q[1] <= '9'))) return 0.0;
    if (*q == '0' && (q[1] == 'x' || q[1] == 'X')) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    return end == p ? 0.0 : v;
}

CString SecurityTypeDescription(CDbFact& db, const CString& code) {
    for (const SecurityDetail& d : db.SecurityDetails)
        if (strcasecmp(d.code.c_str(), code.c_str()) == 0) return d.description;
    return code;
}

CString SecurityTypeCode(CDbFact& db, const CString& text) {
    for (const SecurityDetail& d : db.SecurityDetails)
        if (strcasecmp(d.description.c_str(), text.c_str()) == 0) return d.code;
    return text;
}

// Until the factsheet offers these look-ups of its own, the browser reads the stored fields.
CString Symbol(CDbFact& db, const MarketIdType& id) {
    return db.GetFact(id, 2);
}

CString Currency(CDbFact& db, const MarketIdType& id) {
    return db.GetFact(id, 17);
}

int32_t StartDate(CDbFact& db, const MarketIdType& id) {
    return LeadingInt(db.GetFact(id, id.IsStock == 1 ? 75 : 18).c_str());
}

int32_t LastDate(CDbFact& db, const MarketIdType& id) {
    const CString t = db.GetFact(id, 23);
    return t.IsEmpty() ? -1 : LeadingInt(t.c_str());
}

CString SectorName(CDbFact&, const MarketIdType&) {
    return CString();
}

CString SectorIndustryName(CDbFact&, const MarketIdType&) {
    return CString();
}

CString FootNotes(CDbFact&, const MarketIdType&) {
    return CString();
}

int CloseFieldType(const char* code) {
    if (!code) return 0;
    if (strcasecmp(code, "S") == 0) return 1;
    if (strcasecmp(code, "T") == 0) return 2;
    if (strcasecmp(code, "A") == 0) return 3;
    return 0;
}

} // namespace factsheet_browser
