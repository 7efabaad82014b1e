// Typed symbols to markets.
#include "SymbolResolution.h"

#include "Util/TextFields.h"
#include "factsheetdb/DbFact.h"

namespace symbol_resolution {

namespace {

// A text of digits only whose value lies between 1 and 999: on the stock side such a text is never
// looked up as typed (the factsheet would take it as a market number below the stocks' numbers).
bool IsSmallNumber(const CString& text) {
    if (text.IsEmpty()) return false;
    long value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        // Accumulation stops once value reaches 1000, so a long run of digits cannot overflow:
        // "12345" ends at 1234, already out of range. Leading zeros add nothing, so "0012" counts
        // as 12.
        if (value < 1000) value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= 999;
}

} // namespace

ScalingList<CString> SplitTyped(const CString& text) {
    ScalingList<CString> pieces;
    SplitByDelimiters(text, "\t, \n\r", pieces, true);
    return pieces;
}

ScalingList<CString> Normalised(const ScalingList<CString>& symbols) {
    ScalingList<CString> list;
    for (int i = 0; i < symbols.GetCount(); ++i) {
        if (symbols[i].IsEmpty()) continue;
        CString s = symbols[i];
        // Upper-casing comes before the sort so that "abc" and "ABC" become equal texts and end as
        // one entry.
        s.MakeUpper();
        list.Add(s);
    }
    SortList(list, 1);
    return list;
}

void Resolve(CDbFact& db, Entry& entry, int isStock) {
    auto find = [&](const CString& symbol) { return db.FindSymbol(symbol.c_str(), isStock, false); };
    CString candidate = entry.text;
    const int open = candidate.Find('('), close = candidate.Find(')');
    // A "(" in first place leaves the text whole, as cutting there would leave nothing to look up.
    // "ABC(X)" is tried as "ABC".
    if (open > 0 && close > 0) candidate = candidate.Left(open);
    // The -1 skips only this look-up: a stock entry "12" still goes on to "12'" and then "12-I".
    int number = isStock == 1 && IsSmallNumber(candidate) ? -1 : find(candidate);
    if (number < 1) {
        const int apostrophe = candidate.Find('\'');
        if (apostrophe >= 0 && apostrophe == candidate.GetLength() - 1) {
            candidate = candidate.Left(apostrophe);
            number = find(candidate);
        }
        if (number < 1) {
            const CString withApostrophe = candidate + "'";
            number = find(withApostrophe);
            // The text takes the apostrophe because the market was found under it; a hit on the
            // cut candidate above leaves the text as it was.
            if (number >= 1) entry.text = withApostrophe;
        }
    }
    if (number < 1 && isStock == 1)
        for (const char* suffix : {"-I", "-L", "-F", "-V", "-T"}) {
            const CString qualified = entry.text + suffix;
            // The first suffix that finds a market wins, so the order of the list decides when
            // several would match.
            number = find(qualified);
            if (number >= 1) {
                entry.text = qualified;
                break;
            }
        }
    entry.number = number >= 1 ? number : 0;
}

std::vector<Entry> ResolveAll(CDbFact& db, const ScalingList<CString>& symbols, int isStock) {
    std::vector<Entry> entries;
    // Repeats go before resolving, so two different texts that lead to one market remain two
    // entries.
    const ScalingList<CString> list = Normalised(symbols);
    for (int i = 0; i < list.GetCount(); ++i) {
        entries.push_back({list[i], 0});
        Resolve(db, entries.back(), isStock);
    }
    return entries;
}

} // namespace symbol_resolution
