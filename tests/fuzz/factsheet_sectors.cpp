// Fuzzes the sector and industry-group tables (Sectors.adm, SectorsNew.adm, Indgroup.adm,
// indgroupnew.adm, one reader for the four): the first byte picks the file, the rest replaces it in
// a demo suite, which is then loaded and read as the program does. Every line of the table must have
// been read, or the table refused; one holding a NUL byte is always refused at its first such line
// (TableLinesCheck.h).
#include "FactsheetProbe.h"
#include "FuzzSupport.h"
#include "TableLinesCheck.h"

namespace {
const char* const kFiles[] = {"archives/Sectors.adm", "archives/SectorsNew.adm", "archives/Indgroup.adm",
                              "archives/indgroupnew.adm"};
constexpr int kFileCount = sizeof kFiles / sizeof kFiles[0];
} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    for (int i = 0; i < kFileCount; ++i)
        sink.Add("demo-" + std::to_string(i), std::string(1, char(i)) + fuzz::Suite::Get().Demo(kFiles[i]));
    // A line of the old sector table led by a NUL, a zero-filled block after the new one's first line.
    const std::string sectors = fuzz::Suite::Get().Demo(kFiles[0]),
                      newSectors = fuzz::Suite::Get().Demo(kFiles[1]);
    sink.Add("nul-led", std::string(1, '\0') + sectors.substr(0, sectors.find('\n') + 1) +
                            std::string(1, '\0') + sectors.substr(sectors.find('\n') + 1));
    sink.Add("zero-block",
             std::string(1, '\1') + newSectors.substr(0, newSectors.find('\n') + 1) + std::string(600, '\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char* file = kFiles[data[0] % kFileCount];
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(file, fuzz::Bytes(data + 1, size - 1));
    fuzz::LoadAndProbeFactsheet(fuzz::Probe::Tables);
    fuzz::CheckTableLines(file, fuzz::Bytes(data + 1, size - 1));
    suite.Restore(file);
    return 0;
}
