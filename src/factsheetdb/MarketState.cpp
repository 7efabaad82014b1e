// Market state tests: whether a market exists in the factsheet and whether its series are alive.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "DbFact.h"
#include "FactField.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/EightBytes.h"
#include "Util/Errors.h"
#include "Util/TextFields.h"

namespace {

using stock_record::StatusOf;

bool IsBlankField(const char* record, StockField field) {
    const char* p = stock_record::At(record, field);
    for (int i = 0; i < stock_record::WidthOf(field); ++i)
        if (p[i] != ' ' && p[i] != '\0') return false;
    return true;
}

// A date field is missing when its text, without trailing blanks and NULs, reads 0 or less.
bool IsDateMissing(const char* record, StockField field) {
    constexpr int kDateWidth = stock_record::WidthOf(StockField::StartDate);
    static_assert(kDateWidth == stock_record::WidthOf(StockField::OptionStartDate));
    const char* date = stock_record::At(record, field);
    // Eight digits (a stored date) read 0 only when all are zeros; any other text is read as a
    // number is.
    static_assert(kDateWidth == 8);
    const uint64_t eight = eight_bytes::At(date);
    if (eight_bytes::NonDigits(eight) == 0) return eight == '0' * eight_bytes::kEachByte;
    char text[kDateWidth + 1];
    std::memcpy(text, date, kDateWidth);
    text[kDateWidth] = '\0';
    return std::atol(text) <= 0;
}

// Field reads on the commodity side as numbers: "" reads 0.
long FieldValue(CDbFact& db, const MarketIdType& id, int field) {
    return std::atol(db.GetFact(id, field).c_str());
}

} // namespace

bool IsStockRecordEmpty(const char* record) {
    return StatusOf(record) == 'F' || IsBlankField(record, StockField::Symbol) ||
           IsBlankField(record, StockField::Name);
}

bool IsStockRecordInactive(const char* record) {
    return StatusOf(record) != 'A' || IsDateMissing(record, StockField::StartDate);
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
    int startField, flagField;
    StockField stockDate;
    if (id.IsOption == 0) {
        startField = 18, flagField = 73, stockDate = StockField::StartDate;
    } else if (id.IsOption == 1 || id.IsOption == 2) {
        startField = 24, flagField = 74, stockDate = StockField::OptionStartDate;
    } else {
        RaiseError("Unknown IsOption Type");
    }
    if (id.IsStock == 1) {
        StockFactRecord record;
        if (!AccessStockRecord(id.number, record.data(), false, false)) return true;
        return StatusOf(record.data()) != 'A' || IsStockRecordEmpty(record.data()) ||
               IsDateMissing(record.data(), stockDate);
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
        if (StatusOf(record.data()) != 'A' || IsStockRecordEmpty(record.data())) return true;
        return IsDateMissing(record.data(), StockField::StartDate) &&
               IsDateMissing(record.data(), StockField::OptionStartDate);
    }
    const bool deliverables = FieldValue(*this, id, fact::DeliverablesInactive) > 0 ||
                              GetFact(id, fact::FuturesStartDate).IsEmpty();
    const bool options =
        FieldValue(*this, id, fact::OptionsInactive) > 0 || GetFact(id, fact::OptionStartDate).IsEmpty();
    return deliverables && options;
}
