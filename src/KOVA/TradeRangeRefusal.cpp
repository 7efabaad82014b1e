// The pages' refusal of a value that takes a trade out of range.
#include "TradeRangeRefusal.h"

#include "KOVACoreDoc.h"
#include "Util/Errors.h"
#include "ui/ui.h"

std::span<const double> DocTrades(const TKOVACoreDoc& doc) {
    const int n = doc.PLList.GetCount();
    return n > 0 ? std::span<const double>(doc.PLList.begin(), static_cast<std::size_t>(n))
                 : std::span<const double>();
}

void RefuseAdjustedTrade(TWinControl& field, const std::string& what, const std::string& value,
                         const TKOVACoreDoc& doc, std::ptrdiff_t index, const TradeAdjustment& adjustment) {
    field.SetFocus();
    if (auto* edit = dynamic_cast<TEdit*>(&field)) edit->SelectAll();
    const double trade = DocTrades(doc)[static_cast<std::size_t>(index)];
    const std::string tradeName = "trade " + std::to_string(index + 1) + " (" + FloatToText(trade) + ")";
    RaiseAssertion(__FILE__, __LINE__,
                   CString("The " + what + " must keep every trade " + TradeRangeWords + ": " +
                           ComesToText(value, tradeName, trade, adjustment) + "."));
}
