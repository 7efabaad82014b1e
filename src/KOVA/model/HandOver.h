#pragma once
// The hand-over file the suite's main program leaves in the suite folder when it starts KOVA on the
// closed trades of a system: its name and its reader. The reader knows no factsheet: the whole point
// value a market has by default comes from the look-up its caller passes in.
#include <functional>

#include "Util/CString.h"
#include "Util/ScalingList.h"
#include "factsheetdb/MarketId.h"

// The hand-over file's name in the suite folder, and the name a file that failed to read is kept under.
inline constexpr const char* HandOverFileName = "Zuviridi.txt";
inline constexpr const char* FailedHandOverFileName = "Zuviridi.failed.txt";

// The slippage a whole point value gives by default: a tenth of it for a stock-side market, a fifth
// for any other.
inline double DefaultSlippage(double wholePointValue, const MarketIdType& market) {
    return wholePointValue * (market.IsStock == 1 ? 0.1 : 0.2);
}

// What a hand-over file gives, once it was read whole: the market, its costs and point value (the
// file's, or the defaults by side where the file gives none) and one profit or loss per trade.
struct HandOverValues {
    CString symbol;
    MarketIdType market;
    double commission = 0, slippage = 0, wholePointValue = 1;
    ScalingList<double> trades;
};

// The whole point value of a market that is not on the stock side, where the file gives none.
using WholePointValueLookUp = std::function<double(const MarketIdType& market)>;

// Reads the hand-over file "Zuviridi.txt" of the suite folder into values and deletes it (a file
// that cannot be deleted is named in an error box, with the reason). False, and values untouched,
// when there is none. A file that cannot be read is kept under the first free name of
// "Zuviridi.failed.txt", "Zuviridi.failed.1.txt", ... (never over an earlier one), so that its
// trades are not lost, and the error passed on with a second line saying where the file was kept,
// or why it could not be (it then stays as "Zuviridi.txt").
bool ReadHandOverFile(const WholePointValueLookUp& wholePointValueOf, HandOverValues& values);
