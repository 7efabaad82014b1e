// The classification texts of a market: a commodity's group key, a stock's sector and industry
// group, and an ETF's sector, which is worked out and stored when its record holds none.
#include <algorithm>
#include <string_view>

#include "DbFact.h"
#include "FactField.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "etfsector/EtfSectorRules.h"
#include "etfsector/KnownEtfSectorTable.h"

namespace {

bool IsEtfCategory(std::string_view category) {
    return category.substr(0, 3) == "ETF";
}

// Whether a stock's security type (field 86, its record's category) is an ETF's; a row without a
// record has none.
bool IsEtfRow(CDbFact& db, StockRowRecord& row) {
    const char* record = db.StockRowData(row);
    static_assert(stock_record::WidthOf(StockField::Category) >= 3);
    // The category's first three bytes: trailing blanks never reach them when they read "ETF".
    return record && IsEtfCategory(std::string_view(stock_record::At(record, StockField::Category), 3));
}

} // namespace

// --- the sorted views of the code tables ---------------------------------------------------------

void StockIndustrySectorTable::RebuildSortedView() {
    view_.clear();
    view_.reserve(elements_.size());
    for (const StockIndustrySectorListElement& e : elements_)
        view_.push_back(&e);
    // Util's merge sort over the view (on equal codes the right-hand entry first).
    struct Sorter : NonNullRefScalingList<const StockIndustrySectorListElement> {
        int Compare(const StockIndustrySectorListElement* a,
                    const StockIndustrySectorListElement* b) override {
            return a->code.CompareNoCase(b->code);
        }
    } sorter;
    sorter.list.Reserve(static_cast<int>(view_.size()));
    for (const StockIndustrySectorListElement* p : view_)
        sorter.Add(p);
    ScalingList<const StockIndustrySectorListElement*> scratch;
    sorter.MergeSort(1, 0, sorter.GetCount(), scratch);
    for (int i = 0; i < sorter.GetCount(); ++i)
        view_[static_cast<size_t>(i)] = sorter[i];
    viewCurrent_ = true;
}

void StockIndustrySectorTable::Find(const CString& code, bool& found, int& index) {
    if (!viewCurrent_ && !elements_.empty()) RebuildSortedView();
    found = false;
    index = 0;
    if (!viewCurrent_ || view_.empty()) return;
    int lo = 0, hi = static_cast<int>(view_.size());
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        const int c = view_[static_cast<size_t>(mid)]->code.CompareNoCase(code);
        if (c <= 0) lo = mid;
        if (c == 0) break;
        if (c > 0) hi = mid;
    }
    const int c = view_[static_cast<size_t>(lo)]->code.CompareNoCase(code);
    if (c == 0) {
        found = true;
        index = lo;
    } else {
        index = c > 0 ? lo : lo + 1;
    }
}

bool StockIndustrySectorTable::NameOfCode(const CString& code, CString& name) {
    bool found = false;
    int index = 0;
    Find(code, found, index);
    if (found) name = view_[static_cast<size_t>(index)]->name;
    return found;
}

// --- commodity groups ---------------------------------------------------------------------------

int CDbFact::FindCommodityGroupKey(const char* key) {
    const CString given(key ? key : "");
    for (int i = static_cast<int>(CommodityGroupKeys.size()) - 1; i >= 0; --i)
        if (CommodityGroupKeys[static_cast<size_t>(i)].CompareNoCase(given) == 0) return i;
    return -1;
}

CString CDbFact::GetCommodityGroupKey(int number) {
    const CString k = GetFact(MarketIdType(number, 0, 0), fact::VolOiCurrent);
    if (k.IsEmpty()) return k;
    if (FindCommodityGroupKey(k.c_str()) == -1)
        RaiseError(CString("commodity without an unknown commodity key: ") + LongToCString(number) +
                   " Key=" + k);
    return k;
}

// --- stock codes and names ---------------------------------------------------------------------

CString CDbFact::GetStockSectorCode(int number) {
    return StockRowText(number, &CDbFact::AppendStockSectorCode);
}

void CDbFact::AppendStockSectorCode(std::string& out, StockRowRecord& row) {
    if (IsEtfRow(*this, row)) {
        std::string stored;
        AppendStockFact(stored, row, fact::ForeignKeyType);
        const int k = factsheet_text::LeadingNumber(stored.c_str());
        if (k >= 0 && k < static_cast<int>(EtfSectorCodes.size()))
            out += EtfSectorCodes[static_cast<size_t>(k)].str();
        return;
    }
    AppendStockFact(out, row, UseNewSectorIndustryCodes ? fact::NewSector : fact::Sector);
}

CString CDbFact::GetStockIndustryCode(int number) {
    return StockRowText(number, &CDbFact::AppendStockIndustryCode);
}

void CDbFact::AppendStockIndustryCode(std::string& out, StockRowRecord& row) {
    AppendStockFact(out, row, UseNewSectorIndustryCodes ? fact::NewSector : fact::Sector);
    AppendStockFact(out, row, UseNewSectorIndustryCodes ? fact::NewIndustryGroup : fact::Industry);
}

