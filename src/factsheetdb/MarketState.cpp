// Market state tests: whether a market exists in the factsheet and whether its series are alive.
#include <cstdlib>
#include <cstring>

#include "DbFact.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "Util/TextFields.h"

namespace {

constexpr int kStatus = 0, kName = 10, kNameWidth = 40, kSymbol = 66, kSymbolWidth = 20;
constexpr int kStartDate = 108, kOptionStartDate = 166, kDateWidth = 8;

bool IsBlankField(const char* p, int width) {
    for (int i = 0; i < width; ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

// A date field is missing when its text, without trailing blanks and NULs, reads 0 or less.
bool IsDateMissing(const char* p) {
    char text[kDateWidth + 1];
    std::memcpy(text, p, kDateWidth);
    text[kDateWidth] = '\0';
    return std::atol(text) <= 0;
}

// Field reads on the commodity side as numbers: "" reads 0.
long FieldValue(CDbFact& db, const MarketIdType& id, int field) {
    return std::atol(db.GetFact(id, field).c_str());
}

} // namespace

bool IsStockRecordEmpty(const char* record) {
    return record[kStatus] == 'F' || IsBlankField(record + kSymbol, kSymbolWidth) ||
           IsBlankField(record + kName, kNameWidth);
}

bool IsStockRecordInactive(const char* record) {
    return record[kStatus] != 'A' || IsDateMissing(record + kStartDate);
}

bool IsStockRecordEmptyOrInactive(const char* record, bool excludeInactive) {
    if (IsStockRecordEmpty(record)) return true;
    return excludeInactive && IsStockRecordInactive(record);
}

bool IsCommodityLineInactive(const CString& line) {
    return GetCommaField(line, 2).Find('\'') >= 0 ||
           FindNoCase(GetCommaField(line, 4).c_str(), "(inactive)") >= 0 ||
           FindNoCase(GetCommaField(line, 4).c_str(), "(INACT") >= 0;
}

bool CDbFact::IsEmpty(const MarketIdType& id) {
    if (id.IsStock == 0) {
        CString line;
        return !(id.number > 0 && GetCommodityLine(id.number, line));
    }
    if (id.IsStock == 1) {
        StockFactRecord record;
        if (!AccessStockRecord(id.number, record.data(), false, false)) return true;
        return IsStockRecordEmpty(record.data());
    }
    RaiseError("IsEmpty a non-stock, non-future");
}

bool CDbFact::IsEmpty(const MarketIdType& id, bool excludeInactive) {
    if (id.IsStock != 0 && id.IsStock != 1) RaiseError("IsEmpty a non-stock, non-future");
    if (id.number <= 0) return true;
    if (id.IsStock == 1) {
        StockFactRecord record;
        if (!AccessStockRecord(id.number, record.data(), false, false)) return true;
        return IsStockRecordEmptyOrInactive(record.data(), excludeInactive);
    }
    CString line;
    if (!GetCommodityLine(id.number, line)) return true;
    return excludeInactive && IsCommodityLineInactive(line);
}

bool CDbFact::IsInactive(const MarketIdType& id) {
    int startField, flagField, stockDate;
    if (id.IsOption == 0) {
        startField = 18, flagField = 73, stockDate = kStartDate;
    } else if (id.IsOption == 1 || id.IsOption == 2) {
        startField = 24, flagField = 74, stockDate = kOptionStartDate;
    } else {
        RaiseError("Unknown IsOption Type");
    }
    if (id.IsStock == 1) {
        StockFactRecord record;
        if (!AccessStockRecord(id.number, record.data(), false, false)) return true;
        return record[kStatus] != 'A' || IsStockRecordEmpty(record.data()) ||
               IsDateMissing(record.data() + stockDate);
    }
    CString line;
    if (id.IsStock == 0 && !GetCommodityLine(id.number, line)) return true;
    if (GetFact(id, startField).IsEmpty()) return true;
    const CString flag = GetFact(id, flagField);
    if (flag.IsEmpty()) return false;
    return std::atol(flag.c_str()) > 0;
}

bool CDbFact::IsFullyInactive(const MarketIdType& id) {
    if (id.IsStock == 1) {
        StockFactRecord record;
        if (!AccessStockRecord(id.number, record.data(), false, false)) return true;
        if (record[kStatus] != 'A' || IsStockRecordEmpty(record.data())) return true;
        return IsDateMissing(record.data() + kStartDate) && IsDateMissing(record.data() + kOptionStartDate);
    }
    const bool deliverables = FieldValue(*this, id, 73) > 0 || GetFact(id, 18).IsEmpty();
    const bool options = FieldValue(*this, id, 74) > 0 || GetFact(id, 24).IsEmpty();
    return deliverables && options;
}
