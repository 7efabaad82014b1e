// Symbol look-up: a typed symbol (or a market number written as text) to the market number of
// one side, through two sorted lists per side built on the first look-up after a reset, and one
// cached answer per side and pass.
#include <cstring>

#include "DbFact.h"
#include "StockRecordLayout.h"
#include "TextLines.h"
#include "Util/Errors.h"
#include "Util/Text.h"
#include "Util/TextFields.h"

namespace {

// 20 + 1 = 21 places, so the apostrophe of an inactive stock with a full 20-character symbol, at
// index 20, still takes part in the comparison.
constexpr int kCompareLength = SymbolLookupElement::kSymbolLength + 1; // the apostrophe counts
static_assert(SymbolLookupElement::kSymbolLength == stock_record::WidthOf(StockField::Symbol),
              "a look-up symbol holds a stock record's symbol");

// Unsigned bytes, with case, up to the first difference or NUL, over at most the symbol's room.
int CompareSymbols(const char* a, const char* b) {
    for (int i = 0; i < kCompareLength; ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
    return 0;
}

// The length is tested first, so a text shorter than the suffix is answered without being cut.
bool EndsWithNoCase(const CString& text, const char* suffix) {
    const int n = static_cast<int>(std::strlen(suffix));
    return text.GetLength() >= n && EqualsNoCase(text.Right(n).str(), suffix);
}

// An empty text passes too, which is why LookUpSymbol still asks for a number above 0. A sign
// fails, so "-5" is looked up as a symbol.
bool IsDigitsOnly(const CString& text) {
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

} // namespace

// The lists must be sorted by the same comparison that SearchSymbolLookupList bisects with; a
// different order here would make it miss symbols that are present.
int CDbFact::SortedSymbolLookupListClass::Compare(const SymbolLookupElement* a,
                                                  const SymbolLookupElement* b) {
    return CompareSymbols(a->symbol, b->symbol);
}

// The sorted lists hold pointers into SymbolLookupElements, so both are emptied together, and the
// cleared flags make the next list search build them again.
void CDbFact::ResetLookups() {
    for (int side = 0; side < 2; ++side) {
        SymbolLookupElements[side].clear();
        ActiveSymbolLists[side].SetCount(0);
        AllSymbolLists[side].SetCount(0);
        symbolSideBuilt_[side] = false;
    }
    // Cached answers include "not found", so they must go as well, or a market added since would
    // stay unfound.
    for (FindSymbolCacheEntry& entry : FindSymbolCache)
        entry = FindSymbolCacheEntry();
    ForgetStockBlocks();
}

// Tries the active markets first and then, unless activeOnly, all of them; the answer is a market
// number above 0 or -1. FindSymbolCache slots 0 and 1 serve the active pass of each side, 2 and 3
// the second pass. IsStock is checked first because it indexes these arrays.
int CDbFact::FindSymbol(const char* symbol, int IsStock, bool activeOnly) {
    if (IsStock != 0 && IsStock != 1) RaiseError("unknown IsStockType in  CDbFact::FindSymbol");
    const CString query(symbol ? symbol : "");
    auto cached = [&](FindSymbolCacheEntry& entry, bool activePass, bool useCache) {
        if (!(useCache && entry.filled && entry.symbol.CompareNoCase(query) == 0)) {
            // The flag goes down before the look-up and up after it, so an exception in between
            // leaves the entry unfilled and not answering with an old number.
            entry.filled = false;
            entry.answer = LookUpSymbol(query.c_str(), IsStock, activePass);
            entry.symbol = query;
            entry.filled = true;
        }
        return entry.answer;
    };
    // The stock active pass is always looked up afresh; the others answer from their cache.
    int answer = cached(FindSymbolCache[IsStock], true, IsStock == 0);
    if (answer > 0) return answer;
    if (activeOnly) return -1;
    answer = cached(FindSymbolCache[2 + IsStock], false, true);
    return answer > 0 ? answer : -1;
}

// Takes the side suffix off, then tries the text as a market number, then as a symbol in the
// pass's list.
int CDbFact::LookUpSymbol(const char* symbol, int IsStock, bool activePass) {
    const CString given(symbol ? symbol : "");
    CString text = given;
    // A suffix naming the other side ends the look-up: "IBM(S)" is searched as "IBM" on the stock
    // side and gives -1 on the commodity side.
    if (EndsWithNoCase(text, "(C)") || EndsWithNoCase(text, "(F)")) {
        if (IsStock == 1) return -1;
        text = text.Left(text.GetLength() - 3);
    } else if (EndsWithNoCase(text, "(S)")) {
        if (IsStock != 1) return -1;
        text = text.Left(text.GetLength() - 3);
    }
    // The text as given is tested, so "1234(S)" counts as a number through its parenthesis. When
    // the number yields no market for this pass, the symbol lists are still searched, so a symbol
    // made of digits can be found.
    if (given.Find('(') >= 0 || given.Find(')') >= 0 || IsDigitsOnly(given)) {
        // A market number; beyond the side's markets nothing is found. Numbers beyond 32 bits
        // saturate, so they never wrap into the number of another market.
        const int32_t n = factsheet_text::LeadingNumber(given.c_str());
        // Stock numbers start at 1000. The sum is taken in 64 bits so that it cannot overflow.
        if (IsStock == 1 && static_cast<int64_t>(n) > static_cast<int64_t>(NumberOfStocks()) + 1000)
            return -1;
        if (IsStock == 0 && n >= CommodityLineCount()) return -1;
        if (n > 0) {
            const MarketIdType id(n, IsStock, 0);
            // An inactive market's number fails in the active pass and is accepted in the second
            // one, which asks only that the market is not empty.
            if (activePass ? !IsFullyInactive(id) : !IsEmpty(id)) return n;
        }
    }
    BuildSymbolLookupLists();
    return SearchSymbolLookupList(activePass ? ActiveSymbolLists[IsStock] : AllSymbolLists[IsStock], text,
                                  IsStock);
}

// Fills the elements of each side not yet built, then sorts pointers to them into an active list
// and a full list.
void CDbFact::BuildSymbolLookupLists() {
    if (symbolSideBuilt_[0] && symbolSideBuilt_[1]) return;
    OpenStockFactFile();
    if (!symbolSideBuilt_[0]) BuildCommoditySymbolList();
    if (!symbolSideBuilt_[1]) BuildStockSymbolList();
    for (int side = 0; side < 2; ++side) {
        if (symbolSideBuilt_[side]) continue;
        std::vector<SymbolLookupElement>& elements = SymbolLookupElements[side];
        SortedSymbolLookupListClass& all = AllSymbolLists[side];
        SortedSymbolLookupListClass& active = ActiveSymbolLists[side];
        all.SetCount(0);
        active.SetCount(0);
        all.list.Reserve(static_cast<int>(elements.size()));
        // Addresses are taken only now that the vector is complete; a later push_back could move
        // the elements and leave the lists pointing at freed memory.
        for (SymbolLookupElement& e : elements) {
            all.Add(&e);
            if (e.active) active.Add(&e);
        }
        ScalingList<SymbolLookupElement*> scratch;
        all.MergeSort(1, 0, all.GetCount(), scratch);
        ScalingList<SymbolLookupElement*> scratch2;
        active.MergeSort(1, 0, active.GetCount(), scratch2);
        // Set last, so a build cut short by an exception is done again on the next look-up.
        symbolSideBuilt_[side] = true;
    }
}

void CDbFact::BuildCommoditySymbolList() {
    std::vector<SymbolLookupElement>& elements = SymbolLookupElements[0];
    elements.clear();
    for (int k = 1; k < CommodityLineCount(); ++k) {
        const std::string_view line = CommodityLines[static_cast<size_t>(k)];
        if (line.empty()) continue;
        CString symbol = GetCommaField(line, 2);
        // A symbol longer than the lists hold stays out of them (the market is still found by its
        // number) and its line is kept as it is.
        if (symbol.IsEmpty() || symbol.GetLength() > SymbolLookupElement::kSymbolLength) continue;
        symbol.MakeUpper();
        SymbolLookupElement e;
        e.number = k;
        // No NUL is copied, so a shorter symbol ends properly only if a new element starts out
        // zeroed.
        std::memcpy(e.symbol, symbol.c_str(), static_cast<size_t>(symbol.GetLength()));
        const CString name = GetCommaField(line, 4);
        // Activity is read from the texts: an apostrophe in the symbol or "(inact" in the name, in
        // any case, makes the market inactive.
        e.active = symbol.Find('\'') < 0 && FindNoCase(name.c_str(), "(inactive)") < 0 &&
                   FindNoCase(name.c_str(), "(INACT") < 0;
        elements.push_back(e);
    }
}

void CDbFact::BuildStockSymbolList() {
    std::vector<SymbolLookupElement>& elements = SymbolLookupElements[1];
    elements.clear();
    const int count = NumberOfStocks();
    elements.reserve(static_cast<size_t>(count));
    constexpr int kBlock = 2000;
    std::vector<char> records(static_cast<size_t>(kBlock) * kStockRecordSize);
    // With 4500 stocks the blocks start at 1000, 3000 and 5000 and ask for 2000, 2000 and 500
    // records.
    for (int first = 1000; first < 1000 + count; first += kBlock) {
        const int want = first + kBlock <= 1000 + count ? kBlock : 1000 + count - first;
        const int got = ReadStockRecordsFromFile(first, want, records.data());
        for (int i = 0; i < got; ++i) {
            const char* record = records.data() + static_cast<size_t>(i) * kStockRecordSize;
            if (IsStockRecordEmpty(record)) continue;
            SymbolLookupElement e;
            e.number = first + i;
            int last = -1;
            const char* symbol = stock_record::At(record, StockField::Symbol);
            for (int c = 0; c < SymbolLookupElement::kSymbolLength; ++c) {
                char ch = symbol[c];
                if (ch == ' ') ch = '\0';
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
                e.symbol[c] = ch;
                if (ch != '\0') last = c;
            }
            // The field has no terminator, so its eight bytes are copied into a nine-byte buffer
            // and ended there.
            char date[stock_record::WidthOf(StockField::StartDate) + 1];
            std::memcpy(date, stock_record::At(record, StockField::StartDate), sizeof date - 1);
            date[sizeof date - 1] = '\0';
            e.active = stock_record::StatusOf(record) == 'A' && factsheet_text::LeadingNumber(date) > 0;
            // An inactive "IBM" has last = 2 and becomes "IBM'", so it is found by typing the
            // apostrophe and stays apart from an active "IBM". The array needs room for index 20.
            if (!e.active) e.symbol[last + 1] = '\'';
            elements.push_back(e);
        }
        if (got < want) break;
    }
}

int CDbFact::SearchSymbolLookupList(SortedSymbolLookupListClass& list, CString symbol, int IsStock) {
    symbol.MakeUpper();
    const int count = list.GetCount();
    if (count == 0) return -1; // a side without markets finds nothing
    char query[kCompareLength + 1] = {};
    // At most 21 characters go into 22 zeroed bytes, so the query is always terminated.
    std::strncpy(query, symbol.c_str(), kCompareLength);
    int lo = 0, hi = count;
    // Everything from hi on sorts after the query, and anything before lo sorts no later than it.
    // The loop may end without having compared element 0, or any element in a list of one, hence
    // the equality test after it.
    while (lo + 1 < hi) {
        const int mid = (lo + hi) / 2;
        const int c = CompareSymbols(query, list[mid]->symbol);
        if (c == 0) {
            lo = mid;
            break;
        }
        if (c < 0)
            hi = mid;
        else
            lo = mid;
    }
    if (CompareSymbols(query, list[lo]->symbol) != 0) return -1;
    if (IsStock == 0) return list[lo]->number;
    // Stocks that share the symbol: the one with the latest Last Date wins; on equal dates the
    // one the bisection landed on. Equal symbols stand together in the sorted list.
    int best = list[lo]->number;
    // The bisection may land anywhere within a run of equal symbols, so step back to its start
    // before scanning forward.
    int first = lo;
    while (first > 0 && CompareSymbols(query, list[first - 1]->symbol) == 0)
        --first;
    int bestDate = GetLastDate(MarketIdType(best, 1, 0));
    for (int i = first; i < count && CompareSymbols(query, list[i]->symbol) == 0; ++i) {
        const int number = list[i]->number;
        if (number == best) continue;
        const int date = GetLastDate(MarketIdType(number, 1, 0));
        if (bestDate < date) {
            best = number;
            bestDate = date;
        }
    }
    return best;
}
