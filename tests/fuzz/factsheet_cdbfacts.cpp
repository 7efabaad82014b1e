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
    fuzz::UseShortStockFile();
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::CommoditySide);
    return 0;
}
