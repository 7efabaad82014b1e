// The browser's table export at full size: the text of 100,000 rows by 26 columns as the clipboard
// copy and the CSV file take it (commas and line breaks removed from every cell), and writing that
// text as a CSV file through the durable whole-file replacement, in the build folder (on the disk a
// user's file would be on, where the syncs cost what they cost) beside its floor: the same bytes
// written to a new file with one write, fsync, rename over the file and fsync of the folder.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Measure.h"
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

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The floor of a durable save: a plain write of the text to a temporary, its sync, the rename over
// the file and the folder's sync.
bool PlainDurableWrite(const std::string& folder, const std::string& path, const std::string& text) {
    const std::string temporary = path + ".floor.tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    return ok;
}

// The save and its floor alternating, on the build folder's file system; the counters give the
// median wall times of both (the syncs wait for the disk) and the median of the pairs' ratios.
void BM_SaveCsv(benchmark::State& state) {
    const std::string text = factsheet_browser::ExportTableText(kRows, kCols, Cell);
    const std::string folder = KOVA_BINARY_DIR;
    const std::string path = folder + "/kova-bench-factsheet-io.csv";
    const std::string floorPath = folder + "/kova-bench-factsheet-io-floor.csv";
    std::vector<double> kova, floorTimes, ratios;
    for (auto _ : state) {
        const double t0 = WallSeconds();
        ReplaceWholeFile(CString(path), text, "The table was not saved.");
        kova.push_back(WallSeconds() - t0);
        state.PauseTiming();
        const double t1 = WallSeconds();
        if (!PlainDurableWrite(folder, floorPath, text)) state.SkipWithError("the floor's write failed");
        floorTimes.push_back(WallSeconds() - t1);
        ratios.push_back(kova.back() / floorTimes.back());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["kova_ms"] = bench::Median(kova) * 1e3;
    state.counters["floor_ms"] = bench::Median(floorTimes) * 1e3;
    state.counters["ratio"] = bench::Median(ratios);
    state.counters["bytes"] = double(text.size());
    ForceDeleteFile(CString(path));
    ForceDeleteFile(CString(floorPath));
}
BENCHMARK(BM_SaveCsv)->Unit(benchmark::kMillisecond)->Iterations(9);

} // namespace
