// Fuzzes the date of the last collection: the bytes are archives\c\datadate.txt, read when
// tarnwick.ini has no [COLLECT] DATE. Whatever the file holds, the date read the second time (from
// the settings file, when the first read stored it) is the date read the first time, and a stored
// date is the number's decimal text.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "Util/Settings.h"

namespace {

const char* const kDataDate = "archives/c/datadate.txt";

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("date", "20240105\r\n");
    sink.Add("no-number", "collected on Friday\n20240105\n");
    sink.Add("long-first-line", "   +20240105 and a first line longer than thirty-one characters\n");
    sink.Add("limits", "-99999999999\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    static const bool folder = std::filesystem::create_directories(suite.Path("archives/c")) || true;
    (void)folder;
    TIniFile& ini = *GlobalSettings->IniFile;
    ini.DeleteKey("COLLECT", "DATE");
    suite.Write(kDataDate, fuzz::Bytes(data, size));
    const int32_t first = GlobalSettings->GetCollectDate();
    if (ini.ValueExists("COLLECT", "DATE")) {
        const std::string stored = ini.ReadString("COLLECT", "DATE", "").str();
        if (stored != std::to_string(first)) Fail("stored \"" + stored + "\" for " + std::to_string(first));
    }
    const int32_t second = GlobalSettings->GetCollectDate();
    if (second != first) Fail("read " + std::to_string(first) + ", then " + std::to_string(second));
    return 0;
}
