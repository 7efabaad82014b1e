#include "FactSheetList.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "FactLookups.h"
#include "Util/Errors.h"
#include "Util/PriceConversion.h"
#include "Util/ScopeGuards.h"
#include "Util/Settings.h"
#include "Util/Text.h"
#include "Util/TextFields.h"
#include "cdbio/LastDateScan.h"
#include "factsheetdb/FactField.h"

using namespace factsheet_browser;

namespace {

CString Lower(const CString& s) {
    return FoldCase(s.str());
}

CString Upper(CString s) {
    s.MakeUpper();
    return s;
}

bool EqualNoCase(const CString& a, const char* b) {
    return EqualsNoCase(a.str(), b);
}

// The search box text cut into terms, and whether every term must match.
struct Terms {
    ScalingList<CString> items;
    bool andMode = false;
    CString keyword; // the keyword after removing quotes or apostrophes
};

ScalingList<CString> SplitSkippingEmpty(const CString& text, char sep) {
    ScalingList<CString> pieces, out;
    SplitByChar(text, sep, pieces, false);
    for (const CString& p : pieces)
        if (!p.IsEmpty()) out.Add(p);
    return out;
}

CString Without(const CString& text, char c) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != c) out += text[i];
    return out;
}

// A separator that cuts the text: present, not first and not last, and no double quote present.
bool CutsAt(const CString& n, char sep) {
    const int first = n.Find(sep);
    return first > 0 && n[n.GetLength() - 1] != sep && n.Find('"') < 0;
}

Terms MakeTerms(const CString& keyword) {
    Terms t;
    const CString n = Lower(keyword);
    t.keyword = keyword;
    if (CutsAt(n, ' ')) {
        t.items = SplitSkippingEmpty(n, ' ');
    } else if (CutsAt(n, '+')) {
        t.items = SplitSkippingEmpty(n, '+');
    } else if (n.Find('"') >= 0) {
        t.items.Add(Without(n, '"'));
        t.keyword = Without(keyword, '"');
    } else if (n.Find('\'') >= 0) {
        t.items.Add(Without(n, '\''));
        t.keyword = Without(keyword, '\'');
    } else {
        t.items.Add(n);
    }
    t.andMode = keyword.Find('+') > 0;
    return t;
}

// A term as CString::Find reads it: up to its first NUL.
std::string_view TermText(const CString& term) {
    return std::string_view(term.c_str());
}

// The text begins with (beginsWith) or contains the term; an empty term is nowhere.
bool BeginsOrContains(std::string_view text, std::string_view term, bool beginsWith) {
    if (term.empty()) return false;
    return beginsWith ? text.starts_with(term) : text.find(term) != std::string_view::npos;
}

bool BeginsOrContains(const CString& text, const CString& term, bool beginsWith) {
    return BeginsOrContains(std::string_view(text.str()), TermText(term), beginsWith);
}

// Whether a folded name passes the terms: every term in AND mode, else any one.
bool NameMatches(std::string_view name, const std::vector<std::string_view>& terms, bool andMode,
                 bool beginsWith) {
    for (std::string_view t : terms)
        if (BeginsOrContains(name, t, beginsWith) != andMode) return !andMode;
    return andMode;
}

// "text " equals the term without regard to case: a trailing blank asks for the exact value.
bool ExactWithBlank(const CString& text, const CString& term) {
    return EqualsNoCase((text + " ").str(), term.str());
}

// The searched text of a market for a search-by column, in lower case; read once per market.
CString SearchedText(CDbFact& db, const MarketIdType& id, const CString& searchBy) {
    if (searchBy == "Name") return Lower(db.GetName(id));
    if (searchBy == "Symbol") return Lower(db.GetSymbol(id));
    if (searchBy == "Exchange") return Lower(db.GetExchange(id));
    if (searchBy == "QRXNum") return LongToCString(id.number);
    if (searchBy == "Sector") return Lower(db.GetSectorName(id));
    return CString();
}

