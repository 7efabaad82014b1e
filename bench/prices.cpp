// Price-file reading: the first-and-last-day scan of 10,000 markets (compressed files only, and
// joined with the server's tables at the partition date) beside a raw read of the same bytes, and
// the forward decoding of a 20-year daily futures file with a seek into its last month.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "FactsheetFixture.h"
#include "PriceFixtures.h"
#include "platform/Files.h"

using namespace pricefixture;

namespace {

constexpr int kMarkets = 10000;

struct ScanSuite {
    FactsheetSuite fs;
    std::vector<std::string> paths;
    int64_t bytes = 0;
    ScanSuite() {
        const std::vector<StoredDay> days = FuturesHistory(20240101, 20241231);
        const std::string file = EncodePriceFile(days, {1, 0, 0});
        for (int n = 1; n <= kMarkets; ++n) {
            const std::string path =
                pricefile::PriceFilePath(CString(fs.suite.SuiteDir()), {n, 0, 0}, false).str();
            ::WritePriceFile(path, file);
            paths.push_back(path);
            bytes += static_cast<int64_t>(file.size());
        }
        // The server's tables: the last six weeks of every market, one table per block of 100.
        for (int block = 0; block < kMarkets / 100; ++block) {
            std::vector<tables::Row> rows;
            for (int n = block * 100 + 1; n <= block * 100 + 100; ++n)
                for (int32_t date : Weekdays(20241118, 20241231))
                    rows.push_back(FuturesRow(n, 202503, date, 100, 110, 90, 105, 5, 50));
            WriteTables(fs.suite, 0, block * 100 + 1, rows);
        }
    }
};

ScanSuite& Scans() {
    static std::unique_ptr<ScanSuite> s = std::make_unique<ScanSuite>();
    return *s;
}

void BM_RawReadOf10000Files(benchmark::State& state) {
    ScanSuite& s = Scans();
    std::string content;
    for (auto _ : state)
        for (const std::string& path : s.paths) {
            platform::ReadWholeFile(platform::NormalizeSeparators(path), content);
            benchmark::DoNotOptimize(content.data());
        }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_RawReadOf10000Files)->Unit(benchmark::kMillisecond);

void BM_ScanOf10000CompressedFiles(benchmark::State& state) {
    Scans();
    Pools pools;
    StoredDay last, prev;
    for (auto _ : state)
        for (int n = 1; n <= kMarkets; ++n) {
            TRecyclerAutoPtr<TCompressedDBFile> file;
            file.Hold(TCompressedDBFile::Recycler->Take());
            file->SetMarketFile({n, 0, 0}, 0);
            int32_t first = 0, lastDate = 0;
            file->ScanFirstAndLastDay(first, lastDate, last, prev);
            benchmark::DoNotOptimize(lastDate);
        }
    state.SetItemsProcessed(state.iterations() * kMarkets);
}
BENCHMARK(BM_ScanOf10000CompressedFiles)->Unit(benchmark::kMillisecond);

void BM_ScanOf10000MarketsPartitioned(benchmark::State& state) {
    ScanSuite& s = Scans();
    Pools pools;
    Partitioned partition(s.fs.suite, 20241202);
    StoredDay last, prev;
    for (auto _ : state)
        for (int n = 1; n <= kMarkets; ++n) {
            TRecyclerAutoPtr<TDBFile> stream;
            stream.Hold(TDBFile::Recycler->Take());
            stream->SetMarket({n, 0, 0});
            int32_t first = 0, lastDate = 0;
            stream->ScanFirstAndLastDay(first, lastDate, last, prev);
            benchmark::DoNotOptimize(lastDate);
        }
    state.SetItemsProcessed(state.iterations() * kMarkets);
}
BENCHMARK(BM_ScanOf10000MarketsPartitioned)->Unit(benchmark::kMillisecond);

struct LongFile {
    TempSuite suite;
    int days = 0;
    LongFile() {
        suite.StartSettings();
        const std::vector<StoredDay> history = FuturesHistory(20050103, 20241231);
        days = static_cast<int>(history.size());
        WritePriceFile(suite, {17, 0, 0}, history);
    }
};

LongFile& Long() {
    static std::unique_ptr<LongFile> f = std::make_unique<LongFile>();
    return *f;
}

void BM_ForwardDecodeOf20YearFile(benchmark::State& state) {
    Long();
    TCompressedDBFile file;
    int days = 0;
    for (auto _ : state) {
        file.SetMarketFile({17, 0, 0}, 0);
        days = 0;
        while (file.FetchNextDay())
            ++days;
    }
    state.SetItemsProcessed(state.iterations() * days);
}
BENCHMARK(BM_ForwardDecodeOf20YearFile)->Unit(benchmark::kMillisecond);

void BM_SeekIntoLastMonthOf20YearFile(benchmark::State& state) {
    Long();
    TCompressedDBFile file;
    for (auto _ : state) {
        file.SetMarketFile({17, 0, 0}, 0);
        file.SeekToDate(20241216);
        int days = 0;
        while (file.FetchNextDay())
            ++days;
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_SeekIntoLastMonthOf20YearFile)->Unit(benchmark::kMicrosecond);

} // namespace
