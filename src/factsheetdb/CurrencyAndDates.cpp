// A market's currency, the first date of its series and the last date of its data.
#include "DbFact.h"
#include "FactField.h"
#include "PriceScanHook.h"
#include "TextLines.h"
#include "Util/Settings.h"

namespace {

// A date field as a number (0 when empty); beyond 32 bits it saturates.
int DateOf(const CString& text) {
    return factsheet_text::LeadingNumber(text.c_str());
}

} // namespace

CString CDbFact::GetCurrency(const MarketIdType& id) {
    if (id.IsStock == 0) return GetFact(id, fact::Currency);
    StockFactRecord record;
    if (!AccessStockRecord(id.number, record.data(), false, false)) return CString();
    CString value;
    AccessStockRecordField(id.number, record, fact::Currency, value, false);
    return value;
}

int CDbFact::GetStartDate(const MarketIdType& id) {
    if (id.IsStock != 0 || id.IsOption != 0)
        return DateOf(GetFact(id, id.IsOption != 0 ? fact::OptionStartDate : fact::FuturesStartDate));
    const int start = DateOf(GetFact(id, fact::StartDate));
    return start < 19000101 ? DateOf(GetFact(id, fact::FuturesStartDate)) : start;
}

int CDbFact::GetLastDate(const MarketIdType& id) {
    if (id.IsStock == 0) return GlobalSettings ? GlobalSettings->GetCollectDate() : -1;
    if (id.IsStock == 1 && id.IsOption == 0) {
        const CString last = GetFact(id, fact::LastDate);
        return last.IsEmpty() ? -1 : DateOf(last);
    }
    if (id.IsOption != 0 && GetFact(id, fact::OptionStartDate).IsEmpty()) return -1;
    // The price files of option and put/call series are scanned by the price-history code.
    return ScanLastDate(id);
}
