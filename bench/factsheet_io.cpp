// The browser's table export at full size: the text of 100,000 rows by 26 columns as the clipboard
// copy and the CSV file take it (commas and line breaks removed from every cell), and writing that
// text as a CSV file through the durable whole-file replacement.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Factsheet/ListsInOut.h"
#include "Util/FileUtil.h"

namespace {

constexpr int kRows = 100001, kCols = 27; // titles + 100,000 rows; the check column + 26

const std::vector<std::string>& Samples() {
    static const std::vector<std::string> s = {"ALPHA BETA HOLDINGS 51234",
                                               "NASDAQ",
                                               "1,234,567",
                                               "20241231",
                                               "USD",
                                               "+1.25%",
                                               "Common Stock",
                                               "T51234"};
    return s;
}

std::string Cell(int col, int row) {
    return Samples()[(col + row) % Samples().size()];
}

void BM_ExportText(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = factsheet_browser::ExportTableText(kRows, kCols, Cell);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);

void BM_SaveCsv(benchmark::State& state) {
    const std::string text = factsheet_browser::ExportTableText(kRows, kCols, Cell);
    const CString path = "/dev/shm/kova-bench-factsheet-io.csv";
    for (auto _ : state)
        ReplaceWholeFile(path, text, "The table was not saved.");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    ForceDeleteFile(path);
}
BENCHMARK(BM_SaveCsv)->Unit(benchmark::kMillisecond);

} // namespace
