#pragma once
// The browser's latest prices: the Last Date (23), % Change (79) and Last Close (80) cells read from
// a market's price history, the Last Date sort key, and what the reads write back into the
// factsheet (a commodity market's last date and close; the latest and previous closes of a stock's
// whole 50-stock block).
//
// Each history (a stock's block) is read at most once per showing of the table and its closes are
// kept by market, so every cell of a row shows the same read whatever the column order, the
// scrolling or the caller (drawing, column fit, export). The factsheet is written only with a value
// the read found (never a missing date or close over a stored one) and only where the stored value
// differs. A read that fails shows " -" and queues its error once per showing.
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "Util/CString.h"
#include "Util/DayRecords.h"
#include "cdbio/DataStreams.h"
#include "factsheetdb/DbFact.h"

namespace factsheet_browser {

using PriceDay = MultiContractDataDay<SingleContractDataDayFloatCore>;

// The price read: a market to the first and last date of its history (-1 when it has none), its
// last prepared day and the day before it (empty days when there are none).
using PriceHistoryRead = std::function<void(const MarketIdType& id, int* first, int* last, PriceDay* lastDay,
                                            PriceDay* previousDay)>;

// The read over the adjusted price stream, with the user's data-preparation choices and no
// adjustments.
void ReadAdjustedPriceHistory(const MarketIdType& id, int* first, int* last, PriceDay* lastDay,
                              PriceDay* previousDay);

// Four blank bytes read as a number: no close.
constexpr double kNoClose = 538976288.0;

// The closes of a commodity market's last two days. last: the last day's first contract, or its
// second when the first lies five or more months back (pricefile::kFiveMonthsBackKey) and there is another;
// kNoClose when the last day holds none or its close is missing. previous: the previous day's
// contract chosen the same way when its delivery key is that of the last close (kNoClose when its
// close is missing), else 0. firstContract: the close of the last day's first contract (what the
// factsheet keeps as the market's close).
struct DayCloses {
    double last = kNoClose;
    double previous = 0.0;
    double firstContract = kNoClose;
};
DayCloses PickCloses(const PriceDay& lastDay, const PriceDay& previousDay);

// % Change relative to the size of the previous close: "+5.00%" for 100 -> 105, "+50.00%" for
// -10 -> -5, "0.00%" for no change, " -" when either close is missing (kNoClose) or both are 0,
// "+100.00%" / "-100.00%" from a close of 0.
CString PercentChangeText(double previous, double last);
// " " and the close as a price of the market's format; " -" for no close.
CString CloseText(double last, int cvf);
// A price in points of a price format, rounded to the nearest point (for fractional formats the
// nearest step of the format).
int32_t NearestPoints(int cvf, double price);

class LatestPrices {
public:
    explicit LatestPrices(PriceHistoryRead read);

    // A new showing: everything read is forgotten, so the next cells read the histories again.
    void NewShowing();
    // The setting IncludeLastPrice was changed: it is read again at the next cell.
    void SettingChanged();
    // The setting IncludeLastPrice as read at the first cell since the showing or its change. While
    // it is off, CellText gives the factsheet's own texts of fields 23 and 79 and an empty field 80.
    bool On();
    // The text of a price cell of field 23, 79 or 80 (other fields: ""). Never raises.
    CString CellText(CDbFact& db, const MarketIdType& id, int field);
    // The Last Date sort key: the factsheet's last date; for a commodity market without one (while
    // the latest prices are on) the last date of its history, also stored as its field 23.
    int32_t LastDateKey(CDbFact& db, const MarketIdType& id);

    // The messages of failed reads not yet taken, in the order the reads failed.
    std::vector<CString> TakeErrors();
    // Called once for each newly queued message (the panel shows them after the paint).
    std::function<void()> OnError;

private:
    struct Commodity {
        bool failed = false;
        int32_t lastDate = -1;
        bool hasLastDay = false;
        DayCloses closes;
        bool written = false;     // fields 23 and 80 compared with the read and written back
        bool optionsRead = false; // the options' last date (for a market without a history)
        int32_t optionsLastDate = -1;
    };
    Commodity& ReadCommodity(CDbFact& db, int number);
    // False when the block's read failed.
    bool RefreshBlock(CDbFact& db, int number);
    void WriteBack(CDbFact& db, int number, Commodity& m);
    CString LastDateText(CDbFact& db, int number, Commodity& m);
    void Report(const CString& what, const std::exception& e);

    PriceHistoryRead read_;
    int on_ = -1; // -1: not read yet
    std::map<int, Commodity> commodities_;
    std::map<int, bool> blocks_;                // block base -> read without failure
    std::set<std::pair<int, int>> failedCells_; // (number, IsStock) of markets whose cells failed
    std::vector<CString> errors_;
};

} // namespace factsheet_browser