CString CDbFact::GetSectorNameOfCode(const char* code) {
    const CString given(code ? code : "");
    if (given.IsEmpty()) return CString();
    CString name;
    if (!UseNewSectorIndustryCodes) return Sectors.NameOfCode(given, name) ? name : CString();
    if (NewSectors.NameOfCode(given, name)) return name;
    // A code the new sector table lacks may be an ETF sector code.
    for (size_t i = 0; i < EtfSectorCodes.size(); ++i)
        if (EtfSectorCodes[i] == given) return i < EtfSectorNames.size() ? EtfSectorNames[i] : CString();
    if (given[0] >= '0' && given[0] <= '9') {
        const int k = factsheet_text::LeadingNumber(given.c_str());
        if (k >= 0 && k < static_cast<int>(EtfSectorNames.size()))
            return EtfSectorNames[static_cast<size_t>(k)];
    }
    return CString();
}

CString CDbFact::GetIndustryGroupNameOfCode(const char* code) {
    const CString given(code ? code : "");
    if (given.IsEmpty()) return CString();
    CString name;
    StockIndustrySectorTable& table = UseNewSectorIndustryCodes ? NewIndustryGroups : IndustryGroups;
    return table.NameOfCode(given, name) ? name : CString();
}

CString CDbFact::GetStockSectorName(int number) {
    return GetSectorNameOfCode(GetStockSectorCode(number).c_str());
}

CString CDbFact::GetStockSectorIndustryName(int number) {
    return StockRowText(number, &CDbFact::AppendStockSectorAndIndustry);
}

void CDbFact::AppendStockSectorAndIndustry(std::string& out, StockRowRecord& row) {
    // An empty code has no name: most stocks ask nothing more.
    std::string code;
    AppendStockSectorCode(code, row);
    const CString s = code.empty() ? CString() : GetSectorNameOfCode(code.c_str());
    code.clear();
    AppendStockIndustryCode(code, row);
    const CString g = code.empty() ? CString() : GetIndustryGroupNameOfCode(code.c_str());
    if (s.IsEmpty() && g.IsEmpty()) return;
    out += s.str();
    out += '/';
    out += g.str();
}

// --- market-level entry points ---------------------------------------------------------------------

CString CDbFact::GetIndustryGroupCode(const MarketIdType& id) {
    return id.IsStock == 1 ? GetStockIndustryCode(id.number) : CString();
}

CString CDbFact::GetSectorName(const MarketIdType& id) {
    if (id.IsStock != 1) return CString();
    return StockRowText(id.number, &CDbFact::AppendStockSectorName);
}

void CDbFact::AppendStockSectorName(std::string& out, StockRowRecord& row) {
    if (IsEtfRow(*this, row)) {
        out += GetEtfSectorName(row.number).str();
        return;
    }
    std::string code;
    AppendStockSectorCode(code, row);
    if (!code.empty()) out += GetSectorNameOfCode(code.c_str()).str();
}

CString CDbFact::GetSectorIndustryName(const MarketIdType& id) {
    if (id.IsStock != 1) {
        // Only a stock has one; GetFact raises for a side that is neither.
        GetFact(MarketIdType(id.number, id.IsStock, 0), fact::Category);
        return CString();
    }
    return StockRowText(id.number, &CDbFact::AppendStockSectorIndustryName);
}

void CDbFact::AppendStockSectorIndustryName(std::string& out, StockRowRecord& row) {
    if (IsEtfRow(*this, row)) return;
    AppendStockSectorAndIndustry(out, row);
}

CString CDbFact::GetEtfSectorName(int number) {
    const MarketIdType id(number, 1, 0);
    const CString stored = GetFact(id, fact::ForeignKeyType);
    int code = factsheet_text::LeadingNumber(stored.c_str());
    if (code < 1 || code > static_cast<int>(EtfSectorNames.size()) - 1) {
        code = GuessEtfSectorCode(number);
        // The guess is stored once: only when it differs from what the record holds, and not in
        // a write-protected file, where it is answered without being stored.
        const CString text = LongToCString(code);
        if (code != 0 && text != stored && !stockReadOnly_) SetFact(id, fact::ForeignKeyType, text);
    }
    if (EtfSectorNames.empty()) RaiseAssertion(__FILE__, __LINE__, "ScalingList::Indexing an unfilled list");
    // A code beyond the names reads the first name, as the program's lists index.
    return code >= 0 && code < static_cast<int>(EtfSectorNames.size())
               ? EtfSectorNames[static_cast<size_t>(code)]
               : EtfSectorNames[0];
}

int CDbFact::GuessEtfSectorCode(int number) {
    const MarketIdType key(number, 1, 0);
    if (IsEmpty(key, ExcludeInactiveStocks != 0)) return 0;
    // Only a fund whose category marks it as an ETF has an ETF sector; any other stock gives 0
    // and its record is left alone (its field 32 is another key there).
    if (!IsEtfCategory(GetFact(key, fact::Category).str())) return 0;
    CString symbol = GetSymbol(key);
    symbol.MakeUpper();
    const int known = KnownEtfSectorTable::Find(number, symbol);
    if (known != 0) return known;
    CString name = GetName(key);
    name.MakeUpper();
    return etf_sector::SectorCodeFromName(name);
}
