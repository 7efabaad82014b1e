// Fuzzes the symbols a user types into the data-series wizard: the text is split into symbols,
// which are put in their normal form and looked up on the demo suite in every variant. Input: the
// first byte picks the side, the rest is the typed text.
#include <cstdlib>
#include <string>

#include "DSWizard/SymbolResolution.h"
#include "FuzzSupport.h"
#include "Util/Settings.h"
#include "factsheetdb/DbFact.h"

namespace {

struct Symbols {
    Symbols() {
        fuzz::Suite::Get();
        settings.Initialize();
        db.Load();
    }
    TSettings settings;
    CDbFact db;
};

Symbols& Get() {
    static Symbols s;
    return s;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("stocks", std::string("\x01") + "ibm, aapl\r\nold'  123 3m\t(x) spx ibm(nyse) 1002");
    sink.Add("futures", std::string("\x00", 1) + "es' gc,,cl\n\n17 oa'' z(");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Symbols& s = Get();
    const int isStock = data[0] & 1;
    const CString typed(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const ScalingList<CString> pieces = symbol_resolution::SplitTyped(typed);
    for (int i = 0; i < pieces.GetCount(); ++i)
        if (pieces[i].str().find_first_of("\t, \n\r") != std::string::npos) abort();
    const ScalingList<CString> list = symbol_resolution::Normalised(pieces);
    for (int i = 0; i < list.GetCount(); ++i) {
        if (list[i].IsEmpty() ||
            list[i].str().find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
            abort();
        if (i > 0 && !(list[i - 1] < list[i])) abort(); // sorted, each text once
    }
    const auto entries = symbol_resolution::ResolveAll(s.db, pieces, isStock);
    if (static_cast<int>(entries.size()) != list.GetCount()) abort();
    const int first = isStock ? 1000 : 1;
    const int last = isStock ? 999 + s.db.NumberOfStocks() : s.db.CommodityLineCount() - 1;
    for (const symbol_resolution::Entry& e : entries) {
        if (e.text.IsEmpty()) abort();
        if (e.number != 0 && (e.number < first || e.number > last)) abort();
    }
    return 0;
}
