#include "LatestPrices.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "Util/PortfolioDescription.h"
#include "Util/PriceConversion.h"
#include "Util/Settings.h"
#include "cdbio/PriceFileFormat.h"
#include "cdbio/adjdtstr.h"
#include "factsheetdb/FactField.h"
#include "factsheetdb/MarketId.h"

namespace factsheet_browser {

namespace {

ConversionFactorInfo InfoOf(int cvf) {
    ConversionFactorInfo info;
    GetConversionFactorInfo(info, cvf);
    return info;
}

CString DecimalText(int32_t v) {
    return CString(std::to_string(v));
}

// The contract a day's close is taken from: the first, or the second when the first lies five or
// more months back and there is another.
int ChosenContract(const PriceDay& day) {
    return day.records[0].firstKey == pricefile::kFiveMonthsBackKey && day.count > 1 ? 1 : 0;
}

// A missing price in a record counts as no close.
double CloseOf(const SingleContractDataDayFloatCore& c, double none) {
    return c.unadjustedClose == kMissingDoublePrice ? none : c.unadjustedClose;
}

// Writes a stock's close only when the stored one differs (or there is none).
void StoreStockCloseIfChanged(CDbFact& db, int number, int32_t points, bool previous) {
    int32_t stored = 0;
    if (db.GetStockClose(number, previous, stored) && stored == points) return;
    db.StoreStockClose(number, points, previous);
}

// Writes a commodity field only when the stored text differs.
void SetFactIfChanged(CDbFact& db, const MarketIdType& id, int field, const CString& text) {
    if (db.GetFact(id, field) != text) db.SetFact(id, CDbFact::FieldNumber(field), text);
}

// Stores the last date a history gave as the market's field 23. A history without one (-1) leaves
// the field alone: the suite's own last date of a market without local prices must survive.
void StoreLastDate(CDbFact& db, const MarketIdType& id, int32_t lastDate) {
    if (lastDate > 0) SetFactIfChanged(db, id, fact::LastDate, DecimalText(lastDate));
}

} // namespace

void ReadAdjustedPriceHistory(const MarketIdType& id, int* first, int* last, PriceDay* lastDay,
                              PriceDay* previousDay) {
    PortfolioDescription choices;
    LoadPortfolioDefaults(choices, true);
    AdjustedDataStream::GetFirstAndLastDay(id, first, last, lastDay, previousDay, &choices, 0, 1);
}

DayCloses PickCloses(const PriceDay& lastDay, const PriceDay& previousDay) {
    DayCloses c;
    if (lastDay.count <= 0) {
        c.previous = kNoClose;
        return c;
    }
    c.firstContract = CloseOf(lastDay.records[0], kNoClose);
    const SingleContractDataDayFloatCore& chosen = lastDay.records[ChosenContract(lastDay)];
    c.last = CloseOf(chosen, kNoClose);
    if (previousDay.count > 0) {
        const SingleContractDataDayFloatCore& p = previousDay.records[ChosenContract(previousDay)];
        c.previous = p.firstKey == chosen.firstKey ? CloseOf(p, kNoClose) : 0.0;
    }
    return c;
}

CString PercentChangeText(double previous, double last) {
    // Without either close there is no change to show.
    if (previous == kNoClose || last == kNoClose || (previous == 0.0 && last == 0.0)) return " -";
    std::string text;
    AppendPercentChange(text, previous, last);
    return CString(std::move(text));
}

CString CloseText(double last, int cvf) {
    if (last == kNoClose) return " -";
    return CString(" ") + PriceToCString(true, last, false, InfoOf(cvf));
}

int32_t NearestPoints(int cvf, double price) {
    // Snapped to the format's step first, the conversion's own truncation lands on the step.
    const int32_t steps = GetStepsPerPoint(cvf);
    const double snapped = steps > 0 ? std::round(price * steps) / steps : price;
    return DoubleToPointsSaturated(cvf, snapped);
}

LatestPrices::LatestPrices(PriceHistoryRead read) : read_(std::move(read)) {}

bool LatestPrices::On() {
    // Read once per showing (a table of cells would otherwise read tarnwick.ini for each cell).
    if (on_ < 0) on_ = GlobalSettings && GlobalSettings->GetIncludeLastPrice() != 0 ? 1 : 0;
    return on_ != 0;
}

void LatestPrices::SettingChanged() {
    on_ = -1;
}

void LatestPrices::NewShowing() {
    on_ = -1;
    commodities_.clear();
    blocks_.clear();
    failedCells_.clear();
    errors_.clear();
}

std::vector<CString> LatestPrices::TakeErrors() {
    std::vector<CString> out;
    out.swap(errors_);
    return out;
}

void LatestPrices::Report(const CString& what, const std::exception& e) {
    errors_.push_back(CString("The latest prices of ") + what + " could not be read: " + e.what());
    if (OnError) OnError();
}

LatestPrices::Commodity& LatestPrices::ReadCommodity(CDbFact&, int number) {
    const auto found = commodities_.find(number);
    if (found != commodities_.end()) return found->second;
    Commodity& m = commodities_[number];
    try {
        int first = -1;
        PriceDay lastDay, previousDay;
        read_(MarketIdType(number, 0, 0), &first, &m.lastDate, &lastDay, &previousDay);
        m.hasLastDay = lastDay.count > 0;
        m.closes = PickCloses(lastDay, previousDay);
    } catch (const std::exception& e) {
        m = Commodity();
        m.failed = true;
        Report(CString("market ") + DecimalText(number), e);
    }
    return m;
}

bool LatestPrices::RefreshBlock(CDbFact& db, int number) {
    const int base = StockBlockBase(number);
    const auto found = blocks_.find(base);
    if (found != blocks_.end()) return found->second;
    bool& ok = blocks_[base];
    ok = true;
    try {
        int first = -1, last = -1;
        PriceDay lastDay, previousDay;
        read_(MarketIdType(number, 1, 0), &first, &last, &lastDay, &previousDay);
        // Every member's record carries its position in the block as its delivery key.
        for (int i = 0; i < lastDay.count; ++i) {
            const SingleContractDataDayFloatCore& r = lastDay.records[i];
            if (r.firstKey < 0 || r.firstKey >= kStockBlockSize || r.close == kMissingDoublePrice) continue;
            const int s = base + r.firstKey;
            const MarketIdType member(s, 1, 0);
            if (IsStockSideIndexNumber(s) || db.IsInactive(member)) continue;
            const int cvf = db.GetConversionFactor(member);
            StoreStockCloseIfChanged(db, s, NearestPoints(cvf, r.close), false);
            const int k = previousDay.FindContract(r.firstKey, 0);
            if (k >= 0 && previousDay.records[k].close != kMissingDoublePrice)
                StoreStockCloseIfChanged(db, s, NearestPoints(cvf, previousDay.records[k].close), true);
        }
    } catch (const std::exception& e) {
        ok = false;
        Report(CString("stocks ") + DecimalText(base) + " to " + DecimalText(base + kStockBlockSize - 1), e);
    }
    return ok;
}

void LatestPrices::WriteBack(CDbFact& db, int number, Commodity& m) {
    if (m.written || m.failed) return;
    m.written = true;
    const MarketIdType id(number, 0, 0);
    if (m.hasLastDay && m.closes.firstContract != kNoClose) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", m.closes.firstContract);
        SetFactIfChanged(db, id, fact::LastClose, text);
    }
    StoreLastDate(db, id, m.lastDate);
}

