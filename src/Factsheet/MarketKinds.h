#pragma once
// The market kinds of the browser (stocks, futures, others): which kind a market type belongs to,
// the market types on each kind's three tab rows, the tab that shows a type, the kind's category
// list and the help text of the footnote area.
#include <array>
#include <vector>

#include "Util/CString.h"
#include "factsheetdb/DbFact.h"

namespace factsheet_browser {

enum class MarketKind { Stocks, Futures, Others };

// The kind of a market type; type 10 and values outside 0..36 raise "Unknown MarketType".
MarketKind KindOfMarketType(int marketType);

// The market types on tab rows 1 to 3 of a kind, in tab order.
const std::array<std::vector<int>, 3>& KindTabTypes(MarketKind kind);

// The tab that shows a market type: row 0..2 and the index within it.
struct TabPlace {
    int row = 0;
    int index = 0;
};
TabPlace TabOfMarketType(int marketType);

// The category items of a kind: the security-type descriptions for stocks; "All Commodity Types"
// or "All Other Types" followed by the futures categories (field 81) of that kind, each spelling
// once without regard to case (the first met from the highest market number down), sorted in
// byte order.
std::vector<CString> KindCategories(CDbFact& db, MarketKind kind);

// The four-line help text of the footnote area; oneBlank gives one blank after "or adding another."
// instead of two.
CString FootnoteHelpText(bool oneBlank = false);

} // namespace factsheet_browser
