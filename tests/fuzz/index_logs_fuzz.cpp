// Fuzzes the reading of the index logs at start-up: the bytes are Logs\Symbol.Change.Index.log.
// Whatever it holds, the list has no more numbers than the text has runs of digits, and the numbers
// read, written back one per line, read back to the same list.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Util/Settings.h"

namespace {

const char* const kLog = "Logs/Symbol.Change.Index.log";

std::vector<int32_t> Loaded() {
    GlobalSettings->LoadIndexLogs();
    std::vector<int32_t> out;
    for (int i = 0; i < GlobalSettings->SymbolChangeIndex.GetCount(); ++i)
        out.push_back(GlobalSettings->SymbolChangeIndex[i]);
    return out;
}

size_t DigitRuns(std::string_view text) {
    size_t runs = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) &&
            (i == 0 || !std::isdigit(static_cast<unsigned char>(text[i - 1]))))
            ++runs;
    return runs;
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    sink.Add("three-lines", "5\r\n7\r\n9\r\n");
    sink.Add("stops-at-a-word", "5\nword\n9\n");
    sink.Add("blanks-and-signs", " \t-12\t+3\n\n  40000 ");
    sink.Add("limits", "2147483647 -2147483648 99999999999 -0\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    static const bool folder = std::filesystem::create_directories(suite.Path("Logs")) || true;
    (void)folder;
    const std::string_view bytes = fuzz::Bytes(data, size);
    suite.Write(kLog, bytes);
    const std::vector<int32_t> first = Loaded();
    if (first.size() > DigitRuns(bytes)) {
        std::fprintf(stderr, "%zu numbers from %zu runs of digits\n", first.size(), DigitRuns(bytes));
        std::abort();
    }
    std::string lines;
    for (int32_t v : first)
        lines += std::to_string(v) + "\r\n";
    suite.Write(kLog, lines);
    if (Loaded() != first) {
        std::fprintf(stderr, "the numbers read, written back, read back differently\n");
        std::abort();
    }
    return 0;
}
