// Fuzzes the currency table (currconv.adm). Every line is read or the table refused: a file holding
// a NUL byte is refused as a file of a bad format, naming its first line that holds one, and a table
// that reads holds one record per Declare, Fixed and Lookup line. A table that reads must write back
// to a file that reads as the same table (the writer keeps every rate exactly and quotes the texts as
// the reader expects).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "FuzzSupport.h"
#include "Util/Text.h"
#include "factsheetdb/CurrencyTable.h"
#include "factsheetdb/FactsheetWriters.h"
#include "factsheetdb/MetaFileError.h"
#include "factsheetdb/TextLines.h"
#include "platform/Paths.h"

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
    // Damaged: a NUL-led record line, a zero-filled block after the version line.
    sink.Add("nul-led", "Version 101\r\n" + std::string(1, '\0') + "Declare,USD,\"US Dollar\",1\r\n");
    sink.Add("zero-block", "Version 101\r\n" + std::string(700, '\0'));
}

namespace {
// The first line holding a NUL, counted from 1 (0 when none does), and the record lines after the
// first line: those whose first field is a keyword the table reads, in any case.
void CountLines(std::string_view bytes, size_t& nulLine, size_t& records) {
    nulLine = records = 0;
    size_t lineNumber = 0;
    for (const std::string_view line : fuzz::LinesOf(bytes)) {
        if (++lineNumber == 1) {
            if (line.find('\0') != std::string_view::npos) nulLine = 1;
            continue;
        }
        if (nulLine == 0 && line.find('\0') != std::string_view::npos) nulLine = lineNumber;
        const std::vector<CString> fields = factsheet_text::SplitCommaSeparated(CString(line));
        if (fields.empty()) continue;
        for (const char* key : {"Declare", "Fixed", "Lookup"})
            records += EqualsNoCase(fields[0].str(), key);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(kFile, fuzz::Bytes(data, size));
    size_t nulLine = 0, records = 0;
    CountLines(fuzz::Bytes(data, size), nulLine, records);
    TCurrencyConverter read;
    try {
        read.ReadOrWrite(true);
        (void)read.FindCurrency("USD");
        (void)read.IsLookupMarket(MarketIdType(17, 0, 0));
    } catch (const ECorruptOrMissingMetaFileError& e) {
        const std::string refusal = "currconv.adm has invalid format\n" +
                                    platform::ResolvePath(suite.Path(kFile)) + ": line " +
                                    std::to_string(nulLine) + " holds a NUL byte";
        if (nulLine != 0 && e.Message().str() != refusal) {
            std::fprintf(stderr, "a table holding a NUL byte is refused otherwise: %s\n",
                         e.Message().c_str());
            std::abort();
        }
        return 0;
    } catch (const std::exception&) {
        if (nulLine == 0) return 0;
        std::fprintf(stderr, "a table holding a NUL byte is not refused as a bad file\n");
        std::abort();
    }
    if (nulLine != 0) {
        std::fprintf(stderr, "a table holding a NUL byte on line %zu is read\n", nulLine);
        std::abort();
    }
    if (read.Currencies.size() + read.FixedRates.size() + read.LookupPairs.size() != records) {
        std::fprintf(stderr, "%zu record lines gave %zu records\n", records,
                     read.Currencies.size() + read.FixedRates.size() + read.LookupPairs.size());
        std::abort();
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
