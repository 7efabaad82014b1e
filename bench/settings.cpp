// Settings reads on a suite-sized tarnwick.ini: one accessor read 20,000 times (a setting read per
// row), one durable write (also in a folder of 1,000 files), a run of column settings one by one and
// as one batch, and filling the data-preparation choices.
#include "Util/Settings.h"
#include "Util/PortfolioDescription.h"
#include "platform/IniFile.h"
#include "support/TempSuite.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

// About 30 KB: the suite's usual sections with many keys, the one read placed late in [Settings].
std::string SuiteSizedIni() {
    std::string ini = "; Tarnwick settings\r\n";
    const char* sections[] = {"Program",   "QRX format", "Ascii format",
                              "MS format", "Charting",   "Distribution"};
    int n = 0;
    for (const char* s : sections) {
        ini += std::string("[") + s + "]\r\n";
        for (int i = 0; i < 60; ++i)
            ini += "Option" + std::to_string(n++) + "=value number " + std::to_string(i) + "\r\n";
    }
    ini += "[Settings]\r\n";
    for (; ini.size() < 29 * 1024; ++n)
        ini += "SettingKey" + std::to_string(n) + "=" + std::to_string(n * 7) + "\r\n";
    ini += "IncludeSundays=0\r\nAggregateVolAs=2\r\n";
    return ini;
}

struct Fixture {
    TempSuite suite;
    TSettings* settings;
    Fixture() {
        suite.WriteIni(SuiteSizedIni());
        settings = &suite.StartSettings();
        // A settings file that is not being edited right now (not within the timestamp resolution).
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
};

void BM_TwentyThousandAccessorReads(benchmark::State& state) {
    Fixture f;
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20000; ++i)
            sum += f.settings->GetIncludeSundays();
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ini_bytes"] = double(f.suite.ReadFile("tarnwick.ini").size());
}
BENCHMARK(BM_TwentyThousandAccessorReads)->Unit(benchmark::kMillisecond);

void BM_TwentyThousandColdReads(benchmark::State& state) {
    // The worst case: the parse cache forgotten before every read.
    Fixture f;
    int64_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20000; ++i) {
            platform::ClearIniCache();
            sum += f.settings->GetIncludeSundays();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_TwentyThousandColdReads)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SettingWrite(benchmark::State& state) {
    // One write of a setting: the lock, a read of the file, the durable replacement (two syncs).
    Fixture f;
    platform::IniFile ini(f.suite.IniPath());
    int32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.WriteInteger("Settings", "AggregateVolAs", n++ % 3));
}
BENCHMARK(BM_SettingWrite)->Unit(benchmark::kMillisecond);

void BM_SettingWriteBesideManyFiles(benchmark::State& state) {
    // The same write in a suite folder that holds 1,000 other files (the look for temporaries that
    // killed writers left reads the folder at each replacement).
    Fixture f;
    for (int i = 0; i < 1000; ++i)
        f.suite.WriteFile("export" + std::to_string(i) + ".csv", "x");
    platform::IniFile ini(f.suite.IniPath());
    int32_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.WriteInteger("Settings", "AggregateVolAs", n++ % 3));
    state.counters["files"] = 1001;
}
BENCHMARK(BM_SettingWriteBesideManyFiles)->Unit(benchmark::kMillisecond);

// The market browser's column settings as its dialog closes: the sort order, the market type and
// a column count with a type and a width for each of 24 columns (51 keys), written one by one
// (batched 0) or as one batch (batched 1). The widths change each time, so every run writes.
void BM_ColumnSettingsWrite(benchmark::State& state) {
    Fixture f;
    TIniFile& ini = *f.settings->IniFile;
    const bool batched = state.range(0) != 0;
    int32_t width = 0;
    for (auto _ : state) {
        std::optional<TIniWriteBatch> batch;
        if (batched) batch.emplace(ini);
        f.settings->SetDefaultFactsheetSortOrder(4);
        f.settings->SetDefaultMarketType(1);
        ini.WriteInteger("Factsheet", "StockColumnCount", 25);
        for (int i = 1; i < 25; ++i) {
            ini.WriteInteger("Factsheet", "StockColumn" + std::to_string(i) + "Type", i);
            ini.WriteInteger("Factsheet", "StockColumn" + std::to_string(i) + "Size", 40 + (width + i) % 50);
        }
        ++width;
    }
    state.counters["keys"] = 51;
}
BENCHMARK(BM_ColumnSettingsWrite)->Arg(0)->Arg(1)->ArgNames({"batched"})->Unit(benchmark::kMillisecond);

void BM_LoadPortfolioDefaults(benchmark::State& state) {
    Fixture f;
    PortfolioDescription p;
    for (auto _ : state) {
        LoadPortfolioDefaults(p, true);
        benchmark::DoNotOptimize(p.AggregateVolAs);
    }
}
BENCHMARK(BM_LoadPortfolioDefaults)->Unit(benchmark::kMicrosecond);

} // namespace
