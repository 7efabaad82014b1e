// Fuzzes the commodity factsheet, one comma-separated line per market number (cdbfacts.adm): the bytes
// replace the file in a demo suite, which is then loaded and read as the program does.
#include "FactsheetProbe.h"
#include "FuzzSupport.h"

#include <string>

namespace {
constexpr const char* kFile = "archives/cdbfacts.adm";
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("demo", fuzz::Suite::Get().Demo(kFile));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The symbol look-up reads every stock record: a short stock file (the demo's header and first
    // records) keeps each input quick without changing the commodity side under test.
    static const bool shortStockFile = [] {
        const std::string demo = fuzz::Suite::Get().Demo("archives/sdbfact2.adm");
        fuzz::Suite::Get().Write("archives/sdbfact2.adm", demo.substr(0, size_t(kStockRecordSize) * 9));
        return true;
    }();
    (void)shortStockFile;
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::CommoditySide);
    return 0;
}