bool TermMatches(const CString& text, const CString& searchBy, const CString& t, bool beginsWith) {
    if (searchBy == "Name" || searchBy == "QRXNum") return BeginsOrContains(text, t, beginsWith);
    if (searchBy == "Symbol") {
        if (t.Find(' ') > 0) return ExactWithBlank(text, t);
        return BeginsOrContains(text, t, beginsWith);
    }
    if (searchBy == "Exchange") {
        const int blank = t.Find(' ');
        if (blank > 0 && blank == t.GetLength() - 1) return ExactWithBlank(text, t);
        return BeginsOrContains(text, t, beginsWith);
    }
    if (searchBy == "Sector") return text.Find(t.c_str()) >= 0;
    return true;
}

bool BeginsWithAny(const CString& text, std::initializer_list<const char*> prefixes) {
    for (const char* p : prefixes)
        if (StartsWith(text.c_str(), p)) return true;
    return false;
}

bool CashForex(const CString& exchangeUpper, const CString& categoryUpper) {
    return StartsWith(exchangeUpper.c_str(), "CASH") &&
           BeginsWithAny(categoryUpper, {"FOREX", "CRYPTO-CROSSRATES"});
}

bool LmeMetals(const CString& exchangeUpper, const CString& categoryUpper) {
    return StartsWith(exchangeUpper.c_str(), "LME") && BeginsWithAny(categoryUpper, {"METALS", "CHEMICALS"});
}

// Removes every "," and every " K" (the thousands marks of the fundamental fields).
CString WithoutThousandsMarks(const CString& text) {
    CString t = text;
    ReplaceAll(t, ",", "");
    ReplaceAll(t, " K", "");
    return t;
}

CString Trimmed(const CString& text) {
    return CString(Trim(text.str()));
}

bool IsDoubleKeyField(int f) {
    return (f >= fact::EarningsPerShare && f <= fact::DividendGrowth) ||
           (f >= fact::DividendYield && f <= fact::DividendsPerShare) ||
           (f >= fact::PeRatio && f <= fact::EpsTotalLastYear) || f == fact::TradingRangeBreakout ||
           f == fact::BollingerBreakout || f == fact::EnterpriseValue;
}

constexpr int32_t kEmptyIntKey = 2147483647;

// The sort keys of one row, one step per kind of key: each sets the text, whole-number or
// floating key its field sorts by and notes the kinds of key the sort has met.
class RowSortKeys {
public:
    RowSortKeys(CDbFact& db, FactSheetEntry& e, bool& intKeys, bool& doubleKeys)
        : db_(db), e_(e), id_(e.Id.number, e.Id.IsStock, 0), intKeys_(intKeys), doubleKeys_(doubleKeys) {}
    const MarketIdType& Id() const { return id_; }

    // No key yet; the name key only when ties go by name.
    void Reset(bool byName) {
        e_.IntKey = -1;
        e_.DoubleKey = -1.0;
        e_.TextKey.Empty();
        e_.NameKey = byName ? db_.GetName(id_) : CString();
    }
    void Int(int32_t v) {
        e_.IntKey = v;
        intKeys_ = true;
    }
    void Double(double v) {
        e_.DoubleKey = v;
        doubleKeys_ = true;
    }
    void Text(const CString& t) { e_.TextKey = t; }
    // The whole number a fact begins with; emptyKey for an empty fact.
    void LeadingIntOfFact(int field, int32_t emptyKey) {
        const CString t = db_.GetFact(id_, field);
        Int(t.IsEmpty() ? emptyKey : LeadingInt(t.c_str()));
    }
    // The kind of volume figure of field 59 by its name; no key for an unknown kind.
    void VolumeKind() {
        switch (LeadingInt(db_.GetFact(id_, fact::VolOiCurrentKind).c_str())) {
        case 0:
            Text("Lag");
            break;
        case 1:
            Text("Vol");
            break;
        case 2:
            Text("Vol/OI");
            break;
        default:
            break;
        }
    }
    // A close text (" -" for none) by its number before any parenthesis; no number sorts last.
    void LastClose(const CString& t) {
        if (EqualNoCase(t, " -")) {
            Double(FLT_MAX);
            return;
        }
        CString cut = t;
        const int paren = t.Find('(');
        if (paren > 0) cut = t.Left(paren);
        cut = Trimmed(cut);
        Text(cut);
        Double(cut.IsEmpty() ? FLT_MAX : LeadingDouble(cut.c_str()));
    }
    // The close field type of field 82's code; an empty code sorts last.
    void CloseFieldType() {
        const CString t = db_.GetFact(id_, fact::CloseFieldType);
        Int(t.IsEmpty() ? kEmptyIntKey : CloseFieldTypeFromCode(t.c_str()));
    }
    // The fact as stored, and for the number fields also its number without thousands marks.
    void StoredFact(int field) {
        const CString t = db_.GetFact(id_, field);
        Text(t);
        if (!IsDoubleKeyField(field)) return;
        const CString plain = WithoutThousandsMarks(t);
        Double(plain.IsEmpty() ? 0.0 : LeadingDouble(plain.c_str()));
    }

private:
    CDbFact& db_;
    FactSheetEntry& e_;
    const MarketIdType id_;
    bool& intKeys_;
    bool& doubleKeys_;
};

