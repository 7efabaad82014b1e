// Fuzzes one of the factsheet's small tables, the suite file KOVA_FUZZ_FILE that CMakeLists.txt
// gives each target of this source: the bytes replace the file in a demo suite, which is then
// loaded and read as the program does. Every line of the table must have been read, or the table
// refused; one holding a NUL byte is always refused at its first such line (TableLinesCheck.h).
#include "FactsheetProbe.h"
#include "FuzzSupport.h"
#include "TableLinesCheck.h"

#ifndef KOVA_FUZZ_FILE
#error "KOVA_FUZZ_FILE names the suite file the target fuzzes"
#endif

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const std::string demo = fuzz::Suite::Get().Demo(KOVA_FUZZ_FILE);
    sink.Add("demo", demo);
    // Damaged copies: a NUL-led line, a zero-filled block after the first line.
    const size_t firstBreak = demo.find('\n');
    if (firstBreak != std::string::npos) {
        sink.Add("nul-led",
                 demo.substr(0, firstBreak + 1) + std::string(1, '\0') + demo.substr(firstBreak + 1));
        sink.Add("zero-block", demo.substr(0, firstBreak + 1) + std::string(600, '\0'));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite::Get().Write(KOVA_FUZZ_FILE, fuzz::Bytes(data, size));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::Tables);
    fuzz::CheckTableLines(KOVA_FUZZ_FILE, fuzz::Bytes(data, size));
    return 0;
}
