// Fuzzes the sector and industry-group tables (Sectors.adm, SectorsNew.adm, Indgroup.adm,
// indgroupnew.adm, one reader for the four): the first byte picks the file, the rest replaces it in
// a demo suite, which is then loaded and read as the program does.
#include "FactsheetProbe.h"
#include "FuzzSupport.h"

namespace {
const char* const kFiles[] = {"archives/Sectors.adm", "archives/SectorsNew.adm", "archives/Indgroup.adm",
                              "archives/indgroupnew.adm"};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];
} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    for (int i = 0; i < kFileCount; ++i)
        sink.Add("demo-" + std::to_string(i), std::string(1, char(i)) + fuzz::Suite::Get().Demo(kFiles[i]));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* file = kFiles[data[0] % kFileCount];
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(file, fuzz::Bytes(data + 1, size - 1));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::Tables);
    suite.Restore(file);
    return 0;
}
