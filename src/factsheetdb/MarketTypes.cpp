// Market types: which markets belong to which of the 37 types the browser offers, and the
// exchange and name texts the tests read.
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "DbFact.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "Util/Text.h"

namespace {

struct TypeInfo {
    const char* name;
    int group;
};

const TypeInfo kTypes[CDbFact::MarketTypeCount] = {
    {"All Stocks && Mutual Funds", 0},
    {"All Futures", 1},
    {"All Fundamental Series", 2},
    {"North American Stocks", 0},
    {"World Stocks", 0},
    {"World Stock Markets", 0},
    {"Mutual Funds", 0},
    {"North American Futures", 1},
    {"World Futures", 1},
    {"North American Stock Index Futures", 1},
    {"World Stock Index Futures", 1},
    {"North American Indices", 0},
    {"World Indices", 0},
    {"World Indices", 0},
    {"Exchange Stats", 0},
    {"London Metals", 2},
    {"FOREX Futures", 1},
    {"FOREX Crossrates", 2},
    {"Interest Rates", 1},
    {"Commitment of Traders", 2},
    {"Economic Statistics", 2},
    {"Stock Index Options", 0},
    {"Futures With Options", 1},
    {"Single Stock Futures", 1},
    {"General Cash Series", 2},
    {"Narrow Based Index Future", 1},
    {"Exchange Traded Fund Future", 1},
    {"QRX Stock Industry and Sector Indices", 2},
    {"Electronic Futures", 1},
    {"All Delisted Stocks", 0},
    {"Inactive Futures", 1},
    {"Stocks With Fundamentals", 0},
    {"North American ETFs", 0},
    {"World ETFs", 0},
    {"Crypto Futures", 1},
    {"Crypto Crossrates", 2},
    {"Futures With Cash", 1},
};

bool Is(const CString& text, const char* word) {
    return EqualsNoCase(text.str(), word);
}

bool IsAnyOf(const CString& text, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (Is(text, w)) return true;
    return false;
}

bool Contains(const CString& n, const char* t) {
    return n.Find(t) >= 0;
}
// t occurs in n, and its first occurrence does not start n.
bool ContainsLate(const CString& n, const char* t) {
    return n.Find(t) > 0;
}

bool ContainsAny(const CString& n, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (Contains(n, w)) return true;
    return false;
}

bool ContainsAnyLate(const CString& n, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (ContainsLate(n, w)) return true;
    return false;
}

bool InRanges(int number, std::initializer_list<std::pair<int, int>> ranges) {
    for (auto [lo, hi] : ranges)
        if (number >= lo && number <= hi) return true;
    return false;
}

constexpr int kStockSideIndexNumbers[] = {4000, 5380, 5493, 5500, 5502, 5798, 5800, 5960};

} // namespace

const char* CDbFact::MarketTypeName(TMarketType type) {
    if (type < 0 || type >= MarketTypeCount) RaiseAssertion(__FILE__, __LINE__, "Unknown market type");
    return kTypes[type].name;
}

namespace {
const char* const kShortCodes[CDbFact::MarketTypeCount] = {"All",
                                                           "Fut",
                                                           "Cash",
                                                           "USS",
                                                           "NUSS",
                                                           "WSM",
                                                           "MUTUAL",
                                                           "NAF",
                                                           "FF",
                                                           "DSIF",
                                                           "FSIF",
                                                           "DSI",
                                                           "FSI",
                                                           "WSI",
                                                           "SNAS",
                                                           "LFM",
                                                           "FER",
                                                           "FX",
                                                           "IR",
                                                           "COT",
                                                           "ECON",
                                                           "SWO",
                                                           "FWO",
                                                           "SSF",
                                                           "GCASH",
                                                           "NBI",
                                                           "ETF",
                                                           "QISI",
                                                           "EM",
                                                           "DS",
                                                           "IF",
                                                           "SF",
                                                           "DETF",
                                                           "FETF",
                                                           "Crypto-Futures",
                                                           "Crypto-Crossrates",
                                                           "FWC"};
} // namespace