int64_t KeyOf(const BaseMarketIdType& m) {
    return (static_cast<int64_t>(m.number) << 2) | (m.IsStock & 3);
}

} // namespace

FactSheetListClass::FactSheetListClass() = default;

FactSheetListClass::~FactSheetListClass() {
    Clear();
}

void FactSheetListClass::Clear() {
    // The shown rows point at the rows: they go first.
    ScalingList<FactSheetEntry*> emptyShown;
    list.SwapStorage(emptyShown);
    // The rows go last first: the next search gets their memory back in the order it made them, so
    // its rows lie in memory in search order, which the walks of a sort over them read fastest.
    for (FactSheetRows::Owned& rows = AllRows.rows; !rows.empty();)
        rows.pop_back();
    FactSheetRows::Owned().swap(AllRows.rows);
}

void FactSheetListClass::ShowAllRows() {
    list.Clear();
    list.Reserve(AllRows.GetCount());
    for (FactSheetEntry* e : AllRows)
        list.Add(e);
}

void FactSheetListClass::RestrictTo(const ScalingList<long>& numbers) {
    // The look-up below is a binary search.
    KOVA_ASSERT(std::is_sorted(numbers.begin(), numbers.end()));
    std::erase_if(AllRows.rows, [&](const std::unique_ptr<FactSheetEntry>& e) {
        const long n = e->Id.number;
        const int k = BinarySearch(true, numbers, n);
        return !(k >= 0 && numbers[k] == n);
    });
    ShowAllRows();
}

void FactSheetListClass::MergeInNumberOrder(std::vector<std::unique_ptr<FactSheetEntry>> added) {
    FactSheetRows::Owned& rows = AllRows.rows;
    FactSheetRows::Owned merged;
    merged.reserve(rows.size() + added.size());
    size_t next = 0;
    for (std::unique_ptr<FactSheetEntry>& e : added) {
        while (next < rows.size() && rows[next]->Id.number < e->Id.number)
            merged.push_back(std::move(rows[next++]));
        merged.push_back(std::move(e));
    }
    while (next < rows.size())
        merged.push_back(std::move(rows[next++]));
    rows.swap(merged);
    ShowAllRows();
}

int FactSheetListClass::Compare(const FactSheetEntry* a, const FactSheetEntry* b) {
    int c = 0;
    if (IntKeys) {
        // Three-way: a difference of two 32-bit keys can overflow (an empty key is 2147483647).
        c = a->IntKey < b->IntKey ? -1 : (a->IntKey > b->IntKey ? 1 : 0);
    } else if (DoubleKeys) {
        const double diff = a->DoubleKey - b->DoubleKey;
        // Beyond the single-float range the difference cannot be rounded to one: its sign decides.
        if (diff > FLT_MAX) return 1;
        if (diff < -FLT_MAX) return -1;
        const float d = static_cast<float>(diff);
        if (d > 0.000001f) return 1;
        if (d < -0.000001f) return -1;
    } else {
        c = a->TextKey.CompareNoCase(b->TextKey);
    }
    if (c == 0) c = a->NameKey.CompareNoCase(b->NameKey);
    if (c == 0) c = a->Order - b->Order;
    return c;
}

