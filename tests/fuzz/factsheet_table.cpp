// Fuzzes one of the factsheet's small tables, the suite file KOVA_FUZZ_FILE that CMakeLists.txt
// gives each target of this source: the bytes replace the file in a demo suite, which is then
// loaded and read as the program does.
#include "FactsheetProbe.h"
#include "FuzzSupport.h"

#ifndef KOVA_FUZZ_FILE
#error "KOVA_FUZZ_FILE names the suite file the target fuzzes"
#endif

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("demo", fuzz::Suite::Get().Demo(KOVA_FUZZ_FILE));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite::Get().Write(KOVA_FUZZ_FILE, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::Tables);
    return 0;
}