const char* CDbFact::MarketTypeShortCode(TMarketType type) {
    if (type < 0 || type >= MarketTypeCount) RaiseAssertion(__FILE__, __LINE__, "Unknown market type");
    return kShortCodes[type];
}

int CDbFact::GetMarketTypeGroup(TMarketType type) {
    if (type < 0 || type >= MarketTypeCount) RaiseAssertion(__FILE__, __LINE__, "Unknown market type");
    return kTypes[type].group;
}

namespace {

// One market's texts as the type rules read them, each read from the factsheet once: a market
// tested against many types reads its exchange, name and fields once, not once per type.
class MarketTypeFacts {
public:
    MarketTypeFacts(CDbFact& db, const MarketIdType& id) : db_(db), id_(id) {}
    int Number() const { return id_.number; }
    bool Stock() const { return id_.IsStock == 1; }
    bool Futures() const { return !Stock(); }
    // The exchange (GetExchange).
    const CString& X() {
        if (!exchange_) exchange_ = db_.GetExchange(id_);
        return *exchange_;
    }
    // The name upper-cased (GetName).
    const CString& N() {
        if (!name_) {
            name_ = db_.GetName(id_);
            name_->MakeUpper();
        }
        return *name_;
    }
    // A field (GetFact).
    const CString& F(int field) {
        for (auto& [f, text] : fields_)
            if (f == field) return text;
        fields_.emplace_back(field, db_.GetFact(id_, field));
        return fields_.back().second;
    }
    bool Inactive() {
        if (!inactive_) inactive_ = db_.IsInactive(id_);
        return *inactive_;
    }

private:
    CDbFact& db_;
    const MarketIdType id_;
    std::optional<CString> exchange_, name_;
    std::optional<bool> inactive_;
    std::vector<std::pair<int, CString>> fields_; // the few fields read, in the order read
};

// The rules of the market types, one function a type. Each reads only the facts it needs, in the
// order given, so a market's texts are read no more than its types ask for.

bool InAllFundamentalSeries(MarketTypeFacts& m) {
    const int number = m.Number();
    if (!m.Futures() || number < 2000 || number == 2339 || number == 2340 ||
        (number >= 2390 && number <= 2399))
        return false;
    return InRanges(number, {{2000, 2099},
                             {2160, 2169},
                             {2250, 2354},
                             {2356, 2369},
                             {3300, 3349},
                             {3500, 3569},
                             {3800, 3899}}) ||
           IsAnyOf(m.X(), {"CASH", "LME", "USGOV", "COT", "ECON", "IndIndex"});
}

// The futures-side markets that are no fundamental series, and every market named as an
// electronic, last-in-close or mini contract.
bool InAllFutures(MarketTypeFacts& m) {
    const CString x = m.X();
    if (IsAnyOf(x, {"COT", "ECON", "IndIndex"})) return false;
    const CString n = m.N();
    if (ContainsAnyLate(n, {"ELECTRONIC", "LAST IN CLOSE FIELD", "LAST TRADE IN CLOSE FIELD", "(ETH)",
                            "(LAST", "FIELD)"}) &&
        !Contains(n, "FLOOR") && !m.F(77).IsEmpty())
        return true;
    if (ContainsAnyLate(n, {"LAST IN CLOSE FIELD", "LAST TRADE IN", "(ETH)", "ELECTRONIC", "COMBINED"}))
        return true;
    if (ContainsAny(n, {"E-MINI", "EMINI", "MINI ", "MICRO ", "(LAST ", "FIELD)", "E-MINY", "E-MICRO"}) &&
        !Contains(n, "COMBINED"))
        return true;
    return m.Futures() && !InAllFundamentalSeries(m);
}

// The regional stock and futures types: a market of the type's side whose exchange is none of
// the series exchanges, taken when the type's own test of the exchange holds.
bool InRegion(MarketTypeFacts& m, bool stockSide, bool (*takes)(const CString& exchange)) {
    if (m.Stock() != stockSide) return false;
    const CString x = m.X();
    if (IsAnyOf(x, {"USGOV", "CASH", "ECON", "COT", "IndIndex", "LIFFESSF"})) return false;
    return takes(x);
}

bool TakesNone(const CString&) {
    return false;
}

bool InElectronicFutures(MarketTypeFacts& m) {
    const CString n = m.N();
    if (ContainsAny(n, {"E-MINI", "MINI ", "MICRO ", "EMINI", "E-MINY", "E-MICRO"}) ||
        ContainsLate(n, "(ETH)") || ContainsLate(n, "(LAST "))
        return true;
    if (ContainsAnyLate(n, {"ELECTRONIC", "LAST IN CLOSE FIELD", "(ETH", "(LAST", "FIELD)"}) &&
        !Contains(n, "FLOOR"))
        return !m.F(77).IsEmpty();
    return ContainsAnyLate(n, {"ELECTRONIC", "COMBINED", "LAST IN CLOSE FIELD", "(LAST", "(ETH)", "FIELD)"});
}

bool IsStockSideIndexNumber(int number) {
    for (int n : kStockSideIndexNumbers)
        if (n == number) return true;
    return false;
}

using TypeRule = bool (*)(MarketTypeFacts&);
using M = MarketTypeFacts;

// The rule of each market type, in the order of the types.
const TypeRule kTypeRules[CDbFact::MarketTypeCount] = {
    // 0 All Stocks & Mutual Funds
    [](M& m) { return m.Stock(); },
    // 1 All Futures
    InAllFutures,
    // 2 All Fundamental Series
    InAllFundamentalSeries,
    // 3 North American Stocks
    [](M& m) { return InRegion(m, true, TakesNone); },
    // 4 World Stocks
    [](M& m) {
        return InRegion(m, true, [](const CString& x) { return !IsAnyOf(x, {"FINDEX", "MUTUAL"}); });
    },
    // 5 World Stock Markets
    [](M& m) {
        return InRegion(m, true, [](const CString& x) { return !IsAnyOf(x, {"INDEX", "FINDEX", "MUTUAL"}); });
    },
    // 6 Mutual Funds
    [](M& m) { return InRegion(m, true, [](const CString& x) { return Is(x, "MUTUAL"); }); },
    // 7 North American Futures
    [](M& m) { return InRegion(m, false, TakesNone); },
    // 8 World Futures
    [](M& m) { return InRegion(m, false, [](const CString&) { return true; }); },
    // 9 North American Stock Index Futures
    [](M& m) { return m.Futures() && Is(m.F(31), "DSIF"); },
    // 10 World Stock Index Futures
    [](M& m) { return m.Futures() && Is(m.F(31), "FSIF"); },
    // 11 North American Indices
    [](M& m) { return m.Stock() && Is(m.X(), "INDEX"); },
    // 12 World Indices
    [](M& m) { return m.Stock() && Is(m.X(), "FINDEX"); },
    // 13 World Indices
    [](M& m) {
        return m.Stock() && IsAnyOf(m.X(), {"INDEX", "FINDEX"});
    },
    // 14 Exchange Stats
    [](M& m) { return m.Stock() && IsStockSideIndexNumber(m.Number()); },
    // 15 London Metals
    [](M& m) { return m.Futures() && Is(m.X(), "LME"); },
    // 16 FOREX Futures
    [](M& m) {
        return m.Futures() && Is(m.F(81), "FOREX") && IsAnyOf(m.F(31), {"FER", "FUT"});
    },
    // 17 FOREX Crossrates
    [](M& m) { return m.Futures() && !Is(m.F(81), "Crypto-Crossrates") && Is(m.F(31), "FX"); },
    // 18 Interest Rates
    [](M& m) { return m.Futures() && Is(m.F(31), "IR"); },
    // 19 Commitment of Traders
    [](M& m) {
        return m.Futures() && InRanges(m.Number(), {{2400, 2599}, {9800, 9999}});
    },
    // 20 Economic Statistics
    [](M& m) { return m.Futures() && Is(m.X(), "ECON"); },
    // 21 Stock Index Options
    [](M& m) { return m.Stock() && !m.F(24).IsEmpty(); },
    // 22 Futures With Options
    [](M& m) { return m.Futures() && !m.F(24).IsEmpty(); },
    // 23 Single Stock Futures
    [](M& m) { return m.Futures() && Is(m.F(31), "SSF"); },
    // 24 General Cash Series
    [](M& m) { return m.Futures() && Is(m.X(), "CASH"); },
    // 25 Narrow Based Index Future
    [](M& m) { return m.Futures() && Is(m.F(31), "NBI"); },
    // 26 Exchange Traded Fund Future
    [](M& m) { return m.Futures() && Is(m.F(31), "ETF"); },
    // 27 QRX Stock Industry and Sector Indices
    [](M& m) { return m.Futures() && Is(m.X(), "IndIndex"); },
    // 28 Electronic Futures
    InElectronicFutures,
    // 29 All Delisted Stocks
    [](M& m) { return m.Stock() && m.Inactive(); },
    // 30 Inactive Futures
    [](M& m) { return m.Futures() && m.Inactive(); },
    // 31 Stocks With Fundamentals
    [](M& m) { return m.Stock() && factsheet_text::LeadingDecimal(m.F(35)) > 0; },
    // 32 North American ETFs
    [](M& m) { return m.Stock() && Contains(m.F(86), "ETF"); },
    // 33 World ETFs
    [](M&) { return false; },
    // 34 Crypto Futures
    [](M& m) {
        return m.Futures() && Is(m.F(81), "Crypto-Futures") && IsAnyOf(m.F(31), {"FER", "FUT"});
    },
    // 35 Crypto Crossrates
    [](M& m) { return m.Futures() && Is(m.F(81), "Crypto-Crossrates") && Is(m.F(31), "FX"); },
    // 36 Futures With Cash
    [](M& m) { return m.Futures() && !m.F(76).IsEmpty(); },
};

// Whether the market of m belongs to type: futures numbered 4000 to 4999 belong to none.
bool IsIn(MarketTypeFacts& m, CDbFact::TMarketType type) {
    if (m.Futures() && m.Number() >= 4000 && m.Number() <= 4999) return false;
    if (type < 0 || type >= CDbFact::MarketTypeCount)
        RaiseAssertion(__FILE__, __LINE__,
                       CString("Unknown market type ") + LongToCString(static_cast<int>(type)));
    return kTypeRules[type](m);
}

} // namespace

