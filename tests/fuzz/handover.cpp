// Fuzzes the hand-over file (Zuviridi.txt) the suite's main program leaves for KOVA: the bytes are
// the file in a demo suite, read as at start-up; every trade of a file that reads is within the
// range of a trade, also as the capital analysis adds it with the file's point value and costs
// (before any correction). A file that fails is kept under a numbered name; those are removed after each
// input so that the names do not run out.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "FuzzSupport.h"
#include "KOVA/KOVACoreDoc.h"
#include "KOVA/model/TradeRange.h"
#include "Util/AsciiSerialFile.h"
#include "make-demo-suite/HandoverFile.h"

namespace {

// A hand-over file of the older version (no costs or point value), through the definition-file writer.
std::string Version102(const std::string& path) {
    {
        AsciiSerialFile file(CString(path), false);
        int32_t version = 102, number = 1000, isStock = 1, isOption = 0, count = 3;
        CString symbol = "IBM";
        double values[] = {125.5, -40.25, 0.0};
        file.LongLine(version, "Version Number");
        file.StringLine(symbol, "CommoditySymbol");
        file.LongLine(number, "qrxnum");
        file.LongLine(isStock, "IsStock");
        file.LongLine(isOption, "IsOption");
        file.LongLine(count, "Num Trades");
        for (double& v : values)
            file.DoubleLine(v, "PL");
        file.Close();
    }
    return fuzz::ReadFile(path);
}

} // namespace

void KovaFuzzSeeds(fuzz::SeedSink& sink) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    if (!WriteDemoHandoverFile(suite.Dir()))
        throw std::runtime_error("the demo hand-over file was not written");
    sink.AddFile("demo-103", suite.Path(HandOverFileName));
    sink.Add("stock-102", Version102(suite.Scratch() + "Zuviridi.txt"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Suite& suite = fuzz::Suite::Get();
    suite.Write(HandOverFileName, fuzz::Bytes(data, size));
    try {
        TKOVACoreDoc doc;
        if (doc.ReadHandOverFile()) {
            const TradeAdjustment adjustment{1, doc.WholePointValue, doc.Commission + doc.Slippage};
            for (double trade : doc.PLList) {
                if (!IsTradeInRange(trade)) {
                    std::fprintf(stderr, "a trade beyond the range of a trade was read: %g\n", trade);
                    std::abort();
                }
                if (!IsAdjustedTradeInRange(trade, adjustment)) {
                    std::fprintf(stderr,
                                 "a trade the file's point value and costs take out of range was read: %g\n",
                                 trade);
                    std::abort();
                }
            }
        }
    } catch (const std::exception&) {
    }
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(suite.Dir(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("Zuviridi", 0) == 0) std::filesystem::remove(entry.path(), ec);
    }
    return 0;
}
