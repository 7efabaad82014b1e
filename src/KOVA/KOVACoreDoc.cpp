// The evaluation document: the hand-over file's values go into it once the whole file was read.
#include "KOVACoreDoc.h"

#include "factsheetdb/DbFact.h"

TKOVACoreDoc::TKOVACoreDoc() = default;
TKOVACoreDoc::~TKOVACoreDoc() = default;

bool TKOVACoreDoc::ReadHandOverFile() {
    // The default point value of a market off the stock side is the loaded factsheet's (1 without one).
    const auto factsheetPointValue = [](const MarketIdType& market) {
        return DbFact ? DbFact->GetWholePointValue(market) : 1.0;
    };
    HandOverValues h;
    if (!::ReadHandOverFile(factsheetPointValue, h)) return false;
    Symbol = h.symbol;
    Market = h.market;
    WholePointValue = h.wholePointValue;
    Commission = h.commission;
    Slippage = h.slippage;
    PLList = h.trades;
    return true;
}