bool FactSheetListClass::Search(CDbFact::TMarketType marketType, const CString& keyword,
                                const CString& searchBy, const CString& category,
                                const FactsheetSearchOptions& options) {
    CDbFact& db = *DbFact;
    bool subSearch = false;
    PriorNumbers.Clear();
    if (!keyword.IsEmpty() && options.useSubSearch && AllRows.GetCount() > 0) {
        subSearch = true;
        for (FactSheetEntry* e : AllRows)
            PriorNumbers.Add(e->Id.number);
    }
    Clear();
    MarketType = marketType;
    TWaitCursor wait;
    try {
        const int commodityLines = db.CommodityLineCount();
        const int stocks = db.NumberOfStocks();
        const int reserve = std::max(commodityLines - 2, stocks - 1);
        if (reserve > 0) {
            AllRows.rows.reserve(static_cast<size_t>(reserve));
            list.Reserve(reserve);
        }
        const int group = CDbFact::GetMarketTypeGroup(marketType);
        int first = 1, last = commodityLines - 1, side = 0;
        if (group == 0) {
            first = 1000;
            last = stocks + 999;
            side = 1;
        } else if (group == 2) {
            first = 2000;
        }
        const bool excludeInactive = SearchExcludesInactive(side);
        const Terms terms = MakeTerms(keyword);
        const bool anyKeyword = !(keyword.IsEmpty() || keyword == "0");

        CString cat = side == 1 ? SecurityTypeCode(db, category) : category;
        cat.MakeUpper();
        const bool categoryFilter = cat.Find("ALL") < 0;
        const bool allOtherTypes = EqualNoCase(category, "All Other Types");
        // The ticks kept across searches show on every search's rows, the whole list (an empty
        // keyword, after a search was cleared) as well as a keyword's result: what the rows show,
        // what the count counts and what OK takes stay the same markets.
        std::unordered_set<int64_t> kept;
        if (options.checkedMarkets)
            for (const BaseMarketIdType& m : *options.checkedMarkets)
                kept.insert(KeyOf(m));

        // A stock's name is matched in its folded form kept from earlier searches.
        const bool keptNames = side == 1 && anyKeyword && searchBy == "Name";
        std::vector<std::string_view> nameTerms;
        if (keptNames) {
            StockNames.Check(db);
            for (const CString& t : terms.items)
                nameTerms.push_back(TermText(t));
        }

        auto visit = [&](int k) {
            const MarketIdType id(k, side, 0);
            if (SearchHidesMarket(db, id, excludeInactive)) return;
            if (categoryFilter) {
                if (side == 0) {
                    if (!EqualNoCase(db.GetFact(id, fact::FuturesCategory), cat.c_str())) return;
                } else if (cat == "RET") {
                    if (db.GetSectorIndustryName(id).Find("REIT") < 0 &&
                        !EqualNoCase(db.GetFact(id, fact::Category), "RET"))
                        return;
                } else if (!EqualNoCase(db.GetFact(id, fact::Category), cat.c_str())) {
                    return;
                }
            }
            if (keptNames) {
                if (!NameMatches(StockNames.Of(db, k), nameTerms, terms.andMode, options.beginsWith)) return;
            } else if (anyKeyword) {
                bool matched = terms.andMode;
                const CString text = SearchedText(db, id, searchBy);
                for (const CString& t : terms.items) {
                    const bool m = TermMatches(text, searchBy, t, options.beginsWith);
                    if (terms.andMode && !m) {
                        matched = false;
                        break;
                    }
                    if (!terms.andMode && m) {
                        matched = true;
                        break;
                    }
                }
                if (!matched) return;
            }
            CString exchange, futuresCategory;
            const bool commodityCategoryNeeded = side == 0 && (!keyword.IsEmpty() || allOtherTypes);
            if (commodityCategoryNeeded) {
                exchange = db.GetExchange(id);
                futuresCategory = Upper(db.GetFact(id, fact::FuturesCategory));
            }
            const bool admitted =
                side == 0 && !keyword.IsEmpty() &&
                (CashForex(exchange, futuresCategory) || LmeMetals(exchange, futuresCategory));
            if (!admitted && !db.IsMarketIn(id, marketType)) return;
            if (allOtherTypes) {
                if (side == 1) exchange = db.GetExchange(id);
                if (EqualNoCase(exchange, "LME")) return;
                if (EqualNoCase(exchange, "CASH") &&
                    BeginsWithAny(futuresCategory, {"FOREX", "CRYPTO-CROSSRATES"}))
                    return;
            }
            auto e = std::make_unique_for_overwrite<FactSheetEntry>(); // as new: no zeroing first
            e->Id = {k, side};
            if (!kept.empty() && kept.count(KeyOf(e->Id))) e->Checked = 1;
            AllRows.rows.push_back(std::move(e));
            list.Add(AllRows.rows.back().get());
        };

        if (subSearch) {
            for (int32_t k : PriorNumbers)
                visit(k);
        } else {
            for (int k = first; k <= last; ++k)
                visit(k);
        }
    } catch (...) {
        Clear();
        throw;
    }
    if (AllRows.GetCount() == 0) PriorNumbers.Clear();
    return subSearch;
}

