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

// One market's texts as the type rules read them, each read from the factsheet once: a market
// tested against many types reads its exchange, name and fields once, not once per type.
class CDbFact::MarketTypeFacts {
public:
    MarketTypeFacts(CDbFact& db, const MarketIdType& id) : db_(db), id_(id) {}
    const MarketIdType& Id() const { return id_; }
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

bool CDbFact::IsMarketIn(const MarketIdType& given, TMarketType type) {
    MarketTypeFacts facts(*this, MarketIdType(given.number, given.IsStock, 0));
    return IsMarketIn(facts, type);
}

std::bitset<CDbFact::MarketTypeCount> CDbFact::MarketTypesOf(const MarketIdType& given,
                                                             std::bitset<MarketTypeCount> wanted) {
    MarketTypeFacts facts(*this, MarketIdType(given.number, given.IsStock, 0));
    std::bitset<MarketTypeCount> in;
    for (int type = 0; type < MarketTypeCount; ++type)
        if (wanted.test(static_cast<size_t>(type)) && IsMarketIn(facts, static_cast<TMarketType>(type)))
            in.set(static_cast<size_t>(type));
    return in;
}

bool CDbFact::IsMarketIn(MarketTypeFacts& facts, TMarketType type) {
    const MarketIdType& id = facts.Id();
    const bool stock = id.IsStock == 1;
    const bool futures = !stock;
    const int number = id.number;
    if (futures && number >= 4000 && number <= 4999) return false;
    auto X = [&]() -> const CString& { return facts.X(); };
    auto N = [&]() -> const CString& { return facts.N(); };
    auto F = [&](int field) -> const CString& { return facts.F(field); };
    switch (static_cast<int>(type)) {
    case 0:
        return stock;
    case 1: {
        const CString x = X();
        if (IsAnyOf(x, {"COT", "ECON", "IndIndex"})) return false;
        const CString n = N();
        if (ContainsAnyLate(n, {"ELECTRONIC", "LAST IN CLOSE FIELD", "LAST TRADE IN CLOSE FIELD", "(ETH)",
                                "(LAST", "FIELD)"}) &&
            !Contains(n, "FLOOR") && !F(77).IsEmpty())
            return true;
        if (ContainsAnyLate(n, {"LAST IN CLOSE FIELD", "LAST TRADE IN", "(ETH)", "ELECTRONIC", "COMBINED"}))
            return true;
        if (ContainsAny(n, {"E-MINI", "EMINI", "MINI ", "MICRO ", "(LAST ", "FIELD)", "E-MINY", "E-MICRO"}) &&
            !Contains(n, "COMBINED"))
            return true;
        return futures && !IsMarketIn(facts, AllFundamentalSeries);
    }
    case 2:
        if (!futures || number < 2000 || number == 2339 || number == 2340 ||
            (number >= 2390 && number <= 2399))
            return false;
        return InRanges(number, {{2000, 2099},
                                 {2160, 2169},
                                 {2250, 2354},
                                 {2356, 2369},
                                 {3300, 3349},
                                 {3500, 3569},
                                 {3800, 3899}}) ||
               IsAnyOf(X(), {"CASH", "LME", "USGOV", "COT", "ECON", "IndIndex"});
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8: {
        const bool sideOk = type <= 6 ? stock : futures;
        if (!sideOk) return false;
        const CString x = X();
        if (IsAnyOf(x, {"USGOV", "CASH", "ECON", "COT", "IndIndex", "LIFFESSF"})) return false;
        switch (static_cast<int>(type)) {
        case 4:
            return !IsAnyOf(x, {"FINDEX", "MUTUAL"});
        case 5:
            return !IsAnyOf(x, {"INDEX", "FINDEX", "MUTUAL"});
        case 6:
            return Is(x, "MUTUAL");
        case 8:
            return true;
        default:
            return false;
        }
    }
    case 9:
        return futures && Is(F(31), "DSIF");
    case 10:
        return futures && Is(F(31), "FSIF");
    case 11:
        return stock && Is(X(), "INDEX");
    case 12:
        return stock && Is(X(), "FINDEX");
    case 13:
        return stock && IsAnyOf(X(), {"INDEX", "FINDEX"});
    case 14:
        if (!stock) return false;
        for (int n : kStockSideIndexNumbers)
            if (n == number) return true;
        return false;
    case 15:
        return futures && Is(X(), "LME");
    case 16:
        return futures && Is(F(81), "FOREX") && IsAnyOf(F(31), {"FER", "FUT"});
    case 17:
        return futures && !Is(F(81), "Crypto-Crossrates") && Is(F(31), "FX");
    case 18:
        return futures && Is(F(31), "IR");
    case 19:
        return futures && InRanges(number, {{2400, 2599}, {9800, 9999}});
    case 20:
        return futures && Is(X(), "ECON");
    case 21:
        return stock && !F(24).IsEmpty();
    case 22:
        return futures && !F(24).IsEmpty();
    case 23:
        return futures && Is(F(31), "SSF");
    case 24:
        return futures && Is(X(), "CASH");
    case 25:
        return futures && Is(F(31), "NBI");
    case 26:
        return futures && Is(F(31), "ETF");
    case 27:
        return futures && Is(X(), "IndIndex");
    case 28: {
        const CString n = N();
        if (ContainsAny(n, {"E-MINI", "MINI ", "MICRO ", "EMINI", "E-MINY", "E-MICRO"}) ||
            ContainsLate(n, "(ETH)") || ContainsLate(n, "(LAST "))
            return true;
        if (ContainsAnyLate(n, {"ELECTRONIC", "LAST IN CLOSE FIELD", "(ETH", "(LAST", "FIELD)"}) &&
            !Contains(n, "FLOOR"))
            return !F(77).IsEmpty();
        return ContainsAnyLate(n,
                               {"ELECTRONIC", "COMBINED", "LAST IN CLOSE FIELD", "(LAST", "(ETH)", "FIELD)"});
    }
    case 29:
        return stock && facts.Inactive();
    case 30:
        return futures && facts.Inactive();
    case 31:
        return stock && factsheet_text::LeadingDecimal(F(35)) > 0;
    case 32:
        return stock && Contains(F(86), "ETF");
    case 33:
        return false;
    case 34:
        return futures && Is(F(81), "Crypto-Futures") && IsAnyOf(F(31), {"FER", "FUT"});
    case 35:
        return futures && Is(F(81), "Crypto-Crossrates") && Is(F(31), "FX");
    case 36:
        return futures && !F(76).IsEmpty();
    default:
        RaiseAssertion(__FILE__, __LINE__,
                       CString("Unknown market type ") + LongToCString(static_cast<int>(type)));
    }
}

int CDbFact::GetMarketGroup(const MarketIdType& id) {
    if (IsMarketIn(id, AllStocks)) return 0;
    if (IsMarketIn(id, AllFutures)) return 1;
    if (IsMarketIn(id, AllFundamentalSeries)) return 2;
    RaiseError(CString("unclassified series ") + LongToCString(id.number) + " (" + LongToCString(id.IsStock) +
               ")");
}