CString LatestPrices::LastDateText(CDbFact& db, int number, Commodity& m) {
    if (m.lastDate != -1) return DecimalText(m.lastDate);
    // Without a futures history a market with options shows the options' last date.
    if (db.GetStartDate(MarketIdType(number, 0, 1)) <= 0) return "-1";
    if (!m.optionsRead) {
        m.optionsRead = true;
        int first = -1;
        PriceDay lastDay, previousDay;
        try {
            read_(MarketIdType(number, 0, 1), &first, &m.optionsLastDate, &lastDay, &previousDay);
        } catch (const std::exception& e) {
            m.failed = true;
            Report(CString("the options of market ") + DecimalText(number), e);
        }
    }
    if (m.failed) return " -";
    // Options without a history of their own give no date either.
    if (m.optionsLastDate <= 0) return "-1";
    return DecimalText(m.optionsLastDate) + " Options";
}

CString LatestPrices::CellText(CDbFact& db, const MarketIdType& market, int field) {
    if (!fact::IsLatestPriceCell(field)) return CString();
    const MarketIdType id(market.number, market.IsStock, 0);
    // Every failure stays inside: a paint must not raise. A failed read queued its message once;
    // any other failure queues one per market and showing.
    try {
        if (!On()) return field == fact::LastClose ? CString() : db.GetFact(id, field);
        if (id.IsStock == 1) {
            if (field == fact::LastDate) return db.GetFact(id, fact::LastDate);
            if (!RefreshBlock(db, id.number)) return " -";
            const CString stored = db.GetFact(id, field);
            if (field == fact::PercentChange || !stored.IsEmpty()) return stored;
            // The factsheet leaves the formatting of a stock's close to the browser.
            int32_t points = 0;
            if (!db.GetStockClose(id.number, false, points)) return " -";
            return CString(" ") + PointsToCString(true, points, false, InfoOf(db.GetConversionFactor(id)));
        }
        Commodity& m = ReadCommodity(db, id.number);
        if (m.failed) return " -";
        switch (field) {
        case fact::LastDate:
            WriteBack(db, id.number, m);
            return LastDateText(db, id.number, m);
        case fact::LastClose:
            return CloseText(m.closes.last, db.GetConversionFactor(id));
        default:
            return PercentChangeText(m.closes.previous, m.closes.last);
        }
    } catch (const std::exception& e) {
        if (failedCells_.insert({id.number, id.IsStock}).second)
            Report(CString(id.IsStock == 1 ? "stock " : "market ") + DecimalText(id.number), e);
        return " -";
    }
}

int32_t LatestPrices::LastDateKey(CDbFact& db, const MarketIdType& market) {
    const MarketIdType id(market.number, market.IsStock, 0);
    const int32_t stored = db.GetLastDate(id);
    if (id.IsStock == 1 || stored > 0 || !On()) return stored;
    Commodity& m = ReadCommodity(db, id.number);
    if (m.failed) return -1;
    // The factsheet keeps what the history gave, so the next sort reads the field.
    StoreLastDate(db, id, m.lastDate);
    return m.lastDate;
}

} // namespace factsheet_browser
