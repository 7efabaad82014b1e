// Fuzzes the currency table (currconv.adm). A table that reads must write back to a file that reads
// as the same table (the writer keeps every rate exactly and quotes the texts as the reader expects).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FuzzSupport.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/FactsheetWriters.h"

namespace {
constexpr const char* kFile = "archives/currconv.adm";

bool SameTables(const TCurrencyConverter& a, const TCurrencyConverter& b) {
    if (a.Currencies.size() != b.Currencies.size() || a.FixedRates.size() != b.FixedRates.size() ||
        a.LookupPairs.size() != b.LookupPairs.size())
        return false;
    for (size_t i = 0; i < a.Currencies.size(); ++i)
        if (std::strcmp(a.Currencies[i].code, b.Currencies[i].code) != 0 ||
            std::strcmp(a.Currencies[i].name, b.Currencies[i].name) != 0 ||
            a.Currencies[i].number != b.Currencies[i].number)
            return false;
    for (size_t i = 0; i < a.FixedRates.size(); ++i)
        if (std::memcmp(&a.FixedRates[i].rate, &b.FixedRates[i].rate, sizeof(double)) != 0 ||
            std::strcmp(a.FixedRates[i].from, b.FixedRates[i].from) != 0 ||
            std::strcmp(a.FixedRates[i].to, b.FixedRates[i].to) != 0)
            return false;
    for (size_t i = 0; i < a.LookupPairs.size(); ++i)
        if (!(a.LookupPairs[i].market == b.LookupPairs[i].market) ||
            std::strcmp(a.LookupPairs[i].from, b.LookupPairs[i].from) != 0 ||
            std::strcmp(a.LookupPairs[i].to, b.LookupPairs[i].to) != 0)
            return false;
    return true;
}
} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("demo", fuzz::Suite::Get().Demo(kFile));
    // Texts with a comma and a quote, a rate that six decimals would round.
    TCurrencyConverter t;
    CurrencyType c;
    SetTerminatedField(c.code, kCurrencyCodeSize, "XAU");
    SetTerminatedField(c.name, sizeof c.name, "Gold, \"troy\" ounce");
    c.number = 9;
    t.Currencies.push_back(c);
    FixedCurrencyConversionType r;
    r.rate = 0.0000615;
    SetTerminatedField(r.from, kCurrencyCodeSize, "JPY");
    SetTerminatedField(r.to, kCurrencyCodeSize, "XAU");
    t.FixedRates.push_back(r);
    tCurrencyLookupByPairType p;
    p.market = MarketIdType(17, 0, 0);
    SetTerminatedField(p.from, kCurrencyCodeSize, "EUR");
    SetTerminatedField(p.to, kCurrencyCodeSize, "USD");
    t.LookupPairs.push_back(p);
    sink.Add("quoted", FormatCurrencyFile(t));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(kFile, fuzz::Bytes(data, size));
    TCurrencyConverter read;
    try {
        read.ReadOrWrite(true);
        (void)read.FindCurrency("USD");
        (void)read.IsLookupMarket(MarketIdType(17, 0, 0));
    } catch (const std::exception&) {
        return 0;
    }
    // What was read is written and read again: a save must not change or lose the table.
    try {
        read.ReadOrWrite(false);
    } catch (const std::exception&) {
        return 0; // refused with an error: nothing was lost
    }
    TCurrencyConverter again;
    try {
        again.ReadOrWrite(true);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the saved table does not read: %s\n", e.what());
        std::abort();
    }
    if (!SameTables(read, again)) {
        std::fprintf(stderr, "the table changed on a save and reload\n");
        std::abort();
    }
    return 0;
}
