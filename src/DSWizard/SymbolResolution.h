#pragma once
// Typed symbols to markets, without the dialog: the list's normal form (upper-cased, sorted, each
// text once) and the variants a symbol is tried in on each side until the factsheet finds it.
#include <vector>

#include "Util/CString.h"
#include "Util/ScalingList.h"

class CDbFact;

namespace symbol_resolution {

// One entry of a resolved list: its text and the market it was found as (0: not found).
struct Entry {
    CString text;
    long number = 0;
};

// The pieces of typed text between tabs, commas, blanks and line breaks (carriage returns too, as
// pasted lists have them), a run of them counting as one.
ScalingList<CString> SplitTyped(const CString& text);

// Empty entries out, the others upper-cased, sorted ascending by text and each text once.
ScalingList<CString> Normalised(const ScalingList<CString>& symbols);

// Finds a market for an entry on the side isStock (inactive markets included): as typed, cut
// before a "(" that a ")" follows, without or with a trailing apostrophe, and on the stock side
// with an index qualifier (-I, -L, -F, -V, -T). A text of digits between 1 and 999 is not a stock.
// The entry's text changes only where the variant found is the symbol the factsheet shows.
void Resolve(CDbFact& db, Entry& entry, int isStock);

// Normalised, then each entry resolved.
std::vector<Entry> ResolveAll(CDbFact& db, const ScalingList<CString>& symbols, int isStock);

} // namespace symbol_resolution