void FactSheetListClass::ComputeKeys(FactSheetEntry& e, int field, bool byName) {
    CDbFact& db = *DbFact;
    RowSortKeys keys(db, e, IntKeys, DoubleKeys);
    const MarketIdType& id = keys.Id();
    keys.Reset(byName);
    switch (field) {
    case fact::Blank:
        keys.Int(e.Checked != 0 ? 1 : 0);
        break;
    case fact::Cvf:
        keys.LeadingIntOfFact(fact::Cvf, -10);
        break;
    case fact::MinTick:
        keys.Double(db.GetMinTick(id));
        break;
    case fact::Currency:
        keys.Text(db.GetCurrency(id));
        break;
    case fact::FuturesStartDate:
    case fact::StartDate:
        keys.Int(db.GetStartDate(id));
        break;
    case fact::VolOiCurrent:
    case fact::VolOiCurrentKind:
        keys.VolumeKind();
        break;
    case fact::LastDate:
        keys.Int(LastDateKey ? LastDateKey(id) : db.GetLastDate(id));
        break;
    case fact::Sector:
        keys.Text(db.GetSectorName(id));
        break;
    case fact::Industry:
        keys.Text(db.GetSectorIndustryName(id));
        break;
    case fact::HasStockFundamentalData:
        keys.Int(db.GetFact(id, fact::HasStockFundamentalData).IsEmpty() ? 1 : 0);
        break;
    case fact::AvgVolumeYear:
    case fact::PutCallScaleFactor:
    case fact::LastVolume:
        keys.LeadingIntOfFact(field, kEmptyIntKey);
        break;
    case fact::LastClose:
        // The stock factsheet leaves a stored close unformatted (""), so a stock sorts by the close
        // its cell shows.
        keys.LastClose(e.Id.IsStock == 1 && StockCloseText ? StockCloseText(id)
                                                           : db.GetFact(id, fact::LastClose));
        break;
    case fact::CloseFieldType:
        keys.CloseFieldType();
        break;
    case fact::Category:
        keys.Text(SecurityTypeDescription(db, db.GetFact(id, fact::Category)));
        break;
    default:
        keys.StoredFact(field);
        break;
    }
    e.TextKey.MakeUpper();
}

