// Fuzzes the footnotes of the commodity markets (cdbnotes.adm): the bytes replace the file in a demo suite,
// which is then loaded and read as the program does.
#include "FactsheetProbe.h"
#include "FuzzSupport.h"

namespace {
constexpr const char* kFile = "archives/cdbnotes.adm";
}

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("demo", fuzz::Suite::Get().Demo(kFile));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite::Get().Write(kFile, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::Tables);
    return 0;
}
