// Fuzzes the profit-and-loss text files (one value per line, the first token of each line). Every
// value of a file that reads is within the range of a trade, and the file must write and read
// again to as many values.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "FuzzSupport.h"
#include "KOVA/model/PLTextFile.h"
#include "KOVA/model/TradeRange.h"
#include "Util/Errors.h"

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    const std::string path = fuzz::Suite::Get().Scratch() + "written.txt";
    ScalingList<double> values;
    for (double v : {125.5, -40.25, 0.0, 1e9, -0.001, 3.0})
        values.Add(v);
    WritePLTextFile(CString(path), values);
    sink.AddFile("written", path);
    sink.Add("tokens", "\xEF\xBB\xBF"
                       "12.5 PL\r\n-3,000.25 trade 2\n\n  +7\tlast\n(250)\n$1,250\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    const std::string path = suite.Scratch() + "fuzzed.txt";
    fuzz::WriteFile(path, fuzz::Bytes(data, size));
    ScalingList<double> values;
    try {
        ReadPLTextFile(CString(path), values);
    } catch (const std::exception&) {
        return 0;
    }
    for (double v : values)
        if (!IsTradeInRange(v)) {
            std::fprintf(stderr, "a value beyond the range of a trade was read: %g\n", v);
            std::abort();
        }
    const std::string again = suite.Scratch() + "again.txt";
    try {
        WritePLTextFile(CString(again), values);
    } catch (const std::exception&) {
        return 0; // refused with an error
    }
    ScalingList<double> reread;
    try {
        ReadPLTextFile(CString(again), reread);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "a written profit-and-loss file does not read: %s\n", e.what());
        std::abort();
    }
    if (reread.GetCount() != values.GetCount()) {
        std::fprintf(stderr, "%d values written, %d read back\n", values.GetCount(), reread.GetCount());
        std::abort();
    }
    return 0;
}