bool FactSheetListClass::SortByColumn(bool ascending, const ScalingList<BaseMarketIdType>& checkedMarkets,
                                      CString* countText) {
    const int s = SortColumn < 0 ? -SortColumn : SortColumn;
    if (s == 0) return false;
    const int all = AllRows.GetCount();
    if (s == fact::QrxNumber) {
        // The search order itself, or its reverse.
        list.Clear();
        if (all > 0) list.Reserve(all);
        for (int i = 0; i < all; ++i) {
            FactSheetEntry* e = AllRows[ascending ? i : all - 1 - i];
            e->NameKey.Empty();
            e->Order = -1;
            list.Add(e);
        }
    } else {
        IntKeys = false;
        DoubleKeys = false;
        bool byName = GlobalSettings->GetSortFactsheetByName() != 0;
        if (byName && s != fact::Symbol) {
            byName = CDbFact::GetMarketTypeGroup(MarketType) == 0
                         ? GlobalSettings->GetIncludeInactiveStocks() != 0
                         : GlobalSettings->GetIncludeInactiveFutures() != 0;
        }
        for (int i = 0; i < list.GetCount(); ++i)
            list[i]->Order = i;
        {
            // A key from the price files (the last date) looks at each server table once.
            const LastDateScanPass pass;
            for (FactSheetEntry* e : AllRows)
                ComputeKeys(*e, s, byName);
        }
        ScalingList<FactSheetEntry*> scratch;
        const int n = std::min(all, list.GetCount());
        if (n > 0) {
            scratch.SetExactSize(1);
            scratch.Reserve(n);
        }
        MergeSort(ascending, 0, n, scratch);
    }
    if (countText) *countText = SortCountText(list.GetCount(), all, KeptTicksOfSide(*this, checkedMarkets));
    return true;
}

void FactSheetListClass::FindNameSubstring(const CString& text) {
    const int s = SortColumn < 0 ? -SortColumn : SortColumn;
    if (s != fact::Name) RaiseAssertion(__FILE__, __LINE__, "Can only find substring matches in name field");
    list.Clear();
    for (FactSheetEntry* e : AllRows)
        if (text.IsEmpty() || e->TextKey.Find(text.c_str()) >= 0) list.Add(e);
    ScalingList<FactSheetEntry*> scratch;
    if (list.GetCount() > 0) {
        scratch.SetExactSize(1);
        scratch.Reserve(list.GetCount());
    }
    MergeSort(SortColumn > 0, 0, list.GetCount(), scratch);
}

CString SortCountText(int shownRows, int allRows, int keptTicks) {
    if (keptTicks > 0)
        return FormatThousands(shownRows, 0) + " Symbols ( w/ " + FormatThousands(keptTicks, 0) +
               " Prior Selections )";
    return FormatThousands(allRows, 0) + " Symbols";
}

CString SelectedCountText(int shownRows, int selected) {
    if (selected > 0)
        return FormatThousands(shownRows, 0) + " Symbols ( " + FormatThousands(selected, 0) + " Selected )";
    return FormatThousands(shownRows, 0) + " Symbols";
}

int CountTicked(const FactSheetListClass& list, const ScalingList<BaseMarketIdType>& checkedMarkets) {
    int n = 0;
    std::unordered_set<int64_t> checked;
    for (int i = 0; i < list.ShownCount(); ++i) {
        const FactSheetEntry* e = list.Shown(i);
        if (!e->Checked) continue;
        ++n;
        if (checkedMarkets.GetCount() > 0) checked.insert(KeyOf(e->Id));
    }
    const int side = RowsSide(list);
    for (const BaseMarketIdType& m : checkedMarkets)
        if (m.IsStock == side && !checked.count(KeyOf(m))) ++n;
    return n;
}

int RowsSide(const FactSheetListClass& list) {
    return CDbFact::GetMarketTypeGroup(list.MarketType) == 0 ? 1 : 0;
}

int KeptTicksOfSide(const FactSheetListClass& list, const ScalingList<BaseMarketIdType>& checkedMarkets) {
    const int side = RowsSide(list);
    int n = 0;
    for (const BaseMarketIdType& m : checkedMarkets)
        n += m.IsStock == side ? 1 : 0;
    return n;
}

bool SearchExcludesInactive(int side) {
    return side == 1 ? !GlobalSettings->GetIncludeInactiveStocks()
                     : !GlobalSettings->GetIncludeInactiveFutures();
}

bool SearchHidesMarket(CDbFact& db, const MarketIdType& id, bool excludeInactive) {
    // One read of a stock's record for both tests.
    if (id.IsStock == 1) return db.IsEmpty(id, excludeInactive);
    return db.IsEmpty(id) || (excludeInactive && db.IsInactive(id));
}
