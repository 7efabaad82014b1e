#include "FactsheetProbe.h"

#include <exception>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Errors.h"

namespace fuzz {
namespace {

// The look-ups that go through the small tables.
void ProbeTables(CDbFact& db, const MarketIdType& id) {
    (void)db.GetExchange(id);
    (void)db.GetName(id);
    (void)db.GetCurrency(id);
    (void)db.GetExchangeListIndex(id);
    (void)db.GetIndustryGroupCode(id);
    (void)db.GetSectorName(id);
    (void)db.GetSectorIndustryName(id);
    (void)db.GetFootNotes(id);
    for (int type = 0; type < CDbFact::MarketTypeCount; ++type)
        (void)db.IsMarketIn(id, static_cast<CDbFact::TMarketType>(type));
    if (id.IsStock == 1) {
        (void)db.GetStockSectorName(id.number);
        (void)db.GetStockSectorIndustryName(id.number);
        (void)db.GuessEtfSectorCode(id.number);
    }
}

// Everything a market's page shows.
void ProbeMarket(CDbFact& db, const MarketIdType& id) {
    for (int field = 0; field < CDbFact::kFieldCount; ++field)
        (void)db.GetFact(id, field);
    (void)db.IsInactive(id);
    (void)db.IsFullyInactive(id);
    (void)db.GetConversionFactor(id);
    TickRoundingInfo tick;
    (void)db.GetTickInfo(&tick, id, false);
    (void)db.GetTickInfo(&tick, id, true);
    (void)db.GetMinTick(id);
    (void)db.GetWholePointValue(id);
    (void)db.GetSymbol(id);
    ProbeTables(db, id);
    const CString symbol = db.GetSymbol(id);
    if (!symbol.IsEmpty()) (void)db.FindSymbol(symbol.c_str(), id.IsStock, false);
}

template <typename F> void Guard(F f) {
    try {
        f();
    } catch (const std::exception&) {
        // An error the program shows or passes on; only crashes and undefined behaviour count.
    }
}

// The first markets of a side that are not empty (at most count, among the first 4096 numbers).
std::vector<MarketIdType> FirstMarkets(CDbFact& db, int side, int count) {
    std::vector<MarketIdType> out;
    int first = side == 0 ? 0 : 1000, end = 0;
    Guard([&] { end = side == 0 ? db.CommodityLineCount() : 1000 + db.NumberOfStocks(); });
    for (int n = first; n < end && n < first + 4096 && int(out.size()) < count; ++n) {
        const MarketIdType id(n, side, 0);
        bool empty = true;
        Guard([&] { empty = db.IsEmpty(id); });
        if (!empty) out.push_back(id);
    }
    return out;
}

// A few markets of each side of the demo suite, found once: the small tables' look-ups are asked
// for them (scanning the fuzzed suite for markets each time would cost more than the look-ups).
const std::vector<MarketIdType>& DemoMarkets() {
    static const std::vector<MarketIdType> markets = [] {
        CDbFact db;
        Guard([&] { db.Load(); });
        std::vector<MarketIdType> m = FirstMarkets(db, 0, 3);
        for (const MarketIdType& id : FirstMarkets(db, 1, 3))
            m.push_back(id);
        Guard([&] { db.Unload(); });
        return m;
    }();
    return markets;
}

} // namespace

void UseShortStockFile() {
    static const bool done = [] {
        const std::string demo = Suite::Get().Demo("archives/sdbfact2.adm");
        Suite::Get().Write("archives/sdbfact2.adm", demo.substr(0, size_t(kStockRecordSize) * 9));
        return true;
    }();
    (void)done;
}

void LoadAndProbeFactsheet(Probe probe) {
    Suite::Get();
    const std::vector<MarketIdType>& demo = DemoMarkets();
    CDbFact db;
    Guard([&] { db.Load(); });
    if (probe == Probe::Tables) {
        for (const MarketIdType& id : demo)
            Guard([&] { ProbeTables(db, id); });
        for (int n = 0; n < 24; ++n) {
            Guard([&] { (void)db.GetCommodityGroupKey(n); });
            Guard([&] { (void)db.GetEtfSectorName(n); });
        }
        Guard([&] { (void)db.FindCommodityGroupKey("CUR"); });
        Guard([&] { (void)db.GetSectorNameOfCode("10"); });
        Guard([&] { (void)db.GetIndustryGroupNameOfCode("010"); });
    } else {
        // Every field of the first markets of the side under test, and a symbol look-up.
        const int side = probe == Probe::StockSide ? 1 : 0;
        for (const MarketIdType& id : FirstMarkets(db, side, 8))
            Guard([&] { ProbeMarket(db, id); });
        if (side == 1) {
            int stocks = 0;
            Guard([&] { stocks = db.NumberOfStocks(); });
            Guard([&] { ProbeMarket(db, MarketIdType(999 + stocks, 1, 0)); });
        }
        Guard([&] { (void)db.FindSymbol(side == 1 ? "IBM" : "SP", side, true); });
    }
    Guard([&] { db.Unload(); });
}

} // namespace fuzz