bool CDbFact::IsMarketIn(const MarketIdType& given, TMarketType type) {
    MarketTypeFacts facts(*this, MarketIdType(given.number, given.IsStock, 0));
    return IsIn(facts, type);
}

std::bitset<CDbFact::MarketTypeCount> CDbFact::MarketTypesOf(const MarketIdType& given,
                                                             std::bitset<MarketTypeCount> wanted) {
    MarketTypeFacts facts(*this, MarketIdType(given.number, given.IsStock, 0));
    std::bitset<MarketTypeCount> in;
    for (int type = 0; type < MarketTypeCount; ++type)
        if (wanted.test(static_cast<size_t>(type)) && IsIn(facts, static_cast<TMarketType>(type)))
            in.set(static_cast<size_t>(type));
    return in;
}

int CDbFact::FindMarketGroup(const MarketIdType& id) {
    if (IsMarketIn(id, AllStocks)) return 0;
    if (IsMarketIn(id, AllFutures)) return 1;
    if (IsMarketIn(id, AllFundamentalSeries)) return 2;
    return -1;
}

int CDbFact::GetMarketGroup(const MarketIdType& id) {
    const int group = FindMarketGroup(id);
    if (group >= 0) return group;
    RaiseError(CString("unclassified series ") + LongToCString(id.number) + " (" + LongToCString(id.IsStock) +
               ")");
}
